/*
 * Seals each site file into a script under a two-character folder of the output's sealed folder,
 * seals the manifest beside them, and clears what other runs left there. Seal and SealCompressed
 * go through Place, which records the sealed name, makes its folder and hands off to Write. Write
 * seals the bytes with a path as aad, wraps the result with SealedScript and commits it through
 * the file layer. The names in written_ and the flags in made_ are what RemoveEarlier spares, so
 * only other runs' files and folders go.
 */
#include "publish/SiteSealer.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/strong/SealedScript.h"

namespace nemora::publish {
namespace {

// Old sealed files are removed by kRemovers threads at once where a site
// has kFoldersForHelpers sealed folders or more; a small site's take no time.
constexpr unsigned kRemovers = 4;
constexpr std::size_t kFoldersForHelpers = 64;

using engine::Result;

// The value of a base32 digit of a sealed name (a to z, 2 to 7).
std::size_t DigitOf(char c) {
    // Letters give 0 to 25 and the digits 2 to 7 give 26 to 31, so '3' gives 27; any other
    // character still lands in 0 to 31 through the modulo, which keeps made_ indexes in range.
    return c >= 'a' && c <= 'z' ? static_cast<std::size_t>(c - 'a')
                                : static_cast<std::size_t>(c - '2' + 26) % 32;
}

bool IsBase32(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '2' && c <= '7');
}

// A sealed file's name: its 26 base32 characters and ".js".
std::optional<std::string> SealedNameOf(const std::string& file) {
    constexpr std::size_t kNameLength = 26;
    // Exactly 29 characters ending in ".js" are needed: 26 base32 characters and the suffix.
    // Anything else is not taken for a sealed file and so is never removed.
    if (file.size() != kNameLength + 3 || !file.ends_with(".js")) return std::nullopt;
    const std::string name = file.substr(0, kNameLength);
    if (!std::all_of(name.begin(), name.end(), IsBase32)) return std::nullopt;
    return name;
}

std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

SiteSealer::SiteSealer(const engine::strong::SealedKeys& keys, engine::FileLayer& files,
                       std::string out)
    : keys_(keys), writer_(keys_), files_(files), folder_(out + "/" + std::string(kFolder) + "/") {}

std::string SiteSealer::PathOf(std::string_view relative) const {
    const std::string name = keys_.NameOf(relative);
    // The folder is the sealed name's first two characters, built the same way as in Place.
    return folder_ + name.substr(0, 2) + "/" + name + ".js";
}

PublicationOutcome SiteSealer::Seal(std::span<const std::uint8_t> bytes,
                                    std::string_view relative) {
    return Place(bytes, relative, false);
}

PublicationOutcome SiteSealer::SealCompressed(std::span<const std::uint8_t> compressed,
                                              std::string_view relative) {
    return Place(compressed, relative, true);
}

PublicationOutcome SiteSealer::Place(std::span<const std::uint8_t> bytes, std::string_view relative,
                                     bool compressed) {
    const std::string name = keys_.NameOf(relative);
    const std::string path = folder_ + name.substr(0, 2) + "/" + name + ".js";
    {
        std::lock_guard lock(mutex_);
        // Recorded before anything is written, under the mutex since several threads place files
        // at once; RemoveEarlier spares every name in this set.
        written_.insert(name);
    }
    // Example: a name starting "b3" uses flag 1 * 32 + 27 = 59. The flag is set only after
    // MakeFolders succeeds, and it later tells RemoveEarlier that the folder belongs to this run.
    std::atomic<bool>& made = made_[DigitOf(name[0]) * 32 + DigitOf(name[1])];
    if (!made.load()) {
        // Two workers may both make it: making a folder that is there is no error.
        if (files_.MakeFolders(folder_ + name.substr(0, 2)) != 0) {
            return {Result::CannotCreate, path};
        }
        made.store(true);
    }
    return Write(bytes, relative, name, path, compressed);
}

std::size_t SiteSealer::RemoveEarlier() {
    namespace fs = std::filesystem;
    // Counts the files that could not be removed, by the calling thread and the helpers alike.
    std::atomic<std::size_t> kept = 0;
    std::vector<fs::path> folders;
    std::error_code error;
    for (const fs::directory_entry& sub : fs::directory_iterator(folder_, error)) {
        const std::string two = sub.path().filename().string();
        // An earlier key's manifest: "manifest.js" or "manifest-<check>.js".
        if (two != keys_.ManifestFile() && two.starts_with(kManifestName) && two.ends_with(".js") &&
            (two.size() == kManifestName.size() + 3 || two[kManifestName.size()] == '-') &&
            sub.is_regular_file(error)) {
            // The current key's manifest stays. "manifest.js" (11 characters) or a "manifest-..."
            // file of another key is removed, and a failed removal counts as kept.
            if (files_.RemoveFile(sub.path().string()) != 0) ++kept;
            continue;
        }
        // Only two-character base32 folders are searched; anything else in the sealed folder is
        // left alone.
        if (two.size() == 2 && IsBase32(two[0]) && IsBase32(two[1]) && sub.is_directory(error)) {
            folders.push_back(sub.path());
        }
    }
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        // Each worker claims the next index atomically, so each folder is searched by one thread
        // only.
        for (std::size_t i = next++; i < folders.size(); i = next++) {
            const std::string two = folders[i].filename().string();
            std::error_code inner;
            for (const fs::directory_entry& entry : fs::directory_iterator(folders[i], inner)) {
                const std::optional<std::string> name =
                    SealedNameOf(entry.path().filename().string());
                // A file goes only when it has a sealed name, sits in the folder of its first two
                // characters, was not written this run and is a regular file.
                if (!name || !name->starts_with(two) || written_.count(*name) > 0 ||
                    !entry.is_regular_file(inner)) {
                    continue;
                }
                if (files_.RemoveFile(entry.path().string()) != 0) ++kept;
            }
            // A folder this run wrote nothing in goes too, so that its name
            // (two letters of an old file's name) does not show.
            if (!made_[DigitOf(two[0]) * 32 + DigitOf(two[1])].load()) {
                (void)files_.RemoveEmptyFolder(folders[i].string());
            }
        }
    };
    // A removal waits on the file system's journal more than on the
    // processor: a few at once overlap those waits over a whole site.
    std::vector<std::thread> helpers;
    // Below 64 folders the calling thread works alone; otherwise three helpers join it.
    if (folders.size() >= kFoldersForHelpers) {
        for (unsigned i = 1; i < kRemovers; ++i) helpers.emplace_back(work);
    }
    work();
    for (std::thread& helper : helpers) helper.join();
    return kept;
}

PublicationOutcome SiteSealer::SealManifest(std::string_view text) const {
    const std::string path = folder_ + keys_.ManifestFile();
    // The folder is made here as well, since a site may have sealed no file before its manifest.
    if (files_.MakeFolders(folder_) != 0) return {Result::CannotCreate, path};
    return Write(Bytes(text), kManifestPath, kManifestName, path);
}

PublicationOutcome SiteSealer::Write(std::span<const std::uint8_t> bytes, std::string_view aad,
                                     std::string_view name, const std::string& path,
                                     bool compressed) const {
    std::optional<std::string> script;
    {
        std::vector<std::uint8_t> sealed;
        // The aad is the site path, or the fixed manifest path for the manifest.
        const Result result = compressed
                                  ? writer_.SealCompressed(bytes.data(), bytes.size(), aad, sealed)
                                  : writer_.Seal(bytes.data(), bytes.size(), aad, sealed);
        if (result != Result::Ok) {
            return {result};
        }
        script = engine::strong::SealedScript(name, sealed.data(), sealed.size());
    }
    // An empty script from SealedScript is reported as SealFailed.
    if (!script) return {Result::SealFailed};
    const std::unique_ptr<engine::OutputFile> file = files_.CreateReplacing(path);
    if (!file) return {Result::CannotCreate, path};
    // The file counts as written only once Write and Commit both succeed; otherwise the file's own
    // failure is returned with the path.
    if (!file->Write(reinterpret_cast<const std::uint8_t*>(script->data()), script->size()) ||
        !file->Commit()) {
        return {file->Failure(), path};
    }
    PublicationOutcome outcome{Result::Ok};
    // The size recorded is the script's, not the input's.
    outcome.written.push_back({path, script->size()});
    return outcome;
}

}  // namespace nemora::publish
