#include "engine/posix/DurableFileLayer.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/TemporaryName.h"
#include "engine/posix/FileDescriptor.h"

namespace nemora::engine::posix {

struct DurableFileLayer::Changed {
    std::mutex lock;
    std::vector<std::string> files;
    std::set<std::string> folders;

    void Note(std::string file, std::string folder) {
        const std::lock_guard<std::mutex> hold(lock);
        if (!file.empty()) files.push_back(std::move(file));
        folders.insert(std::move(folder));
    }
};

namespace {

namespace fs = std::filesystem;

// Syncs at once at the end of a deferred run, and the least each one takes.
constexpr unsigned kSyncers = 8;
constexpr std::size_t kPerSyncer = 32;

std::string FolderOf(const fs::path& path) {
    return path.parent_path().empty() ? "." : path.parent_path().string();
}

// Waits until `path`'s data (or a folder's entries) is on the disk; a
// file removed meanwhile has nothing left to wait for.
bool Sync(const std::string& path, int flags) {
    const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | flags));
    if (!fd.Valid()) return errno == ENOENT;
    return ((flags & O_DIRECTORY) != 0 ? ::fsync(fd.Get()) : ::fdatasync(fd.Get())) == 0;
}

// Makes a rename in the folder survive a crash; a folder that cannot be
// opened for that is left as the rename left it.
void SyncFolder(const fs::path& folder) {
    const FileDescriptor dir(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Valid()) ::fsync(dir.Get());
}

class DurableInput : public InputFile {
public:
    DurableInput(int fd, std::uint64_t length) : file_(fd), length_(length) {}

    std::optional<std::uint64_t> Length() override { return length_; }

    std::optional<std::size_t> Read(std::uint8_t* into, std::size_t size) override {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got = ::read(file_.Get(), into + done, size - done);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return std::nullopt;
            if (got == 0) break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

private:
    FileDescriptor file_;
    std::uint64_t length_;
};

class DurableOutput : public OutputFile {
public:
    // `changed`: the deferred layer's record, where the file goes once
    // committed; null when the file is flushed on its commit.
    DurableOutput(int fd, fs::path temporary, fs::path target,
                  std::shared_ptr<DurableFileLayer::Changed> changed)
        : file_(fd),
          temporary_(std::move(temporary)),
          target_(std::move(target)),
          changed_(std::move(changed)) {}

    ~DurableOutput() override {
        if (committed_) return;
        file_.Close();
        ::unlink(temporary_.c_str());
    }

    bool Write(const std::uint8_t* bytes, std::size_t size) override {
        while (size > 0) {
            const ssize_t put = ::write(file_.Get(), bytes, size);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return Fail(put < 0 ? errno : ENOSPC);
            bytes += put;
            size -= static_cast<std::size_t>(put);
        }
        return true;
    }

    bool Commit() override {
        if (!file_.Valid()) return false;
        if (changed_) {
            // Its write starts now, beside the run's other work, so that
            // FlushAll finds it done.
            ::sync_file_range(file_.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
        } else if (::fsync(file_.Get()) != 0) {
            // The data reaches the disk before the name does.
            return Fail(errno);
        }
        if (!file_.Close()) return Fail(errno);
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) return Fail(errno);
        committed_ = true;
        if (changed_) {
            changed_->Note(target_.string(), FolderOf(target_));
        } else {
            SyncFolder(target_.parent_path());
        }
        return true;
    }

    Result Failure() const override { return failure_; }

private:
    bool Fail(int error) {
        failure_ = FileFailure(error);
        return false;
    }

    FileDescriptor file_;
    fs::path temporary_;
    fs::path target_;
    std::shared_ptr<DurableFileLayer::Changed> changed_;
    bool committed_ = false;
    Result failure_ = Result::FileError;
};

}  // namespace

std::unique_ptr<InputFile> DurableFileLayer::OpenForReading(const std::string& path) {
    // Non-blocking, so that a pipe with no writer does not hold the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<DurableInput>(fd, static_cast<std::uint64_t>(status.st_size));
}

std::unique_ptr<OutputFile> DurableFileLayer::CreateReplacing(const std::string& path) {
    const fs::path target(path);
    std::error_code error;
    if (target.filename().empty() || fs::is_directory(target, error)) return nullptr;
    for (int attempt = 0; attempt < TemporaryName::kAttempts; ++attempt) {
        const fs::path temporary = TemporaryName::Beside(target);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_);
        if (fd >= 0) {
            return std::make_unique<DurableOutput>(fd, temporary, target, changed_);
        }
        if (errno != EEXIST) return nullptr;  // the folder refuses new files
    }
    return nullptr;
}

DurableFileLayer::DurableFileLayer(mode_t mode, Flush flush)
    : mode_(mode),
      flush_(flush),
      changed_(flush == Flush::Deferred ? std::make_shared<Changed>() : nullptr) {}

// The folder whose entries changed when `path` (a file or a folder, without
// a trailing '/') came or went.
void DurableFileLayer::NoteFolderOf(const std::string& path) {
    if (changed_) changed_->Note({}, FolderOf(path));
}

DurableFileLayer& DurableFileLayer::Instance() {
    static DurableFileLayer layer;
    return layer;
}

int DurableFileLayer::MakeFolders(const std::string& path) {
    std::error_code error;
    fs::create_directories(path, error);
    return error.value();
}

int DurableFileLayer::RemoveFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0) return errno;
    NoteFolderOf(path);
    return 0;
}

int DurableFileLayer::RemoveEmptyFolder(const std::string& path) {
    if (::rmdir(path.c_str()) != 0) return errno;
    fs::path folder = fs::path(path).lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();  // "a/b/"
    NoteFolderOf(folder.string());
    return 0;
}

int DurableFileLayer::ProbeFolder(const std::string& folder) {
    for (int attempt = 0; attempt < TemporaryName::kAttempts; ++attempt) {
        const fs::path probe = TemporaryName::Beside(fs::path(folder) / "nemora-probe");
        const FileDescriptor fd(
            ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd.Valid()) {
            ::unlink(probe.c_str());
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// Made under a temporary name and renamed over the target, so an earlier
// file stays whole until the new one is in place.
bool DurableFileLayer::LinkReplacing(const std::string& source, const std::string& target) {
    for (int attempt = 0; attempt < TemporaryName::kAttempts; ++attempt) {
        const fs::path temporary = TemporaryName::Beside(target);
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) !=
            0) {
            if (errno == EEXIST) continue;
            return false;
        }
        if (::rename(temporary.c_str(), target.c_str()) == 0) {
            NoteFolderOf(target);
            return true;
        }
        ::unlink(temporary.c_str());
        return false;
    }
    return false;
}

int DurableFileLayer::MoveReplacing(const std::string& source, const std::string& target) {
    if (::rename(source.c_str(), target.c_str()) != 0) return errno;
    if (changed_) {
        changed_->Note({}, FolderOf(target));
    } else {
        SyncFolder(fs::path(target).parent_path());
    }
    return 0;
}

bool DurableFileLayer::FlushAll(const std::string& path) {
    if (!changed_) return true;  // each file reached the disk on its commit
    std::vector<std::string> paths;
    std::size_t fileCount = 0;
    {
        const std::lock_guard<std::mutex> hold(changed_->lock);
        paths.swap(changed_->files);
        fileCount = paths.size();
        paths.insert(paths.end(), changed_->folders.begin(), changed_->folders.end());
        changed_->folders.clear();
    }
    // One wait after another would add up to seconds over thousands of
    // files and folders; several at once let the disk take them together.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> all{true};
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) {
            if (!Sync(paths[i], i < fileCount ? 0 : O_DIRECTORY)) all = false;
        }
    };
    std::vector<std::thread> syncers;
    for (unsigned i = 1; i < kSyncers && i * kPerSyncer < paths.size(); ++i)
        syncers.emplace_back(work);
    work();
    for (std::thread& syncer : syncers) syncer.join();
    const FileDescriptor top(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return all && top.Valid() && ::fsync(top.Get()) == 0;
}

}  // namespace nemora::engine::posix
