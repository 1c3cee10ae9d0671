/*
 * Tests OutputGuard, which looks at the pages to publish, the output folder and the lock form
 * before anything is written. Check returns the first output that would write over a page, be
 * written twice, or take a name the publication itself uses. UnwritableFolder names the folder
 * that would refuse new files, together with its errno. The fixture builds a site folder and
 * reaches its page through dotted paths, a folder symlink, file symlinks and a hard link, so Check
 * has to compare files rather than spellings. Refusal turns a clash into a Result.
 */
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "publish/OutputGuard.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPages.h"

namespace nemora::publish {
namespace {

namespace fs = std::filesystem;
using Kind = OutputGuard::Clash::Kind;

// A site folder with a page, and the ways a second name can lead to it.
class OutputGuardTest : public ::testing::Test {
protected:
    // site holds os.html, a second os.html in library, files named like the program's outputs, and
    // old.zvk. site-link is a symlink to the site folder, out/os.html is a hard link to the page,
    // and out/linked.html and links/os.html are symlinks to it.
    void SetUp() override {
        fs::create_directories(dir.Path() / "site" / "library");
        fs::create_directories(dir.Path() / "out");
        page = dir.Write("site/os.html", test::HtmlPage(500, 1));
        dir.Write("site/library/os.html", test::HtmlPage(500, 2));
        dir.Write("site/a.htm", test::HtmlPage(500, 3));
        dir.Write("site/decoder.htm", test::HtmlPage(500, 4));
        dir.Write("site/nemora-strong.js", test::HtmlPage(500, 5));
        dir.Write("site/nemora-strong.css", test::HtmlPage(500, 7));
        dir.Write("site/old.zvk", test::HtmlPage(500, 6));
        fs::create_directory_symlink(dir.Path() / "site", dir.Path() / "site-link");
        fs::create_hard_link(page, dir.Path() / "out" / "os.html");
        fs::create_symlink(page, dir.Path() / "out" / "linked.html");
        fs::create_directories(dir.Path() / "links");
        fs::create_symlink(page, dir.Path() / "links" / "os.html");
    }

    // Builds a path inside the real site folder, not through site-link.
    std::string Site(const std::string& name) const {
        return (dir.Path() / "site" / name).string();
    }

    test::TempDir dir;
    // The path of site/os.html, as Write returns it; most cases publish this page.
    std::string page;
};

TEST_F(OutputGuardTest, NothingTheAuthorHasIsWrittenOverOrWrittenTwice) {
    // clash holds the kind Check must find, or nullopt where it must find none; output is compared
    // by file name only.
    struct Case {
        const char* name;
        std::vector<std::string> pages;
        std::string folder;
        bool strong;
        std::optional<Kind> clash;
        std::string output;  // the file named, in the folder
    };
    const std::string site = (dir.Path() / "site").string();
    const std::string out = (dir.Path() / "out").string();
    const std::string fresh = (dir.Path() / "fresh").string();
    // ReplacesPage cases reach the page itself through dots, links or a hard link. WrittenTwice
    // cases send two pages to one output, including os.html and os.htm, which share os.zvk only in
    // the default form because the strong form writes no data file. NameTaken cases are pages
    // whose own name is a shared file of the chosen form, or a page whose data file would be
    // itself. Where the page is decoder.htm in its own folder, the clash reported is ReplacesPage.
    const Case cases[] = {
        {"into the page's folder", {page}, site, false, Kind::ReplacesPage, "os.html"},
        {"strong, into the page's folder", {page}, site, true, Kind::ReplacesPage, "os.html"},
        {"the folder spelled with dots",
         {page},
         (dir.Path() / "site" / "library" / ".." / ".").string(),
         false,
         Kind::ReplacesPage,
         "os.html"},
        {"the folder through a link",
         {page},
         (dir.Path() / "site-link").string(),
         false,
         Kind::ReplacesPage,
         "os.html"},
        {"the page through a link",
         {(dir.Path() / "site-link" / "os.html").string()},
         site,
         false,
         Kind::ReplacesPage,
         "os.html"},
        {"an output that is a hard link of the page",
         {page},
         out,
         false,
         Kind::ReplacesPage,
         "os.html"},
        {"an output that is a link to the page",
         {page},
         (dir.Path() / "links").string(),
         true,
         Kind::ReplacesPage,
         "os.html"},
        {"the page itself is a link in the folder",
         {(dir.Path() / "out" / "linked.html").string()},
         out,
         true,
         Kind::ReplacesPage,
         "linked.html"},
        {"the page is a shared file's name",
         {Site("decoder.htm")},
         site,
         false,
         Kind::ReplacesPage,
         "decoder.htm"},
        {"two pages of one name",
         {page, Site("library/os.html")},
         fresh,
         false,
         Kind::WrittenTwice,
         "os.html"},
        {"strong, two pages of one name",
         {page, Site("library/os.html")},
         fresh,
         true,
         Kind::WrittenTwice,
         "os.html"},
        {"one page given twice",
         {page, Site("library/../os.html")},
         fresh,
         true,
         Kind::WrittenTwice,
         "os.html"},
        {"two pages of one data file",
         {page, Site("os.htm")},
         fresh,
         false,
         Kind::WrittenTwice,
         "os.zvk"},
        {"strong: no data file", {page, Site("os.htm")}, fresh, true, std::nullopt, ""},
        {"a page named decoder.htm",
         {Site("decoder.htm")},
         fresh,
         false,
         Kind::NameTaken,
         "decoder.htm"},
        {"strong: decoder.htm is a page like others",
         {Site("decoder.htm")},
         fresh,
         true,
         std::nullopt,
         ""},
        {"strong: a page named nemora-strong.js",
         {Site("nemora-strong.js")},
         fresh,
         true,
         Kind::NameTaken,
         "nemora-strong.js"},
        {"strong: a page named nemora-strong.css",
         {Site("nemora-strong.css")},
         fresh,
         true,
         Kind::NameTaken,
         "nemora-strong.css"},
        {"a page whose data file is itself",
         {Site("old.zvk")},
         fresh,
         false,
         Kind::NameTaken,
         "old.zvk"},
        {"pages of their own names", {page, Site("a.htm")}, out + "/x", false, std::nullopt, ""},
    };
    // "os.htm" need not exist: a page's names clash before it is read.
    for (const Case& c : cases) {
        // pages is passed in the order given, and the clash that is found always lies on pages[0].
        SCOPED_TRACE(c.name);
        const std::optional<OutputGuard::Clash> clash =
            OutputGuard::Check(c.pages, c.folder, c.strong);
        EXPECT_EQ(clash.has_value(), c.clash.has_value());
        // When only one side has a clash, the mismatch has already been reported above, so the
        // details are skipped.
        if (!clash || !c.clash) continue;
        EXPECT_EQ(clash->kind, *c.clash);
        EXPECT_EQ(fs::path(clash->output).filename(), c.output);
        // Only ReplacesPage is refused as WouldReplacePage; the other kinds map to other results.
        EXPECT_EQ(OutputGuard::Refusal(*clash) == engine::Result::WouldReplacePage,
                  clash->kind == Kind::ReplacesPage);
        // WrittenTwice names both pages in their given order; every other kind names only the page
        // that clashes.
        if (clash->kind == Kind::WrittenTwice) {
            EXPECT_EQ(clash->page, c.pages[0]);
            EXPECT_EQ(clash->other, c.pages[1]);
        } else {
            EXPECT_EQ(clash->page, c.pages[0]);
        }
    }
}

// A folder that refuses files is named, or the deepest folder of its path
// that exists while it is still to be made. Root writes anywhere but on a
// read-only mount.
TEST_F(OutputGuardTest, AFolderThatRefusesFilesIsNamedWithTheCause) {
    // closed is made writable by the test first; ReadOnlyFolder then closes it only for the block
    // below.
    const fs::path closed = dir.Path() / "closed";
    fs::create_directory(closed);
    {
        const test::ReadOnlyFolder readOnly(closed);
        // Made is false where the environment gives no folder that refuses files, and the test is
        // then skipped rather than failed.
        if (!readOnly.Made()) GTEST_SKIP() << "cannot make a folder that refuses files here";
        // closed/made/deeper does not exist yet, so UnwritableFolder goes up to the deepest folder
        // that does exist, which is closed, and names it with the errno ReadOnlyFolder reports.
        for (const fs::path& folder : {closed, closed / "made" / "deeper"}) {
            SCOPED_TRACE(folder.string());
            const std::optional<OutputGuard::Unwritable> refused =
                OutputGuard::UnwritableFolder(folder.string());
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->folder, closed.string());
            EXPECT_EQ(refused->systemError, readOnly.Cause());
        }
    }
    // Writable again: nothing is named.
    for (const fs::path& folder : {closed, closed / "made", dir.Path() / "site" / "os.html"}) {
        SCOPED_TRACE(folder.string());
        EXPECT_FALSE(OutputGuard::UnwritableFolder(folder.string()));
    }
}

}  // namespace
}  // namespace nemora::publish
