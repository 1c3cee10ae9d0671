#pragma once

#include <memory>
#include <sys/types.h>

#include "engine/FileLayer.h"

namespace nemora::engine::posix {

// The file layer the programs use: a file that replaces another is written
// beside it, flushed to the disk (fsync), renamed over it, and the rename
// flushed with its folder, so that after a crash or a power cut the name
// holds the earlier file or the new one, whole, never an empty one. Files
// are read through one descriptor that is checked to be a regular file, so
// that a pipe or a device put under the name meanwhile is never read.
//
// POSIX, and so outside the engine's core, which uses the standard library
// only (its StdioFileLayer renames without flushing).
class DurableFileLayer : public FileLayer {
public:
    // When files reach the disk: each before its rename, or at the end when
    // the caller says so (FlushAll), for runs that write thousands of files
    // where a flush per file, each waiting for its own write, would cost more
    // than the work. A deferred file's write to the disk starts as it is
    // committed; it still appears whole or not at all to other programs, and
    // after a power cut before FlushAll it may be empty.
    enum class Flush { EachFile, Deferred };

    // Files are made with `mode` (less the umask): published pages must be
    // readable by the web server, settings by their owner only.
    explicit DurableFileLayer(mode_t mode = 0666, Flush flush = Flush::EachFile);

    std::unique_ptr<InputFile> OpenForReading(const std::string& path) override;
    std::unique_ptr<OutputFile> CreateReplacing(const std::string& path) override;
    int MakeFolders(const std::string& path) override;
    int ProbeFolder(const std::string& folder) override;
    int RemoveFile(const std::string& path) override;
    int RemoveEmptyFolder(const std::string& path) override;
    bool LinkReplacing(const std::string& source, const std::string& target) override;
    int MoveReplacing(const std::string& source, const std::string& target) override;
    // Deferred: waits until every file this layer committed, and every
    // folder it changed, `path` among them, is on the disk; only those, so
    // a run does not wait for what other programs write to the same disk.
    bool FlushAll(const std::string& path) override;

    // The one the programs share, with mode 0666.
    static DurableFileLayer& Instance();

    // What a deferred layer changed since its last FlushAll.
    struct Changed;

private:
    void NoteFolderOf(const std::string& path);

    mode_t mode_;
    Flush flush_;
    std::shared_ptr<Changed> changed_;
};

}  // namespace nemora::engine::posix
