/*
 * Finds, reads and writes the access file of a published output, kept under a fixed name in its
 * top folder. Read turns away a path that is not a regular file and anything over 64 MiB, then
 * reads the bytes as the access file's script; Write replaces the file whole through the file
 * layer and records its size. TopFor climbs from a page's folder towards the root, reading each
 * folder's access file, until one has the page's salt.
 */
#include "publish/AccessFolder.h"

#include <filesystem>
#include <memory>

#include "publish/WholeFile.h"

namespace nemora::publish {
namespace {

using engine::Result;
namespace fs = std::filesystem;

// 65,536 slots of 112 bytes in base64, with room for the directories.
constexpr std::uint64_t kLargestAccessFile = 64ull << 20;

}  // namespace

std::string AccessFolder::PathIn(const std::string& top) {
    return (fs::path(top) / engine::strong::AccessFile::kFileName).string();
}

Result AccessFolder::Read(const std::string& top, engine::strong::AccessFile& file) {
    const std::string path = PathIn(top);
    std::error_code error;
    // The error_code form makes a missing or unreachable path give false instead of throwing,
    // which becomes CannotOpen.
    if (!fs::is_regular_file(path, error)) return Result::CannotOpen;
    const std::optional<std::vector<std::uint8_t>> bytes = ReadWholeFile(path, kLargestAccessFile);
    if (!bytes) return Result::CannotOpen;
    return engine::strong::AccessFile::ReadScript(
        {reinterpret_cast<const char*>(bytes->data()), bytes->size()}, file);
}

PublicationOutcome AccessFolder::Write(engine::FileLayer& files, const std::string& top,
                                       const engine::strong::AccessFile& file) {
    const std::string path = PathIn(top);
    const std::string script = file.Script();
    const std::unique_ptr<engine::OutputFile> out = files.CreateReplacing(path);
    if (!out) return {Result::CannotCreate, path};
    if (!out->Write(reinterpret_cast<const std::uint8_t*>(script.data()), script.size()) ||
        !out->Commit()) {
        return {out->Failure(), path};
    }
    PublicationOutcome outcome{Result::Ok};
    outcome.written.push_back({path, script.size()});
    return outcome;
}

std::optional<std::string> AccessFolder::TopFor(const std::string& pagePath,
                                                const engine::strong::SaltBytes& salt) {
    std::error_code error;
    // Normalising removes ".." before the walk up: /site/a/../b/p.htm starts at /site/b.
    fs::path folder = fs::absolute(pagePath, error).lexically_normal().parent_path();
    if (error) return std::nullopt;
    for (;;) {
        engine::strong::AccessFile file;
        // A folder with no readable access file, or one of another salt, is passed over.
        if (Read(folder.string(), file) == Result::Ok && file.salt == salt) return folder.string();
        // At the root the parent path is the root itself, which ends the climb.
        if (!folder.has_parent_path() || folder.parent_path() == folder) return std::nullopt;
        folder = folder.parent_path();
    }
}

}  // namespace nemora::publish
