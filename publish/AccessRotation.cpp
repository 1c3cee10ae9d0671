#include "publish/AccessRotation.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "engine/strong/SealedFileReader.h"
#include "engine/strong/SealedScript.h"
#include "engine/strong/StrongSealer.h"
#include "publish/AccessFolder.h"
#include "publish/SealedSiteReader.h"
#include "publish/SiteManifest.h"
#include "publish/SiteSealer.h"
#include "publish/StrongPage.h"
#include "publish/WholeFile.h"

namespace nemora::publish {
namespace {

using engine::Result;
using engine::strong::KeyCheckBytes;
using engine::strong::SealedKeys;
using engine::strong::StrongKey;

constexpr std::uint64_t kLargestFile = 4ull << 30;
constexpr unsigned kMostThreads = 8;
constexpr std::size_t kFilesForThreads = 64;

// The site's manifest under the newest key that has one, with that key.
struct Site {
    std::vector<SiteManifest::Entry> entries;
    std::string text;
    std::optional<StrongKey> key;
};

std::optional<Site> FindSite(const std::string& top, const engine::strong::AccessFile& current,
                             const engine::strong::AccessBook& book) {
    for (const engine::strong::AccessRecord& record : current.records) {
        std::optional<StrongKey> key = book.KeyOf(record.keyCheck);
        if (!key) continue;
        std::optional<std::string> text = SealedSiteReader::ManifestText(SealedKeys(*key), top);
        if (!text) continue;
        std::optional<std::vector<SiteManifest::Entry>> entries = SiteManifest::Entries(*text);
        if (!entries) continue;
        return Site{std::move(*entries), std::move(*text), std::move(key)};
    }
    return std::nullopt;
}

// One file of the site sealed again under `sealer`'s key, under its new
// name; the old file stays where it is.
PublicationOutcome ResealFile(const SiteManifest::Entry& entry, const SiteSealer& oldPlaces,
                              const engine::strong::SealedFileReader& reader, SiteSealer& sealer) {
    const std::string path = oldPlaces.PathOf(entry.path);
    const std::optional<std::vector<std::uint8_t>> script = ReadWholeFile(path, kLargestFile);
    if (!script) return {Result::CannotOpen, path};
    std::string name;
    std::vector<std::uint8_t> sealed;
    std::vector<std::uint8_t> compressed;
    Result opened = engine::strong::ReadSealedScript(
        {reinterpret_cast<const char*>(script->data()), script->size()}, name, sealed);
    if (opened == Result::Ok) {
        opened = reader.OpenCompressed(sealed.data(), sealed.size(), entry.path, compressed);
    }
    if (opened != Result::Ok) return {opened, path};
    return sealer.SealCompressed(compressed, entry.path);
}

// Every file of the site sealed again, by as many threads as the machine
// has processors where the site is large enough to pay for them (as the
// lock that wrote it); the first failure stops them all.
PublicationOutcome ResealFiles(const std::string& top, const Site& site, SiteSealer& sealer,
                               std::size_t& count) {
    const SealedKeys old(*site.key);
    const SiteSealer oldPlaces(old, engine::FileLayer::System(), top);
    const engine::strong::SealedFileReader reader(old);
    std::atomic<std::size_t> next = 0;
    std::atomic<std::size_t> done = 0;
    std::atomic<bool> stop = false;
    std::mutex failureLock;
    PublicationOutcome failure{Result::Ok};
    const auto work = [&] {
        for (std::size_t i = next++; i < site.entries.size() && !stop.load(); i = next++) {
            const SiteManifest::Entry& entry = site.entries[i];
            if (entry.isPublic) continue;
            PublicationOutcome written = ResealFile(entry, oldPlaces, reader, sealer);
            if (written.result == Result::Ok) {
                ++done;
                continue;
            }
            const std::lock_guard<std::mutex> hold(failureLock);
            if (!stop.exchange(true)) failure = std::move(written);
        }
    };
    const unsigned threads =
        site.entries.size() < kFilesForThreads
            ? 1u
            : std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < threads; ++i) helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers) helper.join();
    count = done.load();
    if (failure.result != Result::Ok) return failure;
    return sealer.SealManifest(site.text);
}

struct Page {
    std::string path;
    std::string text;
    KeyCheckBytes was{};
};

// The pages the access file and the manifest list, each sealed again in
// memory; a page that is gone or does not open is left as it is.
std::vector<Page> ResealPages(const std::string& top, const std::optional<Site>& site,
                              const engine::strong::AccessBook& book, const StrongKey& key,
                              std::size_t& skipped) {
    std::vector<std::string> paths = book.Pages();
    if (site) {
        for (const SiteManifest::Entry& entry : site->entries) {
            if (entry.page && !entry.isPublic) paths.push_back(entry.path);
        }
    }
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    const engine::strong::StrongSealer sealer(key);
    std::vector<Page> pages;
    for (const std::string& relative : paths) {
        const std::string path = (std::filesystem::path(top) / relative).string();
        std::vector<std::uint8_t> resealed;
        const std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(path, kLargestFile);
        const std::optional<std::vector<std::uint8_t>> container =
            bytes ? StrongPage::ReadContainer(*bytes) : std::nullopt;
        engine::strong::ContainerHeader header;
        std::optional<StrongKey> was;
        if (container && engine::strong::ParseHeader(container->data(), container->size(),
                                                     header) == Result::Ok) {
            was = book.KeyOf(header.keyCheck);
        }
        std::optional<std::string> text;
        if (was &&
            sealer.Reseal(container->data(), container->size(), *was, resealed) == Result::Ok) {
            text = StrongPage::WithContainer(*bytes, resealed);
        }
        if (!text) {
            ++skipped;
            continue;
        }
        pages.push_back({path, std::move(*text), header.keyCheck});
    }
    return pages;
}

PublicationOutcome WriteText(engine::FileLayer& files, const std::string& path,
                             const std::string& text) {
    const std::unique_ptr<engine::OutputFile> out = files.CreateReplacing(path);
    if (!out) return {Result::CannotCreate, path};
    if (!out->Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) ||
        !out->Commit()) {
        return {out->Failure(), path};
    }
    return {Result::Ok};
}

// The records that something on disk is still sealed under, after the new one.
std::vector<engine::strong::AccessRecord> StillUsed(const engine::strong::AccessFile& current,
                                                    const std::optional<Site>& site,
                                                    const std::vector<Page>& pages) {
    std::set<KeyCheckBytes> used;
    if (site) used.insert(site->key->KeyCheck());
    for (const Page& page : pages) used.insert(page.was);
    std::vector<engine::strong::AccessRecord> records;
    for (const engine::strong::AccessRecord& record : current.records) {
        if (used.count(record.keyCheck) > 0) records.push_back(record);
    }
    return records;
}

PublicationOutcome Flushed(engine::FileLayer& files, const std::string& top) {
    return files.FlushAll(top) ? PublicationOutcome{Result::Ok}
                               : PublicationOutcome{Result::FileHardIo, top};
}

// What was written before is on the disk, then the access file, then it
// too: a crash never finds an access file that leads to files still in
// the page cache.
bool Committed(engine::FileLayer& files, const std::string& top,
               const engine::strong::AccessFile& file, PublicationOutcome& failed) {
    PublicationOutcome step = Flushed(files, top);
    if (step.result == Result::Ok) step = AccessFolder::Write(files, top, file);
    if (step.result == Result::Ok) step = Flushed(files, top);
    if (step.result == Result::Ok) return true;
    failed = std::move(step);
    return false;
}

// Where a page's new text waits, beside it, until every page's is on the disk.
std::string Staged(const std::string& path) {
    const std::filesystem::path page(path);
    std::string name = ".";
    name += page.filename().string();
    name += ".nemora-new";
    return (page.parent_path() / name).string();
}

// Every page's new text is written beside it and brought to the disk at
// once, then renamed over its page: whenever the run stops, even by a power
// cut, each page is whole, old or new, without waiting for a flush per page.
PublicationOutcome ReplacePages(engine::FileLayer& files, const std::string& top,
                                const std::vector<Page>& pages, std::size_t& replaced) {
    for (const Page& page : pages) {
        if (PublicationOutcome staged = WriteText(files, Staged(page.path), page.text);
            staged.result != Result::Ok) {
            return staged;
        }
    }
    if (PublicationOutcome flushed = Flushed(files, top); flushed.result != Result::Ok)
        return flushed;
    for (const Page& page : pages) {
        if (const int error = files.MoveReplacing(Staged(page.path), page.path); error != 0) {
            return {engine::FileFailure(error), page.path};
        }
        ++replaced;
    }
    return {Result::Ok};
}

}  // namespace

AccessRotation::Outcome AccessRotation::Run(const std::string& top,
                                            const engine::strong::AccessFile& current,
                                            engine::strong::AccessBook& book,
                                            engine::FileLayer& files) {
    Outcome outcome;
    const std::optional<Site> site = FindSite(top, current, book);
    book.Rekey();
    const std::optional<StrongKey> key = book.Key();
    const std::optional<engine::strong::AccessRecord> record = book.Record();
    if (!key || !record) {
        outcome.written = {Result::KeyNotDerived};
        return outcome;
    }
    // 1. The new sealed files, under names no old file has.
    SiteSealer sealer(SealedKeys(*key), files, top);
    if (site) {
        outcome.written = ResealFiles(top, *site, sealer, outcome.files);
        if (outcome.written.result != Result::Ok) return outcome;
    }
    std::vector<Page> pages = ResealPages(top, site, book, *key, outcome.skipped);
    // 2. Both keys open: whatever is on disk opens for everyone listed before.
    std::vector<engine::strong::AccessRecord> both{*record};
    for (engine::strong::AccessRecord& old : StillUsed(current, site, pages))
        both.push_back(std::move(old));
    if (both.size() > engine::strong::kMostRecords) {
        outcome.written = {Result::DataCorrupt, AccessFolder::PathIn(top)};
        return outcome;
    }
    if (!Committed(files, top, book.File(both), outcome.written)) return outcome;
    // 3. The pages, each replaced whole.
    outcome.written = ReplacePages(files, top, pages, outcome.pages);
    if (outcome.written.result != Result::Ok) return outcome;
    // 4. The new key alone, once the pages are on the disk.
    if (!Committed(files, top, book.File({*record}), outcome.written)) return outcome;
    // 5. What the old key sealed.
    if (site) outcome.kept = sealer.RemoveEarlier();
    outcome.written = {Result::Ok};
    return outcome;
}

}  // namespace nemora::publish
