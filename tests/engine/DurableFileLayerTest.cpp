/*
 * Checks the POSIX durable file layer against a real temporary folder: replacing writes, which
 * files it will open for reading, and deferred flushing. Each test builds its own DurableFileLayer
 * and TempDir, so no state carries from one test to the next. Results are read back through the
 * support helpers and std::filesystem rather than through the layer itself.
 */
#include <filesystem>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "engine/posix/DurableFileLayer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPages.h"

namespace nemora::engine::posix {
namespace {

namespace fs = std::filesystem;

TEST(DurableFileLayerTest, ReplacesWholeOrNotAtAll) {
    test::TempDir dir;
    const std::string path = dir.Write("page.zvk", test::Bytes("earlier"));
    DurableFileLayer files;
    {
        // The replacement is dropped at the closing brace without Commit, so the test needs the
        // old bytes to survive whatever Write put down.
        const auto abandoned = files.CreateReplacing(path);
        ASSERT_TRUE(abandoned);
        ASSERT_TRUE(abandoned->Write(test::Bytes("half").data(), 4));
    }
    EXPECT_EQ(test::ReadAll(path), test::Bytes("earlier"));
    const auto file = files.CreateReplacing(path);
    ASSERT_TRUE(file);
    const auto fresh = test::Bytes("the new data file");
    ASSERT_TRUE(file->Write(fresh.data(), fresh.size()));
    ASSERT_TRUE(file->Commit());
    // Only Commit puts the new bytes at the path.
    EXPECT_EQ(test::ReadAll(path), fresh);
    // Entries lists the whole folder, so a leftover temporary from either replacement would show
    // up here as a second name.
    EXPECT_EQ(test::Entries(dir.Path()), std::vector<std::string>{"page.zvk"})
        << "no temporary left";
    // Readable by a web server, whatever mkstemp would have given.
    EXPECT_NE(fs::status(path).permissions() & fs::perms::others_read, fs::perms::none);
}

TEST(DurableFileLayerTest, ReadsOnlyRegularFiles) {
    test::TempDir dir;
    const std::string pipe = dir.File("pipe.html");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    DurableFileLayer files;
    // A pipe, a folder, a device and a missing name are each refused, so only regular files reach
    // Read.
    for (const std::string& path :
         {pipe, dir.Path().string(), std::string("/dev/zero"), dir.File("missing.html")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(files.OpenForReading(path));  // and a pipe does not block the open
    }
    const auto page = test::HtmlPage(3000, 3);
    const auto input = files.OpenForReading(dir.Write("page.html", page));
    ASSERT_TRUE(input);
    EXPECT_EQ(input->Length(), page.size());
    std::vector<std::uint8_t> read(page.size());
    // One Read of the full length is expected to return every byte, 3000 here, and not a shorter
    // count.
    EXPECT_EQ(input->Read(read.data(), read.size()), page.size());
    EXPECT_EQ(read, page);
}

// A deferred layer flushes, at the end, what it changed: files committed,
// linked, moved and removed, folders removed, in folders at any depth; what was
// removed again meanwhile is no failure, an output that is not there is.
TEST(DurableFileLayerTest, FlushesWhatADeferredRunChanged) {
    test::TempDir dir;
    // Flush::Deferred postpones syncing until FlushAll, which has to sync every place changed
    // since the layer was created.
    DurableFileLayer files(0666, DurableFileLayer::Flush::Deferred);
    const fs::path out = dir.Path() / "out";
    // MakeFolders and the other folder and move calls report 0 on success and an errno value
    // otherwise.
    ASSERT_EQ(files.MakeFolders((out / "a/b").string()), 0);
    ASSERT_EQ(files.MakeFolders((out / "empty").string()), 0);
    for (const char* name : {"top.html", "a/one.html", "a/b/two.html", "a/b/gone.html"}) {
        SCOPED_TRACE(name);
        const auto file = files.CreateReplacing((out / name).string());
        ASSERT_TRUE(file);
        const auto bytes = test::Bytes(name);
        ASSERT_TRUE(file->Write(bytes.data(), bytes.size()));
        ASSERT_TRUE(file->Commit());
    }
    ASSERT_TRUE(files.LinkReplacing((out / "top.html").string(), (out / "a/linked.html").string()));
    ASSERT_EQ(
        files.MoveReplacing((out / "a/linked.html").string(), (out / "a/b/two.html").string()), 0);
    // linked.html was already moved over two.html, so a second move of it finds no source and
    // reports ENOENT.
    EXPECT_EQ(
        files.MoveReplacing((out / "a/linked.html").string(), (out / "a/moved.html").string()),
        ENOENT);
    ASSERT_EQ(files.RemoveFile((out / "a/b/gone.html").string()), 0);
    ASSERT_EQ(files.RemoveEmptyFolder((out / "empty/").string()), 0);
    fs::remove(out / "a/one.html");  // by another program, before the flush
    EXPECT_TRUE(files.FlushAll(out.string()));
    // A second flush with no changes since the first still succeeds.
    EXPECT_TRUE(files.FlushAll(out.string())) << "nothing new";
    // two.html holds "top.html" because linked.html was a link to top.html and was then moved over
    // it.
    EXPECT_EQ(test::ReadAll((out / "a/b/two.html").string()), test::Bytes("top.html"))
        << "moved over";
    // A root that does not exist makes FlushAll fail.
    EXPECT_FALSE(files.FlushAll((dir.Path() / "missing").string()));
}

}  // namespace
}  // namespace nemora::engine::posix
