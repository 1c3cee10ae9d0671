/*
 * Wraps the system file layer for tests, passing calls through while injecting the failures a
 * Faults value asks for. It also counts reads, writes, commits, links and flushes. Files for
 * reading at paths that match the fault's path ending are wrapped in FaultyInput, and every output
 * is wrapped in FaultyOutput. The wrappers hold references to the layer's Faults and counters, so
 * the counts run across all files the layer opens. Most calls report their path to onPath first,
 * when it is set.
 */
#include "tests/support/FaultyFileLayer.h"

namespace nemora::test {
namespace {

// A default Faults for outputs of paths that do not match, used in place of the layer's own.
const Faults kNone;

class FaultyInput : public engine::InputFile {
public:
    FaultyInput(std::unique_ptr<engine::InputFile> inner, const Faults& faults, std::size_t& reads)
        : inner_(std::move(inner)), faults_(faults), reads_(reads) {}

    std::optional<std::uint64_t> Length() override {
        if (faults_.failLength) return std::nullopt;
        // A non-zero length replaces the real one; failLength takes precedence over it.
        if (faults_.length) return faults_.length;
        return inner_->Length();
    }

    std::optional<std::size_t> Read(std::uint8_t* into, std::size_t size) override {
        // The count is 1-based and shared by every wrapped input, so failReadAt names the n-th
        // read across them all. A short read returns one byte less than asked.
        ++reads_;
        if (reads_ == faults_.failReadAt) return std::nullopt;
        if (reads_ == faults_.shortReadAt && size > 0) return inner_->Read(into, size - 1);
        return inner_->Read(into, size);
    }

private:
    std::unique_ptr<engine::InputFile> inner_;
    const Faults& faults_;
    std::size_t& reads_;
};

class FaultyOutput : public engine::OutputFile {
public:
    FaultyOutput(std::unique_ptr<engine::OutputFile> inner, const Faults& faults,
                 std::size_t& writes, std::size_t& commits)
        : inner_(std::move(inner)), faults_(faults), writes_(writes), commits_(commits) {}

    bool Write(const std::uint8_t* bytes, std::size_t size) override {
        ++writes_;
        // failWriteAt reports a hard I/O error with nothing written. fullDiskAt writes the first
        // half, rounded down, then reports a full disk.
        if (writes_ == faults_.failWriteAt) {
            failure_ = engine::Result::FileHardIo;
            return false;
        }
        if (writes_ == faults_.fullDiskAt) {
            (void)inner_->Write(bytes, size / 2);
            failure_ = engine::Result::FileDiskFull;
            return false;
        }
        return inner_->Write(bytes, size);
    }

    // commits counts only commits that reached the inner file; failCommit returns before the inner
    // commit is tried.
    bool Commit() override {
        if (faults_.failCommit) {
            failure_ = engine::Result::FileError;
            return false;
        }
        if (!inner_->Commit()) return false;
        ++commits_;
        return true;
    }

    engine::Result Failure() const override { return failure_; }

private:
    std::unique_ptr<engine::OutputFile> inner_;
    const Faults& faults_;
    std::size_t& writes_;
    std::size_t& commits_;
    // Stays FileError unless a write fault sets something else, and this is also what an inner
    // commit failure reports.
    engine::Result failure_ = engine::Result::FileError;
};

}  // namespace

std::unique_ptr<engine::InputFile> FaultyFileLayer::OpenForReading(const std::string& path) {
    if (onPath) onPath(path);
    // Unmatched paths get the plain system file, so their reads are neither counted nor faulted.
    if (!Meets(path)) return engine::FileLayer::System().OpenForReading(path);
    if (faults_.failOpen) return nullptr;
    auto inner = engine::FileLayer::System().OpenForReading(path);
    if (!inner) return nullptr;
    return std::make_unique<FaultyInput>(std::move(inner), faults_, reads);
}

std::unique_ptr<engine::OutputFile> FaultyFileLayer::CreateReplacing(const std::string& path) {
    if (onPath) onPath(path);
    const bool meets = Meets(path);
    if (meets && faults_.failCreate) return nullptr;
    auto inner = engine::FileLayer::System().CreateReplacing(path);
    if (!inner) return nullptr;
    // Unmatched outputs are still wrapped so their commits count, but their writes go to
    // uncounted_ and leave writes unchanged.
    if (!meets) return std::make_unique<FaultyOutput>(std::move(inner), kNone, uncounted_, commits);
    return std::make_unique<FaultyOutput>(std::move(inner), faults_, writes, commits);
}

int FaultyFileLayer::MakeFolders(const std::string& path) {
    if (onPath) onPath(path);
    // Folder errors apply to every path, not only matching ones.
    if (faults_.folderError != 0) return faults_.folderError;
    return engine::FileLayer::System().MakeFolders(path);
}

int FaultyFileLayer::ProbeFolder(const std::string& folder) {
    if (faults_.probeError != 0) return faults_.probeError;
    return engine::FileLayer::System().ProbeFolder(folder);
}

int FaultyFileLayer::RemoveFile(const std::string& path) {
    if (onPath) onPath(path);
    return engine::FileLayer::System().RemoveFile(path);
}

int FaultyFileLayer::RemoveEmptyFolder(const std::string& path) {
    if (onPath) onPath(path);
    return engine::FileLayer::System().RemoveEmptyFolder(path);
}

int FaultyFileLayer::MoveReplacing(const std::string& source, const std::string& target) {
    if (onPath) onPath(target);
    return engine::FileLayer::System().MoveReplacing(source, target);
}

bool FaultyFileLayer::LinkReplacing(const std::string& source, const std::string& target) {
    if (onPath) onPath(target);
    // failLink returns before the system call, so no link is made; links counts only successful
    // links.
    if (faults_.failLink || !engine::FileLayer::System().LinkReplacing(source, target)) {
        return false;
    }
    ++links;
    return true;
}

bool FaultyFileLayer::FlushAll(const std::string& path) {
    if (onPath) onPath(path);
    flushed.push_back(path);
    // Records how many commits had happened when this flush was asked for, so a test can check
    // that files were committed before flushing. The path is recorded even if the flush fails.
    commitsAtFlush = commits;
    return !faults_.failFlush && engine::FileLayer::System().FlushAll(path);
}

bool FaultyFileLayer::Meets(const std::string& path) const {
    // An empty ending matches every path.
    return faults_.only.empty() || path.ends_with(faults_.only);
}

}  // namespace nemora::test
