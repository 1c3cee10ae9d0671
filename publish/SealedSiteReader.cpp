/*
 * Finds, outside a browser, what it takes to read a sealed site's files. TopOf turns a script path
 * into the site's top folder. KeyContainer finds a published page's container, from which the
 * caller gets the keys. ManifestText and PathOf use those keys to open the manifest and turn a
 * sealed name back into its site path. OpenPage reads a page's sealed file, which lies at
 * top/kFolder/<first two characters of its sealed name>/<name>.js, while the manifest lies at
 * top/kFolder/keys.ManifestFile().
 */
#include "publish/SealedSiteReader.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/strong/SealedFileReader.h"
#include "engine/strong/SealedScript.h"
#include "publish/SiteManifest.h"
#include "publish/SitePageStub.h"
#include "publish/SiteSealer.h"
#include "publish/StrongPage.h"

namespace nemora::publish {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kManifestName = SiteSealer::kManifestName;
constexpr std::string_view kManifestPath = SiteSealer::kManifestPath;

// Reads the whole file as bytes. Nothing when it cannot be opened or the stream goes bad; an empty
// file gives an empty vector, not nothing.
std::optional<std::vector<std::uint8_t>> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// Compares the extension case-insensitively, for ASCII only: "INDEX.HTM" gives ".htm" and matches,
// while a name with no extension gives "" and does not.
bool IsPageName(const fs::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension == ".html" || extension == ".htm";
}

}  // namespace

// Accepts a script directly in kFolder (the manifest) or one level below it (a sealed file's
// two-character folder). For /w/s/kFolder/ab/x.js the folder's parent is kFolder, so the result is
// /w/s.
std::string SealedSiteReader::TopOf(const std::string& scriptPath) {
    std::error_code error;
    const fs::path path = fs::absolute(scriptPath, error).lexically_normal();
    if (error) return {};
    const fs::path folder = path.parent_path();
    if (folder.filename() == SiteSealer::kFolder) return folder.parent_path().string();
    if (folder.parent_path().filename() == SiteSealer::kFolder) {
        return folder.parent_path().parent_path().string();
    }
    return {};
}

std::optional<std::vector<std::uint8_t>> SealedSiteReader::KeyContainer(const std::string& top) {
    std::error_code error;
    fs::recursive_directory_iterator walk(top, fs::directory_options::skip_permission_denied,
                                          error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        // Only the top-level kFolder is skipped, since its sealed scripts are no pages; a folder
        // of that name deeper down is still searched.
        if (walk.depth() == 0 && walk->path().filename() == SiteSealer::kFolder) {
            walk.disable_recursion_pending();
            continue;
        }
        if (!walk->is_regular_file(error) || !IsPageName(walk->path())) continue;
        // The first page, in the directory iteration's order, whose container reads and is
        // non-empty wins.
        if (const auto page = ReadFile(walk->path())) {
            auto container = StrongPage::ReadContainer(*page);
            if (container && !container->empty()) return container;
        }
    }
    return std::nullopt;
}

std::optional<std::string> SealedSiteReader::ManifestText(const engine::strong::SealedKeys& keys,
                                                          const std::string& top) {
    const auto script = ReadFile(fs::path(top) / SiteSealer::kFolder / keys.ManifestFile());
    if (!script) return std::nullopt;
    std::string scriptName;
    std::vector<std::uint8_t> sealed;
    std::vector<std::uint8_t> text;
    // Two layers are checked: the script wrapper must name itself kManifestName, and its sealed
    // bytes must open under `keys` for kManifestPath. Any failure gives nothing.
    if (engine::strong::ReadSealedScript(
            {reinterpret_cast<const char*>(script->data()), script->size()}, scriptName, sealed) !=
            engine::Result::Ok ||
        scriptName != kManifestName ||
        engine::strong::SealedFileReader(keys).Open(sealed.data(), sealed.size(), kManifestPath,
                                                    text) != engine::Result::Ok) {
        return std::nullopt;
    }
    return std::string(text.begin(), text.end());
}

std::optional<std::string> SealedSiteReader::PathOf(const engine::strong::SealedKeys& keys,
                                                    const std::string& top, std::string_view name) {
    // The manifest's own name maps straight to its path without opening anything.
    if (name == kManifestName) return std::string(kManifestPath);
    const std::optional<std::string> text = ManifestText(keys, top);
    if (!text) return std::nullopt;
    const auto paths = SiteManifest::Paths(*text);
    if (!paths) return std::nullopt;
    // Takes one NameOf per listed path until the first whose sealed name matches.
    for (const std::string& path : *paths) {
        if (keys.NameOf(path) == name) return path;
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> SealedSiteReader::OpenPage(
    const std::string& pagePath, const engine::UnlockedPage& stub,
    const engine::strong::SealedKeys& keys, engine::Result& failure) {
    // Stays Ok when the page is no sealed-site page, so the caller can tell "not this kind" from a
    // failed open.
    failure = engine::Result::Ok;
    if (stub.encodingName != SitePageStub::kEncoding) return std::nullopt;
    const std::string sitePath(stub.page.begin(), stub.page.end());
    const std::optional<std::string> top = SitePageStub::TopOf(pagePath, sitePath);
    // The manifest's presence under `keys` confirms that `top` is a sealed site sealed for them.
    if (!top || !fs::exists(fs::path(*top) / SiteSealer::kFolder / keys.ManifestFile())) {
        return std::nullopt;
    }
    const std::string name = keys.NameOf(sitePath);
    const auto script =
        ReadFile(fs::path(*top) / SiteSealer::kFolder / name.substr(0, 2) / (name + ".js"));
    // Set before each step, so each early return reports its step: CannotOpen when unreadable,
    // DataCorrupt for a bad wrapper or another name, otherwise the reader's own result.
    failure = engine::Result::CannotOpen;
    if (!script) return std::nullopt;
    std::string scriptName;
    std::vector<std::uint8_t> sealed;
    std::vector<std::uint8_t> text;
    failure = engine::Result::DataCorrupt;
    if (engine::strong::ReadSealedScript(
            {reinterpret_cast<const char*>(script->data()), script->size()}, scriptName, sealed) !=
            engine::Result::Ok ||
        scriptName != name) {
        return std::nullopt;
    }
    failure =
        engine::strong::SealedFileReader(keys).Open(sealed.data(), sealed.size(), sitePath, text);
    if (failure != engine::Result::Ok) return std::nullopt;
    return text;
}

}  // namespace nemora::publish
