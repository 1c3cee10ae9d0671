// Runs the real nemora-cli as a user would.

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/Key.h"
#include "engine/LockedDocument.h"
#include "engine/StreamReader.h"
#include "engine/posix/DurableFileLayer.h"
#include "engine/strong/StrongReader.h"
#include "publish/ContainerKeys.h"
#include "publish/Publication.h"
#include "publish/StrongPage.h"
#include "publish/TextCodec.h"
#include "res/StringTable.h"
#include "tests/support/Process.h"
#include "tests/support/PublishInto.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/TempDir.h"
#include "tests/support/Terminal.h"
#include "tests/support/TestPages.h"
#include "tests/support/UnwritableFolder.h"

namespace nemora::test {
namespace {

namespace fs = std::filesystem;

// Path of the built program, taken from the NEMORA_CLI_PATH macro; every case starts this binary
// as a child process, so argument parsing, messages and exit statuses are those a user meets.
const std::string kCli = NEMORA_CLI_PATH;

// The children speak Japanese (NEMORA_LANG=ja): a text of theirs by id.
std::string JapaneseText(std::uint32_t id, const std::string& argument = {}) {
    // Looks the text up in the Japanese table, because Spawn gives each child NEMORA_LANG=ja
    // unless a case says otherwise.
    std::string text = res::StringTable::Get(id, res::Language::Japanese);
    // Only the first "%1" is replaced; for example, a text "X: %1" with the argument "--strong"
    // becomes "X: --strong", and a text without "%1" comes back unchanged.
    if (const std::size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, argument);
    return text;
}

// StringTable ids whose Japanese texts ClassicNoticeOncePerRunUnlessQuiet counts on standard
// error, built through JapaneseText so the expectation follows the table rather than a copied
// literal.
constexpr std::uint32_t kClassicNotice = 42200;
constexpr std::uint32_t kShortPasswordWarning = 40010;

// Counts non-overlapping matches, because each search restarts just past the previous match; for
// example, "abab" in "ababab" counts 1, since the second search starts at offset 4, where only
// "ab" is left.
std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// A file's text with the loader page's decoder-window name (24 letters,
// new at every save) blanked.
std::string WithoutWindowName(const std::vector<std::uint8_t>& bytes) {
    // Works on a copy, so the bytes read from disk stay as they were.
    std::string text(bytes.begin(), bytes.end());
    const std::string open = "window.open(\"\", \"";
    // Overwrites the 24 characters after the prefix with 24 stars, so two saves of the same
    // choices compare equal; a file without the prefix, such as a data file, is returned
    // unchanged.
    if (const std::size_t at = text.find(open); at != std::string::npos)
        text.replace(at + open.size(), 24, 24, '*');
    return text;
}

// The strong page's options element: what the browser may remember.
std::string OptionsElement(const std::vector<std::uint8_t>& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    const std::string start = "<script id=\"nemora-options\" type=\"application/json\">";
    // Returns an empty string when the element is missing, which never equals the JSON the
    // strong-page tests expect.
    const std::size_t from = text.find(start);
    if (from == std::string::npos) return {};
    const std::size_t to = text.find("</script>", from);
    // The count is the distance from the end of the start tag to the closing tag; with no closing
    // tag, `to` is npos, the count is huge and substr clamps it, so the rest of the file is
    // returned.
    return text.substr(from + start.size(), to - from - start.size());
}

// Fixture shared by the command-line cases: each test gets a fresh TempDir and a page.html inside
// it, so outputs and inputs never outlive one test.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The page every case locks unless it writes its own; the other cases read it as Shift_JIS
        // and expect "shift_jis" to be recorded for it.
        page = HtmlPage(3000, 21);
        // Lies directly in the temporary folder, so naming that folder as the output collides with
        // the input's own name.
        pagePath = dir.Write("page.html", page);
    }

    // The messages the cases look for are Japanese, whatever the locale of
    // the machine that runs the tests, unless a case sets or unsets
    // NEMORA_LANG itself.
    static ProcessResult Spawn(std::vector<std::string> args, ProcessOptions options) {
        // Puts the program path in front as argv[0], so the case lists hold only the arguments a
        // user would type.
        args.insert(args.begin(), kCli);
        // A case that unsets NEMORA_LANG, to test the locale fallback, must not get it back here;
        // try_emplace also keeps a value the case already set, so a case with NEMORA_LANG=en stays
        // English.
        if (std::find(options.unset.begin(), options.unset.end(), "NEMORA_LANG") ==
            options.unset.end()) {
            options.env.try_emplace("NEMORA_LANG", "ja");
        }
        return RunProcess(args, options);
    }

    // The environment never offers a password unless a case asks for it.
    ProcessResult Run(std::vector<std::string> args, ProcessOptions options = {}) {
        // Unsets NEMORA_PASSWORD so a value in the environment of the machine running the tests
        // can never reach the child; the one case that tests this source calls Spawn directly.
        options.unset.push_back("NEMORA_PASSWORD");
        return Spawn(std::move(args), std::move(options));
    }

    // The cases' helpers publish the classic form, whose files most cases
    // read, unless a case names the strong one.
    static std::vector<std::string> FormOf(const std::vector<std::string>& extra) {
        // With "--strong" present nothing is added; otherwise "--classic" is appended, because the
        // command line defaults to the strong form and most cases read the classic files.
        const bool strong = std::find(extra.begin(), extra.end(), "--strong") != extra.end();
        return strong ? std::vector<std::string>{} : std::vector<std::string>{"--classic"};
    }

    ProcessResult Lock(const std::string& folder, std::vector<std::string> extra = {}) {
        // The password comes from standard input, so the run never needs a terminal.
        std::vector<std::string> args = {"lock", pagePath, "-o", folder, "--password-stdin"};
        args.insert(args.end(), extra.begin(), extra.end());
        // The form switch goes after the case's own arguments; the argument order does not affect
        // the outcome the cases check.
        for (const std::string& form : FormOf(extra)) args.push_back(form);
        // Passes "secret\n"; the PublishesAndReadsBack case shows that this, the file "secret\n"
        // and the environment value "secret" all give the same password, so the newline is not
        // part of it.
        return Run(args, {.input = "secret\n"});
    }

    // The page and encoding name a published page holds.
    static engine::UnlockedPage UnlockData(const std::string& dataFile,
                                           const std::string& password) {
        // Reads the whole classic data file, then decrypts it with a key derived from the password
        // alone, with no other file involved.
        const std::vector<std::uint8_t> data = ReadAll(dataFile);
        return engine::StreamReader(engine::DeriveKey(password)).Read(data.data(), data.size());
    }
    static engine::UnlockedPage UnlockStrong(const std::string& strongPage,
                                             const std::string& password) {
        // A file with no strong container becomes an empty buffer, so the reader fails on it
        // instead of this helper throwing on an empty optional.
        const std::vector<std::uint8_t> container =
            publish::StrongPage::ReadContainer(ReadAll(strongPage))
                .value_or(std::vector<std::uint8_t>());
        // The run's key comes from its access file, beside the page.
        publish::ContainerKeys keys{engine::SecretString(password)};
        // The reader parses the header first and then calls the lambda for the key, so
        // ContainerKeys can use that header together with the page's path to find the access file
        // beside it.
        return engine::strong::StrongReader::Read(
            container.data(), container.size(), [&](const engine::strong::ContainerHeader& header) {
                // Receives any detail of a failed key lookup from For; this helper does not read
                // it, because the returned page's status already tells the outcome.
                engine::Result failure = engine::Result::Ok;
                return keys.For(header, strongPage, failure);
            });
    }

    // A fresh temporary folder for each test; every input and output path of a case lies under it.
    TempDir dir;
    // The original bytes of page.html, against which unlocked output and the untouched input are
    // compared.
    std::vector<std::uint8_t> page;
    // Absolute path of the written page, as passed to the child on its command line.
    std::string pagePath;
};

TEST_F(CliTest, PublishesAndReadsBackWithEachPasswordSource) {
    // The file ends in a newline, like a password saved by an editor; the run still has to unlock
    // with "secret".
    const std::string passwordFile = dir.Write("password.txt", Bytes("secret\n"));
    struct Source {
        const char* name;
        std::vector<std::string> args;
        ProcessOptions options;
    };
    // One row per password source; each row supplies its own arguments and child environment.
    const Source sources[] = {
        {"file", {"--password-file", passwordFile}, {}},
        {"standard input", {"--password-stdin"}, {.input = "secret\n"}},
        {"environment", {}, {.env = {{"NEMORA_PASSWORD", "secret"}}}},
    };
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        // Each source writes into a folder of its own name, since locking again into a folder that
        // already holds a run can be refused.
        const std::string out = (dir.Path() / source.name).string();
        std::vector<std::string> lock = {"lock", pagePath, "-o", out, "--classic"};
        lock.insert(lock.end(), source.args.begin(), source.args.end());
        // Spawn and not Run, because Run would unset NEMORA_PASSWORD and leave the environment
        // source nothing to read.
        const ProcessResult locked = Spawn(lock, source.options);
        ASSERT_EQ(locked.status, 0) << locked.err;
        // The success line is printed on standard output, prefixed with the page's name.
        EXPECT_NE(locked.out.find("page.html: ファイルを作成しました"), std::string::npos)
            << locked.out;
        // The classic form writes the loader page, its data file and the two shared decoder files;
        // nothing else may appear in the folder.
        const std::vector<std::string> written = {"decoder.htm", "decoder.jar", "page.html",
                                                  "page.zvk"};
        EXPECT_EQ(Entries(out), written);

        // unlock prints the recovered page on standard output, so the comparison below is byte for
        // byte with the original.
        const ProcessResult back =
            Run({"unlock", out + "/page.zvk", "--password-stdin"}, {.input = "secret\n"});
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(back.out, std::string(page.begin(), page.end()));
    }
}

// Each row pairs a refused run with its exit status and a fragment of its standard-error line; the
// table groups the causes by status, from 2 for a bad command line up to 8 for a file that cannot
// be opened or written.
TEST_F(CliTest, ExitStatusesTellFailuresApart) {
    const std::string out = (dir.Path() / "out").string();
    // A real classic output first, so the unlock rows have a valid data file and loader pages to
    // misuse.
    ASSERT_EQ(Lock(out).status, 0);
    std::vector<std::uint8_t> data = ReadAll(out + "/page.zvk");
    // Dropping the last 8 bytes leaves a data file that starts correctly but ends early, which
    // unlock must report as cut short rather than as a wrong password.
    data.resize(data.size() - 8);
    const std::string truncated = dir.Write("truncated.zvk", data);
    const std::string fifo = dir.File("pipe.zvk");
    // A named pipe nobody writes to; its row expects a refusal with status 7 rather than a run
    // that waits for a writer.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string empty = dir.Write("empty.html", {});
    // The explicit length of 16 is needed because the literal holds NUL bytes, which would
    // otherwise end the string early.
    const std::string image =
        dir.Write("photo.png", Bytes(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
    fs::create_directories(dir.Path() / "sub");
    fs::create_directories(dir.Path() / "out-names");
    // Same base name as page.html in another folder: both would be written as page.html in one
    // output.
    const std::string sameName = dir.Write("sub/page.html", HtmlPage(500, 24));
    // A different name with the same stem: its data file would also be page.zvk.
    const std::string sameData = dir.Write("page.htm", HtmlPage(500, 25));
    // A page named like a shared classic file, so its output would overwrite the decoder.
    dir.Write("out-names/decoder.htm", HtmlPage(500, 26));
    // A page is named as typed, not as the program spells it.
    const std::string typedMissing = (dir.Path() / "." / "none.html").string();

    struct Case {
        const char* name;
        std::vector<std::string> args;
        ProcessOptions options;
        int status;
        std::string message;
    };
    // Rows with {.detach = true} have no terminal and no password source, so a row whose status is
    // not 3 shows that its check ran before any password was asked for.
    const Case cases[] = {
        {"no password and no terminal",
         {"lock", pagePath, "-o", out},
         {.detach = true},
         3,
         "パスワードを読み込めません"},
        {"an empty password",
         {"lock", pagePath, "-o", out, "--password-stdin"},
         {.input = "\n"},
         3,
         "パスワードを設定して下さい"},
        {"a folder with an extension",
         {"lock", pagePath, "-o", out + ".htm", "--password-stdin"},
         {.input = "pw\n"},
         5,
         "フォルダを選択して下さい"},
        {"a missing page",
         {"lock", dir.File("none.html"), "-o", out, "--password-stdin"},
         {.input = "pw\n"},
         4,
         "ページを開けません"},
        // The checks of the pages and the output come before the password:
        // without a terminal, asking would end the run with status 3.
        {"a missing page, as typed and why",
         {"lock", typedMissing, "-o", out},
         {.detach = true},
         4,
         typedMissing + ": ページを開けません: そのようなファイルはありません"},
        {"a folder as page",
         {"lock", dir.Path().string(), "-o", out},
         {.detach = true},
         4,
         "ページを開けません: フォルダです"},
        {"an empty page", {"lock", empty, "-o", out}, {.detach = true}, 4, "空のファイルです"},
        {"an image as page",
         {"lock", image, "-o", out},
         {.detach = true},
         4,
         "テキストのページではありません"},
        {"a loader page as page",
         {"lock", out + "/page.html", "-o", out + "-again"},
         {.detach = true},
         4,
         "書き出したローダーページ"},
        {"decoder.htm as page",
         {"lock", out + "/decoder.htm", "-o", out + "-again"},
         {.detach = true},
         4,
         "書き出した decoder.htm"},
        {"a lock into the page's own folder",
         {"lock", pagePath, "-o", dir.Path().string()},
         {.detach = true},
         2,
         pagePath + ": 入力のページ " + pagePath + " を置き換えてしまいます"},
        {"two pages of one name",
         {"lock", pagePath, sameName, "-o", out + "-two"},
         {.detach = true},
         2,
         out + "-two/page.html: 二つのページ (" + pagePath + ", " + sameName + ")"},
        {"two pages of one data file",
         {"lock", pagePath, sameData, "-o", out + "-two", "--classic"},
         {.detach = true},
         2,
         out + "-two/page.zvk: 二つのページ"},
        {"a page named after a shared file",
         {"lock", out + "-names/decoder.htm", "-o", out + "-two", "--classic"},
         {.detach = true},
         2,
         "decoder.htm で重なります"},
        {"cookies on without a keyword",
         {"lock", pagePath, "-o", out, "--cookie-key", "", "--password-stdin"},
         {.input = "pw\n"},
         5,
         "クッキーのキーワードを設定して下さい"},
        {"a bad lifetime",
         {"lock", pagePath, "-o", out, "--cookie-days", "0"},
         {},
         2,
         "--cookie-days"},
        {"a lifetime that is no number",
         {"lock", pagePath, "-o", out, "--cookie-days", "forever"},
         {},
         2,
         "--cookie-days: forever: 使える値は 0.0001 から 36500 までの日数、session、unlimited "
         "です"},
        {"no password source: the ways to give one",
         {"lock", pagePath, "-o", out},
         {.detach = true},
         3,
         "--password-file ファイル、--password-stdin、環境変数 NEMORA_PASSWORD"},
        {"an unknown page language",
         {"lock", pagePath, "-o", out, "--page-language", "de", "--password-stdin"},
         {.input = "pw\n"},
         2,
         "--page-language"},
        {"an unknown message language",
         {"--lang", "de", "unlock", out + "/page.zvk", "--password-stdin"},
         {.input = "secret\n"},
         2,
         "--lang"},
        {"a wrong password",
         {"unlock", out + "/page.zvk", "--password-stdin"},
         {.input = "nope\n"},
         6,
         "パスワードが違います"},
        {"a loader page as data file",
         {"unlock", out + "/page.html", "--password-stdin"},
         {.input = "secret\n"},
         7,
         "データファイルは " + out + "/page.zvk です"},
        {"decoder.htm as data file",
         {"unlock", out + "/decoder.htm", "--password-stdin"},
         {.input = "secret\n"},
         7,
         "データファイルではありません: 公開したページが共有する decoder.htm です"},
        {"a truncated data file",
         {"unlock", truncated, "--password-stdin"},
         {.input = "secret\n"},
         7,
         "データファイルが途中で切れています"},
        {"a folder as data file",
         {"unlock", dir.Path().string(), "--password-stdin"},
         {.input = "secret\n"},
         7,
         "データファイルではありません"},
        {"an endless device as data file",
         {"unlock", "/dev/zero", "--password-stdin"},
         {.input = "secret\n"},
         7,
         "データファイルではありません"},
        {"a pipe with no writer as data file",
         {"unlock", fifo, "--password-stdin"},
         {.input = "secret\n"},
         7,
         "データファイルではありません"},
        {"a missing data file",
         {"unlock", dir.File("none.zvk"), "--password-stdin"},
         {.input = "secret\n"},
         8,
         "ファイルを開けません"},
        {"a page that cannot be written",
         {"unlock", out + "/page.zvk", "-o", dir.File("none/page.html"), "--password-stdin"},
         {.input = "secret\n"},
         8,
         "ファイルを書き込めません"},
        {"no subcommand", {}, {}, 2, ""},
        {"help", {"--help"}, {}, 0, ""},
        {"version", {"--version"}, {}, 0, ""},
    };
    // Every row runs against the same `out`; the rows that could succeed are the ones that write
    // to other, unique folder names.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = Run(c.args, c.options);
        EXPECT_EQ(result.status, c.status) << result.err;
        // An empty expected message is found at offset 0, so those rows check the status alone.
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // The refused runs wrote nothing.
    EXPECT_EQ(ReadAll(pagePath), page);
    // No data file appeared beside the input either, so that refusal came before any writing.
    EXPECT_FALSE(fs::exists(dir.File("page.zvk")));
    // The two rows of colliding pages wrote nothing, not even the folder.
    EXPECT_FALSE(fs::exists(out + "-two"));
    // Locking an earlier output was refused before the new folder was made.
    EXPECT_FALSE(fs::exists(out + "-again"));
}

// A new password typed twice on the terminal: entries that differ are asked
// again, a few times, before the run gives up.
TEST_F(CliTest, DifferingEntriesAreAskedAgain) {
    // Each case lists the entries typed in order and the status and retry count they must produce.
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        int status;
        std::size_t retries;  // "do not match, type again" lines on the terminal
    };
    // Entries pair up as a first entry and its confirmation; the last case's three differing pairs
    // give two retry lines and then status 3, so the run makes three attempts before it stops.
    const Case cases[] = {
        {"the same twice", {"secret", "secret"}, 0, 0},
        {"a typing error, then the same twice", {"secret", "secert", "secret", "secret"}, 0, 1},
        {"three pairs that differ", {"a", "b", "c", "d", "e", "f"}, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = (dir.Path() / c.name).string();
        // Neither --password-stdin nor NEMORA_PASSWORD is given, so the password can only come
        // from the entries typed at the terminal.
        const TerminalResult result = RunOnTerminal(
            {kCli, "lock", pagePath, "-o", out, "--classic"},
            {.env = {{"NEMORA_LANG", "ja"}}, .unset = {"NEMORA_PASSWORD"}}, ": ", c.answers);
        EXPECT_EQ(result.status, c.status) << result.err << result.terminal;
        // Counts every retry line in the captured terminal output; each search starts one
        // character past the last match.
        std::size_t retries = 0;
        for (std::size_t at = result.terminal.find("もう一度入力して下さい");
             at != std::string::npos; at = result.terminal.find("もう一度入力して下さい", at + 1)) {
            ++retries;
        }
        EXPECT_EQ(retries, c.retries) << result.terminal;
        // The data file exists exactly when the run succeeded, so giving up also means that
        // nothing was written.
        EXPECT_EQ(fs::exists(out + "/page.zvk"), c.status == 0);
        if (c.status != 0) {
            // Giving up is reported on standard error as well as on the terminal.
            EXPECT_NE(result.err.find("パスワードが一致しません"), std::string::npos) << result.err;
        }
    }
}

// A folder the program may not write into is named with the cause before
// the password is asked. Root writes anywhere but on a read-only mount.
TEST_F(CliTest, AnOutputFolderThatRefusesFilesIsNamedWithTheCause) {
    // The folder must exist before ReadOnlyFolder can close it.
    const fs::path folder = dir.Path() / "closed";
    fs::create_directory(folder);
    // Holds the folder closed for the rest of the test.
    const ReadOnlyFolder closed(folder);
    // Where no such folder can be made, for instance as root on a writable mount, the test is
    // skipped rather than failed.
    if (!closed.Made()) GTEST_SKIP() << "cannot make a folder that refuses files here";
    // The expected cause follows the errno that ReadOnlyFolder saw: EROFS gives the
    // read-only-filesystem text, any other cause gives the missing-permission text.
    const char* cause = closed.Cause() == EROFS ? "読み取り専用のファイルシステムです"
                                                : "書き込みの権限がありません";
    // The second path does not exist yet; the message must still name the closed folder, the one
    // that stops the missing folders from being made.
    for (const fs::path& out : {folder, folder / "made" / "deeper"}) {
        SCOPED_TRACE(out.string());
        // Detached, with no password source, so status 5 rather than 3 shows that the folder check
        // came before the password.
        const ProcessResult result = Run({"lock", pagePath, "-o", out.string()}, {.detach = true});
        EXPECT_EQ(result.status, 5) << result.err;
        EXPECT_NE(result.err.find(folder.string() +
                                  ": このフォルダにはファイルを書き込めません: " + cause),
                  std::string::npos)
            << result.err;
    }
}

// The command line speaks the language --lang names, else NEMORA_LANG's,
// else the locale's as gettext reads it: English unless the locale asks for
// Japanese. The switch may stand before or after the subcommand.
TEST_F(CliTest, MessagesComeInTheChosenLanguage) {
    // One lock with "secret"; every case then unlocks it with a wrong password, and the language
    // of the status-6 message tells which language was chosen.
    const std::string out = (dir.Path() / "out").string();
    ASSERT_EQ(Lock(out).status, 0);
    struct Case {
        const char* name;
        std::vector<std::string> before;  // the switches before the subcommand
        std::vector<std::string> after;
        ProcessOptions options;
        const char* message;
    };
    // The variables the language choice can read besides LANG, unset so that a case's LANG alone
    // decides.
    const std::vector<std::string> noLocale = {"NEMORA_LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"};
    // Also unsets LANG, for the case where no locale is given at all.
    std::vector<std::string> nothingSet = noLocale;
    nothingSet.push_back("LANG");
    const Case cases[] = {
        {"--lang en", {"--lang", "en"}, {}, {}, "Wrong password"},
        {"--lang en after the subcommand", {}, {"--lang", "en"}, {}, "Wrong password"},
        {"NEMORA_LANG=en", {}, {}, {.env = {{"NEMORA_LANG", "en"}}}, "Wrong password"},
        {"--lang ja over NEMORA_LANG=en",
         {"--lang", "ja"},
         {},
         {.env = {{"NEMORA_LANG", "en"}}},
         "パスワードが違います"},
        {"an English locale",
         {},
         {},
         {.env = {{"LANG", "en_GB.UTF-8"}}, .unset = noLocale},
         "Wrong password"},
        {"a Japanese locale",
         {},
         {},
         {.env = {{"LANG", "ja_JP.UTF-8"}}, .unset = noLocale},
         "パスワードが違います"},
        {"the C locale", {}, {}, {.env = {{"LANG", "C"}}, .unset = noLocale}, "Wrong password"},
        {"C.UTF-8", {}, {}, {.env = {{"LANG", "C.UTF-8"}}, .unset = noLocale}, "Wrong password"},
        {"no locale at all", {}, {}, {.unset = nothingSet}, "Wrong password"},
        {"LANGUAGE under C.UTF-8",
         {},
         {},
         {.env = {{"LANG", "C.UTF-8"}, {"LANGUAGE", "ja"}},
          .unset = {"NEMORA_LANG", "LC_ALL", "LC_MESSAGES"}},
         "パスワードが違います"},
        {"LANGUAGE under the C locale",
         {},
         {},
         {.env = {{"LC_ALL", "C"}, {"LANGUAGE", "ja"}}, .unset = {"NEMORA_LANG"}},
         "Wrong password"},
        {"--lang ja under C.UTF-8",
         {"--lang", "ja"},
         {},
         {.env = {{"LANG", "C.UTF-8"}}, .unset = noLocale},
         "パスワードが違います"},
    };
    // Switches in `before` come ahead of the subcommand and those in `after` at the end, so both
    // positions of --lang are exercised.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.before;
        args.insert(args.end(), {"unlock", "--password-stdin", out + "/page.zvk"});
        args.insert(args.end(), c.after.begin(), c.after.end());
        ProcessOptions options = c.options;
        // A wrong password, so every case ends with status 6 and the message whose language is
        // checked.
        options.input = "nope\n";
        const ProcessResult result = Run(args, options);
        EXPECT_EQ(result.status, 6) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

// --page-language chooses the language of what the visitor reads, the
// default prompt's with it; the language of the messages has no say in it.
TEST_F(CliTest, PageLanguageChoosesThePagesNotTheMessages) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // The loader page's prompt, found in a JavaScript assignment written into page.html.
        const char* prompt;         // the loader's strPrompt
        const char* wrongPassword;  // decoder.htm's message
        const char* published;      // the command line's message
    };
    const Case cases[] = {
        {"the default",
         {},
         "パスワードを入力して下さい。",
         "パスワードが違います",
         "ファイルを作成しました"},
        {"English pages",
         {"--page-language", "en"},
         "Enter the password.",
         "Wrong password.",
         "ファイルを作成しました"},
        {"English messages",
         {"--lang", "en"},
         "パスワードを入力して下さい。",
         "パスワードが違います",
         "The files have been created"},
        {"Japanese pages named",
         {"--page-language", "ja", "--lang", "en"},
         "パスワードを入力して下さい。",
         "パスワードが違います",
         "The files have been created"},
        {"a prompt of the author's own",
         {"--page-language", "en", "--prompt", "Members only"},
         "Members only",
         "Wrong password.",
         "ファイルを作成しました"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = dir.Path() / c.name;
        // Lock adds --classic, because only the classic form writes decoder.htm and the strPrompt
        // line.
        const ProcessResult result = Lock(out.string(), c.args);
        ASSERT_EQ(result.status, 0) << result.err;
        // The success line follows --lang, not --page-language, which shows that the two choices
        // are independent.
        EXPECT_NE(result.out.find(c.published), std::string::npos) << result.out;
        // Published classic pages are read as code page 932; a page that fails to convert becomes
        // empty, so the searches below fail visibly instead of throwing.
        const auto text = [&](const char* file) {
            const auto bytes = ReadAll((out / file).string());
            return publish::TextCodec::FromCp932(std::string(bytes.begin(), bytes.end()))
                .value_or("");
        };
        // Matches the whole assignment, so a prompt that only contains the expected text is not
        // enough.
        EXPECT_NE(text("page.html").find(std::string("var strPrompt = \"") + c.prompt + "\";"),
                  std::string::npos);
        EXPECT_NE(text("decoder.htm").find(c.wrongPassword), std::string::npos);
    }
}

// Any folder path the shell accepts names the folder the shell means.
TEST_F(CliTest, OutputFoldersWithDotComponents) {
    // `made` already exists so one case can pass through a real folder; `x` never exists.
    const fs::path base = dir.Path() / "out";
    fs::create_directories(base / "made");
    // Each row pairs the path as typed with the folder it must mean; for example, base/x/../y/
    // means base/y although x was never made, and base/made/././c/. means base/made/c.
    const std::pair<std::string, fs::path> cases[] = {
        {(base / "." / "b").string(), base / "b"},
        {(base / ".").string(), base},
        {(base / "x" / ".." / "y").string() + "/", base / "y"},
        {(base / "made" / "." / "." / "c" / ".").string(), base / "made" / "c"},
    };
    for (const auto& [typed, folder] : cases) {
        SCOPED_TRACE(typed);
        // Lock adds --classic, so page.zvk is expected beside the loader page.
        const ProcessResult result = Lock(typed);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(fs::exists(folder / "page.zvk"));
        EXPECT_TRUE(fs::exists(folder / "page.html"));
    }
}

// A typed lifetime is cut to whole ten-thousandths of a day, as in the window.
TEST_F(CliTest, CookieDaysAreCutToWholeTicks) {
    // Typed lifetimes are cut to whole ticks of 1/10000 of a day: 0.00019 is 1.9 ticks, cut to 1
    // and written as "1.e-004"; 1.00005 is 10000.5 ticks, cut to 10000 and written as "1"; session
    // is 0 and unlimited is -1.
    const std::pair<const char*, const char*> cases[] = {
        {"0.00019", "1.e-004"}, {"+7", "7"},         {"1.00005", "1"},
        {"session", "0"},       {"unlimited", "-1"},
    };
    for (const auto& [typed, literal] : cases) {
        SCOPED_TRACE(typed);
        // Every case reuses one folder; it is locked again with the same password each time, and
        // each run rewrites the loader that is read below.
        const std::string out = (dir.Path() / "days").string();
        ASSERT_EQ(Lock(out, {"--cookie-days", typed}).status, 0);
        const auto loader = ReadAll(out + "/page.html");
        const std::string text(loader.begin(), loader.end());
        // Matches the whole declaration, so "1" cannot be confused with a longer literal.
        EXPECT_NE(text.find(std::string("var fCookieKeepDays = ") + literal + ";"),
                  std::string::npos);
    }
}

// Without --encoding each page is named by its own encoding, as a browser
// finds it, spelt for the form's decoders; a name given wins. An encoding
// the classic decoders lack refuses that page only.
TEST_F(CliTest, EachPageIsNamedByItsOwnEncodingUnlessOneIsGiven) {
    // Declares UTF-8 and holds multi-byte characters, so the encoding must come from the
    // declaration.
    const std::string utf8 = dir.Write(
        "os.html", Bytes("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>os \u2014 "
                         "Miscellaneous</title></head><body><p>\u00b6 \u00e9 \u65e5\u672c\u8a9e"
                         "</p></body></html>\n"));
    // UTF-8 bytes with no declaration, so the encoding must be found from the bytes themselves.
    const std::string undeclared = dir.Write("plain.html", Bytes("<p>caf\u00e9</p>\n"));
    // A declared windows-1252 page, which the classic form records as "iso-8859-1".
    const std::string latin = dir.Write("latin.html", Bytes("<meta charset=windows-1252>caf\xe9"));
    // An encoding the classic decoders lack but the strong form accepts.
    const std::string koi8 = dir.Write("koi8.html", Bytes("<meta charset=koi8-r>\xf0\xd2\xc9"));
    // The length of 8 is given because the literal holds NUL bytes; this page is refused when it
    // is loaded, before any encoding is chosen.
    const std::string utf16 = dir.Write("utf16.html", Bytes(std::string("\xff\xfe<\0p\0>\0", 8)));
    // The smallest key derivation the strong form accepts, to keep each strong case quick.
    const std::vector<std::string> strong = {"--strong", "--kdf-memory", "19", "--kdf-passes", "2"};
    struct Case {
        const char* name;
        std::string page;
        std::vector<std::string> args;
        int status;
        const char* recorded;  // empty: nothing written
        const char* message;
    };
    // `recorded` is the name the published page carries; the same UTF-8 page is spelt "UTF8" for
    // the classic decoders and "utf-8" for the strong form.
    const Case cases[] = {
        {"UTF-8 declared", utf8, {"--classic"}, 0, "UTF8", ""},
        {"UTF-8 declared, strong", utf8, strong, 0, "utf-8", ""},
        {"UTF-8 bytes, nothing declared", undeclared, {"--classic"}, 0, "UTF8", ""},
        {"Shift_JIS declared", pagePath, {"--classic"}, 0, "shift_jis", ""},
        {"windows-1252 declared", latin, {"--classic"}, 0, "iso-8859-1", ""},
        {"KOI8-R declared", koi8, {"--classic"}, 5, "", "koi8-r"},
        {"KOI8-R declared, strong", koi8, strong, 0, "koi8-r", ""},
        {"auto named", utf8, {"--encoding", "auto", "--classic"}, 0, "UTF8", ""},
        {"a name given wins", pagePath, {"--encoding", "utf-8", "--classic"}, 0, "UTF8", ""},
        {"a name given, strong", koi8, {"--encoding", "UTF8", "--strong"}, 0, "utf-8", ""},
        {"UTF-16 is refused when loaded", utf16, {"--classic"}, 4, "", "テキストが壊れている"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = (dir.Path() / c.name).string();
        std::vector<std::string> args = {"lock", c.page, "-o", out, "--password-stdin"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult result = Run(args, {.input = "secret\n"});
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // An empty recorded name marks a refused page: its output folder must not exist at all.
        if (c.recorded[0] == '\0') {
            EXPECT_FALSE(fs::exists(out));
            continue;
        }
        // Outputs are named after the input's stem, for example koi8.html gives koi8.zvk or
        // koi8.html.
        const std::string stem = fs::path(c.page).stem().string();
        // A strong page holds its own container, so it is read from the .html file; the classic
        // form is read from its .zvk file.
        const bool strongForm = std::count(c.args.begin(), c.args.end(), "--strong") > 0;
        const engine::UnlockedPage back = strongForm
                                              ? UnlockStrong(out + "/" + stem + ".html", "secret")
                                              : UnlockData(out + "/" + stem + ".zvk", "secret");
        ASSERT_EQ(back.status, engine::Result::Ok);
        // The recorded name, not the caller's spelling, must match: "utf-8" given on the command
        // line is stored as "UTF8" for the classic form.
        EXPECT_EQ(back.encodingName, c.recorded);
    }
    // The page that the classic decoders cannot read: the hint names the strong form.
    const ProcessResult refused =
        Run({"lock", koi8, "-o", dir.File("hint"), "--password-stdin", "--classic"},
            {.input = "secret\n"});
    EXPECT_NE(refused.err.find("--classic を付けない"), std::string::npos) << refused.err;
}

// A name the form's decoders cannot read is refused with the names they
// take, before the password is asked and before anything is written.
TEST_F(CliTest, AGivenEncodingTheFormCannotReadIsRefused) {
    // The names the classic decoders take, as the refusal lists them.
    const char* const classicNames = "shift_jis, iso-8859-1, iso-2022-jp, cseucpkdfmtjapanese";
    // The names the strong form takes, as the refusal lists them.
    const char* const strongNames = "utf-8, shift_jis, euc-jp, windows-1252";
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"an unknown name", {"--encoding", "bogus-enc", "--classic"}, classicNames},
        {"a name the classic decoders lack", {"--encoding", "koi8-r", "--classic"}, classicNames},
        {"a name beyond ASCII", {"--encoding", "日本", "--classic"}, classicNames},
        {"an unknown name, strong", {"--encoding", "bogus-enc", "--strong"}, strongNames},
        {"a name browsers do not decode, strong",
         {"--encoding", "iso-2022-kr", "--strong"},
         strongNames},
    };
    const std::string out = (dir.Path() / "out").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"lock", pagePath, "-o", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // No password can be had: asked first, it would end the run with 3.
        const ProcessResult result = Run(args, {.detach = true});
        EXPECT_EQ(result.status, 2) << result.err;
        EXPECT_NE(result.err.find("--encoding"), std::string::npos) << result.err;
        // The second argument is the name that was typed; the message must echo it, including the
        // non-ASCII one.
        EXPECT_NE(result.err.find(c.args[1]), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Refused before anything was written, not even the output folder.
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(CliTest, WarnsOfPasswordsShorterThanTwelveCharacters) {
    const std::string out = (dir.Path() / "warn").string();
    // "パスワード" is 5 characters but 15 UTF-8 bytes; the warning still appears, so characters are
    // counted, not bytes, against the limit of 12.
    const ProcessResult shortOne =
        Run({"lock", pagePath, "-o", out, "--password-stdin"}, {.input = "パスワード\n"});
    EXPECT_EQ(shortOne.status, 0);
    // A warning does not stop the run: the status above is still 0.
    EXPECT_NE(shortOne.err.find("警告"), std::string::npos);
    // Another folder: a second password into the first would be refused.
    const ProcessResult longOne = Run({"lock", pagePath, "-o", out + "-long", "--password-stdin"},
                                      {.input = "correct horse battery\n"});
    EXPECT_EQ(longOne.status, 0);
    EXPECT_EQ(longOne.err.find("警告"), std::string::npos) << longOne.err;
}

TEST_F(CliTest, SeveralPagesShareOneFolderAndAFailureSpoilsOnlyItsPage) {
    // A second page, so the run has pages on both sides of the missing one.
    const std::string second = dir.Write("second.html", HtmlPage(2000, 22));
    const std::string out = (dir.Path() / "site").string();
    // The missing page sits between the two readable ones, so the run must go on past the failure.
    const ProcessResult result =
        Run({"lock", pagePath, dir.File("missing.html"), second, "-o", out, "--classic",
             "--no-cookie", "--no-comment", "--password-stdin"},
            {.input = "pw\n"});
    // Status 4 reports the unreadable page even though the other pages were published.
    EXPECT_EQ(result.status, 4);
    // Both readable pages and the shared files are written; the missing page leaves nothing
    // behind.
    const std::vector<std::string> written = {"decoder.htm", "decoder.jar", "page.html",
                                              "page.zvk",    "second.html", "second.zvk"};
    EXPECT_EQ(Entries(out), written);
    const auto loader = ReadAll(out + "/second.html");
    const std::string text(loader.begin(), loader.end());
    // With --no-cookie the loader gets an empty cookie key.
    EXPECT_NE(text.find("var strCookieKey = \"\";"), std::string::npos);
    // The loader written with --no-comment must not contain "$0".
    EXPECT_EQ(text.find("$0"), std::string::npos);
}

// The strong lock from the command line: one page per page and one shared
// script, a password code page 932 cannot hold, one salt for the whole run,
// and unlock telling a wrong password from a damaged page.
TEST_F(CliTest, StrongLockPublishesPagesThatUnlockReadsBack) {
    // The emoji and hangul are outside code page 932; the strong form takes this password, while
    // the classic form refuses such a password with status 3.
    const std::string password = "pass word 😀 ¥ 한국어\n";
    // A larger second page, so the two containers differ in size as well as in content.
    const std::string second = dir.Write("second.html", HtmlPage(70000, 23));
    const std::string out = (dir.Path() / "strong").string();
    // The smallest derivation the format allows keeps the test quick.
    const std::vector<std::string> lock = {"lock",
                                           pagePath,
                                           second,
                                           "-o",
                                           out,
                                           "--strong",
                                           "--kdf-memory",
                                           "19",
                                           "--kdf-passes",
                                           "2",
                                           "--password-stdin"};
    // The password still ends in a newline; unlock below is fed exactly the same text.
    const ProcessResult locked = Run(lock, {.input = password});
    ASSERT_EQ(locked.status, 0) << locked.err;
    // One access file and one script and stylesheet shared by both pages; there is no data file in
    // the strong form.
    const std::vector<std::string> written = {"nemora-access.js", "nemora-strong.css",
                                              "nemora-strong.js", "page.html", "second.html"};
    EXPECT_EQ(Entries(out), written);

    // Extracts the container embedded in a published page, or an empty vector when there is none.
    const auto containerOf = [&](const std::string& name) {
        const auto bytes = ReadAll(out + "/" + name);
        return publish::StrongPage::ReadContainer(bytes).value_or(std::vector<std::uint8_t>());
    };
    const auto first = containerOf("page.html");
    const auto other = containerOf("second.html");
    // Both containers must be longer than 88 bytes, past the 64 bytes the salt and nonce slices
    // read, so slicing cannot run past the end.
    ASSERT_GT(first.size(), 88u);
    ASSERT_GT(other.size(), 88u);
    // Bytes 24 to 39 of a container, compared across pages.
    const auto salt = [](const std::vector<std::uint8_t>& c) {
        return std::vector<std::uint8_t>(c.begin() + 24, c.begin() + 40);
    };
    // Bytes 40 to 63 of a container.
    const auto nonce = [](const std::vector<std::uint8_t>& c) {
        return std::vector<std::uint8_t>(c.begin() + 40, c.begin() + 64);
    };
    // Equal salts across pages show that the run derived one key for all its pages.
    EXPECT_EQ(salt(first), salt(other)) << "one derivation for the run";
    // Distinct nonces keep two pages from being encrypted under the same key and nonce.
    EXPECT_NE(nonce(first), nonce(other)) << "a nonce of its own for each page";

    // The page itself, or its container alone; either is keyed by the
    // access file at the top of the output, so the bare one stays in it.
    const std::string bare = dir.Write("strong/bare.bin", first);
    // unlock must accept both the published page and the container alone and print the original
    // page.
    for (const std::string& file : {out + "/page.html", bare}) {
        SCOPED_TRACE(file);
        const ProcessResult back = Run({"unlock", file, "--password-stdin"}, {.input = password});
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(back.out, std::string(page.begin(), page.end()));
    }
    // A copy of the first container with one bit flipped 20 bytes from its end; with the right
    // password it must be reported as damaged (7), not as a wrong password (6).
    auto damaged = first;
    damaged[damaged.size() - 20] ^= 0x01;
    // The published page, from which the cut-short case drops the last 200 bytes.
    const std::vector<std::uint8_t> pageBytes = ReadAll(out + "/page.html");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int status;
        const char* message;
    };
    // Beside unlock's errors, these rows check refusals of the lock side: strong outputs given as
    // input, the page's own folder as output, and derivation settings below the minimum (memory 18
    // when 19 is the least accepted, passes 1 when 2 is).
    const Case cases[] = {
        {"a wrong password",
         {"unlock", bare, "--password-stdin"},
         "pass word\n",
         6,
         "パスワードが違います"},
        {"a damaged container",
         {"unlock", dir.Write("strong/damaged.bin", damaged), "--password-stdin"},
         password,
         7,
         "データファイルが壊れています"},
        {"nemora-strong.js as page",
         {"lock", out + "/nemora-strong.js", "-o", out + "-again", "--strong", "--password-stdin"},
         password,
         4,
         "書き出した nemora-strong.js"},
        {"a strong page as page",
         {"lock", out + "/page.html", "-o", out + "-again", "--strong", "--password-stdin"},
         password,
         4,
         "強力な保護で書き出したページ"},
        {"a strong page cut short",
         {"unlock",
          dir.Write("strong/cut.html",
                    std::vector<std::uint8_t>(pageBytes.begin(), pageBytes.end() - 200)),
          "--password-stdin"},
         password,
         7,
         "データファイルが壊れています"},
        {"a container away from its access file",
         {"unlock", dir.Write("away.bin", first), "--password-stdin"},
         password,
         8,
         "nemora-access.js"},
        {"nemora-strong.js as data file",
         {"unlock", out + "/nemora-strong.js", "--password-stdin"},
         password,
         7,
         "公開したページが共有する nemora-strong.js"},
        {"a strong lock into the page's own folder",
         {"lock", pagePath, "-o", dir.Path().string(), "--strong", "--password-stdin"},
         password,
         2,
         "を置き換えてしまいます"},
        {"too little memory",
         {"lock", pagePath, "-o", out, "--strong", "--kdf-memory", "18", "--password-stdin"},
         password,
         2,
         "--kdf-memory"},
        {"too few passes",
         {"lock", pagePath, "-o", out, "--strong", "--kdf-passes", "1", "--password-stdin"},
         password,
         2,
         "--kdf-passes"},
    };
    // Each row feeds its own standard input; rows that lock are refused before they read it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = Run(c.args, {.input = c.input});
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
}

// The command line writes the strong form unless --classic asks for the
// classic set; --strong names the default.
TEST_F(CliTest, WritesTheStrongFormUnlessClassicIsGiven) {
    // `written` is the whole expected folder listing; `strong` says whether page.html must hold a
    // container.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> written;
        bool strong;
    };
    const Case cases[] = {
        {"the default",
         {},
         {"nemora-access.js", "nemora-strong.css", "nemora-strong.js", "page.html"},
         true},
        {"--strong",
         {"--strong"},
         {"nemora-access.js", "nemora-strong.css", "nemora-strong.js", "page.html"},
         true},
        {"--classic",
         {"--classic"},
         {"decoder.htm", "decoder.jar", "page.html", "page.zvk"},
         false},
    };
    // Each case gets a folder named after it, so the listings do not mix.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = (dir.Path() / c.name).string();
        std::vector<std::string> args = {"lock", pagePath, "-o", out, "--password-stdin"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // No form is added here, so the first case sees the program's own default.
        const ProcessResult result = Run(args, {.input = "secret\n"});
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(Entries(out), c.written);
        // A strong page holds a container and a classic loader page holds none, so this tells the
        // forms apart independently of the listing.
        EXPECT_EQ(publish::StrongPage::ReadContainer(ReadAll(out + "/page.html")).has_value(),
                  c.strong);
    }
}

// --csp prints the policy the output needs and writes it as OUT/_headers, a
// sealed site's with the blob: URLs its loader opens; it replaces its own
// earlier file but no other, and leaves a site's own _headers alone.
TEST_F(CliTest, CspPrintsThePolicyAndWritesHeaders) {
    // The policy for single pages: scripts and styles only from the site itself, with WebAssembly
    // allowed.
    const std::string pagePolicy =
        "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; "
        "object-src 'none'; base-uri 'none'";
    // A sealed site's policy adds blob: to the sources its loader uses.
    const std::string site =
        "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' blob:; style-src 'self' blob:; "
        "img-src 'self' blob:; media-src 'self' blob:; font-src 'self' blob:; "
        "connect-src 'self' blob:; object-src 'none'; base-uri 'none'";
    // A _headers file this program did not write, which must survive every case.
    const std::string other = "/*\n  X-Frame-Options: DENY\n";
    const std::vector<std::uint8_t> otherBytes(other.begin(), other.end());
    // A site with pages only, whose output may receive a _headers file.
    const std::string siteFolder = dir.File("csp-source");
    // A site that already has its own _headers, which must be refused rather than overwritten.
    const std::string siteWithHeaders = dir.File("csp-source-headers");
    // An output folder that already holds the unrelated _headers.
    const std::string own = dir.File("own");
    for (const std::string& folder : {siteFolder, siteWithHeaders, own}) {
        fs::create_directories(folder);
    }
    dir.Write("csp-source/index.html", HtmlPage(2000, 7));
    dir.Write("csp-source-headers/index.html", HtmlPage(2000, 7));
    dir.Write("csp-source-headers/_headers", otherBytes);
    const std::string ownHeaders = dir.Write("own/_headers", otherBytes);
    struct Case {
        const char* name;
        std::vector<std::string> args;  // after "lock"
        std::string out;
        int status;
        std::string policy;   // printed and written; empty: none written
        const char* message;  // on standard error
    };
    // The rows run in order: the second reuses the first's output and must replace the file the
    // first wrote, and the fifth relies on that page-run file being present; a refused row's
    // policy is still printed.
    const Case cases[] = {
        {"a page", {pagePath}, dir.File("csp-page"), 0, pagePolicy, ""},
        {"again into its own _headers", {pagePath}, dir.File("csp-page"), 0, pagePolicy, ""},
        {"a sealed site", {"-r", siteFolder}, dir.File("csp-site"), 0, site, ""},
        {"an output with its own _headers", {pagePath}, own, 2, pagePolicy, "_headers"},
        {"a page's _headers into a site's output",
         {"-r", siteFolder},
         dir.File("csp-page"),
         2,
         site,
         "_headers"},
        {"a site with its own _headers",
         {"-r", siteWithHeaders},
         dir.File("csp-own-site"),
         2,
         site,
         "csp-source-headers/_headers"},
        {"the classic form", {pagePath, "--classic"}, dir.File("csp-classic"), 2, "", "--csp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {
            "lock", "-o",           c.out, "--csp",           "--kdf-memory",
            "19",   "--kdf-passes", "2",   "--password-stdin"};
        // The classic row drops the derivation options, because those options together with
        // --classic would be refused for another reason.
        if (std::string(c.name) == "the classic form") {
            args = {"lock", "-o", c.out, "--csp", "--password-stdin"};
        }
        // Inserts the case's page or "-r site" directly after "lock".
        args.insert(args.begin() + 1, c.args.begin(), c.args.end());
        const ProcessResult result = Run(args, {.input = "secret\n"});
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // A non-empty policy must be printed as a header line on standard output, even for refused
        // runs.
        if (!c.policy.empty()) {
            EXPECT_NE(result.out.find("Content-Security-Policy: " + c.policy + "\n"),
                      std::string::npos)
                << result.out;
        }
        const std::string headers = c.out + "/_headers";
        if (c.status == 0) {
            const auto written = ReadAll(headers);
            EXPECT_EQ(std::string(written.begin(), written.end()),
                      "/*\n  Content-Security-Policy: " + c.policy + "\n");
        }
    }
    // Refused before anything was written: the other file stays as it was.
    const auto kept = ReadAll(ownHeaders);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), other);
    // That refusal came before any page was written.
    EXPECT_FALSE(fs::exists(own + "/page.html"));
    // The site with its own _headers was refused before its output folder was made.
    EXPECT_FALSE(fs::exists(dir.File("csp-own-site")));
    // After the site run was refused, the page run's _headers still holds the page policy, not the
    // site's.
    const auto pageHeaders = ReadAll(dir.File("csp-page") + "/_headers");
    EXPECT_EQ(std::string(pageHeaders.begin(), pageHeaders.end()),
              "/*\n  Content-Security-Policy: " + pagePolicy + "\n");
}

// --classic writes what the window's save writes for the same choices, byte
// for byte, under the remember options' names and their former ones alike.
TEST_F(CliTest, ClassicSetIsTheSavesByteForByte) {
    using publish::CookieKeepTicks;
    using Choices = std::function<void(publish::PublicationOptions&)>;
    // The choices that --remember-name Members, --remember-days unlimited and --confirm must set,
    // under either spelling of the options.
    const Choices members = [](publish::PublicationOptions& o) {
        o.cookieKey = "Members";
        o.cookieKeepTicks = CookieKeepTicks::kUnlimited;
        o.confirm = true;
    };
    // Turning remembering off, which both --no-remember and --no-cookie must do.
    const Choices forgetting = [](publish::PublicationOptions& o) { o.cookieOn = false; };
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Choices choices;
    };
    // Each row pairs command-line switches with the options that the in-process save is given.
    const Case cases[] = {
        {"the defaults", {}, [](publish::PublicationOptions&) {}},
        {"no-remember", {"--no-remember"}, forgetting},
        {"no-cookie", {"--no-cookie"}, forgetting},
        {"remember options",
         {"--remember-name", "Members", "--remember-days", "unlimited", "--confirm"},
         members},
        {"their former names",
         {"--cookie-key", "Members", "--cookie-days", "unlimited", "--confirm"},
         members},
        {"English pages without comments",
         {"--remember-days", "2.5", "--no-comment", "--page-language", "en"},
         [](publish::PublicationOptions& o) {
             // 2.5 days goes through the same conversion to ticks as the command line, so the two
             // outputs agree.
             o.cookieKeepTicks = CookieKeepTicks::FromDays(2.5);
             o.comment = false;
             o.pageLanguage = res::Language::English;
             // An English page gets the English default prompt; the switch changes both together.
             o.prompt = res::StringTable::Get(engine::TextId::PromptText, o.pageLanguage);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Separate trees for the command line's output and for the save's, one subfolder per case.
        const fs::path locked = dir.Path() / "locked" / c.name;
        std::vector<std::string> args = {"lock",          pagePath,           "-o",
                                         locked.string(), "--password-stdin", "--classic"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult result = Run(args, {.input = "secret\n"});
        ASSERT_EQ(result.status, 0) << result.err;

        // Starts from the default options, like the window, with the Japanese default prompt that
        // the child uses when no page language is given.
        publish::PublicationOptions options;
        options.password = engine::SecretString("secret");
        options.prompt = res::StringTable::Get(engine::TextId::PromptText, res::Language::Japanese);
        // Applies only what the case changes on top of those defaults.
        c.choices(options);
        engine::LockedDocument document(engine::posix::DurableFileLayer::Instance());
        // The test page is Shift_JIS, the encoding the command line finds in it, so the save is
        // told the same name.
        document.SetCharCodeName(publish::Publication::CharCodeName("shift_jis"));
        // Load and Compress must both succeed before publishing; each is checked so that a failure
        // shows at its own step.
        ASSERT_EQ(document.Load(nullptr, pagePath), engine::Result::Ok);
        ASSERT_EQ(document.Compress(nullptr), engine::Result::Ok);
        const fs::path saved = dir.Path() / "saved" / c.name;
        // The save must report Published, which is not the same outcome as Ok.
        ASSERT_EQ(test::PublishInto({document, pagePath}, options, saved.string(), nullptr).result,
                  engine::Result::Published);

        // The same files first; the contents are compared after this.
        ASSERT_EQ(Entries(locked), Entries(saved));
        for (const std::string& file : Entries(saved)) {
            SCOPED_TRACE(file);
            // The decoder-window name is new at every save, so it is blanked on both sides before
            // comparing.
            EXPECT_EQ(WithoutWindowName(ReadAll((locked / file).string())),
                      WithoutWindowName(ReadAll((saved / file).string())));
        }
    }
}

// The strong page remembers the key as the remember options say, under
// their names and their former ones alike, and offers the lock button when
// asked; --title names its tab.
TEST_F(CliTest, StrongPageRemembersAsTheOptionsSay) {
    using Remember = publish::StrongPage::Remember;
    // The remembering the options set for "Members"; its -1 goes with unlimited days, as the
    // classic loader writes -1 for unlimited.
    const Remember members{"Members", -1, true};
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::optional<Remember> remember;
        bool lockButton = false;
        // The default tab title of a strong page.
        std::string title = "パスワードで保護されたページ";
    };
    // std::nullopt means the page must not remember at all; the title row expects its "<" and ">"
    // written as character references.
    const Case cases[] = {
        {"the defaults", {}, Remember{"Key", 7, false}},
        {"remember options",
         {"--remember-name", "Members", "--remember-days", "unlimited", "--confirm"},
         members},
        {"their former names",
         {"--cookie-key", "Members", "--cookie-days", "unlimited", "--confirm"},
         members},
        {"no-remember", {"--no-remember"}, std::nullopt},
        {"no-cookie", {"--no-cookie"}, std::nullopt},
        {"lock button", {"--lock-button", "--no-remember"}, std::nullopt, true},
        {"title",
         {"--title", "会員 <2026>"},
         Remember{"Key", 7, false},
         false,
         "会員 &#60;2026&#62;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = (dir.Path() / c.name).string();
        // No form is named, so the strong default is used, with the quickest derivation.
        std::vector<std::string> args = {
            "lock", pagePath,          "-o", out, "--kdf-memory", "19", "--kdf-passes",
            "2",    "--password-stdin"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult result = Run(args, {.input = "secret\n"});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::vector<std::uint8_t> written = ReadAll(out + "/page.html");
        // The options element must equal the JSON StrongPage builds for the same choices, with the
        // access file's relative path.
        EXPECT_EQ(OptionsElement(written),
                  publish::StrongPage::OptionsJson(c.remember, std::nullopt, c.lockButton,
                                                   "./nemora-access.js"));
        // The title must appear exactly, escaped, inside the title element.
        EXPECT_NE(
            std::string(written.begin(), written.end()).find("<title>" + c.title + "</title>"),
            std::string::npos);
    }
}

// What cannot be meant is refused before anything is written: the strong
// form's options with --classic, one option under both its names, and a
// classic password that Shift_JIS cannot hold (with the way out).
TEST_F(CliTest, RefusesChoicesThatCannotGoTogether) {
    // A one-page site, for the rows that pass -r.
    fs::create_directories(dir.Path() / "site");
    dir.Write("site/index.html", page);
    const std::string site = dir.File("site");
    // Holds an emoji, which Shift_JIS cannot hold, so a classic lock must refuse it.
    const std::string unmappable = "pass word 😀 phrase\n";
    // The refusal text with the way out, built from the string table so that it follows any change
    // of wording.
    const std::string hint = JapaneseText(42202, JapaneseText(2051));
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string message;
    };
    // Each strong-only option, given together with --classic, is refused with status 2 and the
    // same message naming the option, whatever the order on the line.
    const Case cases[] = {
        {"--kdf-memory with --classic",
         {"lock", pagePath, "--classic", "--kdf-memory", "64"},
         "secret\n",
         2,
         JapaneseText(42201, "--kdf-memory")},
        {"--kdf-passes with --classic",
         {"lock", "-r", site, "--kdf-passes", "3", "--classic"},
         "secret\n",
         2,
         JapaneseText(42201, "--kdf-passes")},
        {"--strong with --classic",
         {"lock", pagePath, "--strong", "--classic"},
         "secret\n",
         2,
         JapaneseText(42201, "--strong")},
        {"--title with --classic",
         {"lock", pagePath, "--classic", "--title", "Members"},
         "secret\n",
         2,
         JapaneseText(42201, "--title")},
        {"--lock-button with --classic",
         {"lock", "-r", site, "--lock-button", "--classic"},
         "secret\n",
         2,
         JapaneseText(42201, "--lock-button")},
        {"a name and its former name",
         {"lock", pagePath, "--remember-days", "2", "--cookie-days", "3"},
         "secret\n",
         2,
         "--remember-days --cookie-days"},
        {"a classic password Shift_JIS cannot hold",
         {"lock", pagePath, "--classic"},
         unmappable,
         3,
         hint},
        {"the same for a site", {"lock", "-r", site, "--classic", "-q"}, unmappable, 3, hint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = (dir.Path() / "out" / c.name).string();
        std::vector<std::string> args = c.args;
        // Output and password source are appended to every row, so a row is refused for its own
        // cause alone.
        args.insert(args.end(), {"-o", out, "--password-stdin"});
        const ProcessResult result = Run(args, {.input = c.input});
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // A refused run leaves no output folder at all.
        EXPECT_FALSE(fs::exists(out));
    }
}

// The classic form's notice comes once per run however many pages it
// writes; --quiet silences it and the short-password warning.
TEST_F(CliTest, ClassicNoticeOncePerRunUnlessQuiet) {
    // A second page, so that a single notice after two pages can be told from one notice per page.
    const std::string second = dir.Write("second.html", HtmlPage(2000, 22));
    fs::create_directories(dir.Path() / "site" / "docs");
    dir.Write("site/index.html", page);
    // A nested page, so the site writes pages in more than one folder.
    dir.Write("site/docs/index.html", HtmlPage(2000, 23));
    const std::string site = dir.File("site");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::size_t notices;
        std::size_t warnings;
    };
    // The strong form has no classic notice, but its password "pw" is 2 characters, so it still
    // gets one warning.
    const Case cases[] = {
        {"two classic pages", {"lock", pagePath, second, "--classic"}, 1, 1},
        {"a classic site", {"lock", "-r", site, "--classic"}, 1, 1},
        {"--quiet", {"lock", pagePath, second, "--classic", "--quiet"}, 0, 0},
        {"-q on a site", {"lock", "-r", site, "-q", "--classic"}, 0, 0},
        {"the strong form",
         {"lock", pagePath, second, "--kdf-memory", "19", "--kdf-passes", "2"},
         0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        // Each case has its own output folder, named after it.
        args.insert(args.end(), {"-o", (dir.Path() / c.name).string(), "--password-stdin"});
        const ProcessResult result = Run(args, {.input = "pw\n"});
        ASSERT_EQ(result.status, 0) << result.err;
        // Counts whole texts, so a notice repeated per page would show as 2.
        EXPECT_EQ(Occurrences(result.err, JapaneseText(kClassicNotice)), c.notices) << result.err;
        EXPECT_EQ(Occurrences(result.err, JapaneseText(kShortPasswordWarning)), c.warnings)
            << result.err;
    }
}

// A small site as authors have them: nested folders, two pages of one name,
// an image, a page that cannot be locked, links that lead nowhere, outside
// or round in a loop, and a hidden folder.
class SiteTest : public CliTest {
protected:
    // Builds the site afresh for each test, on top of the fixture's page.html, which lies outside
    // the site.
    void SetUp() override {
        CliTest::SetUp();
        site = dir.Path() / "site";
        fs::create_directories(site / "docs" / "v1.2");
        fs::create_directories(site / ".git");
        Put("index.html", HtmlPage(4000, 41));
        Put("docs/index.html", HtmlPage(9000, 42));
        // Upper-case extension: the page must still be found and its output keep that extension.
        Put("docs/v1.2/Guide.HTM", HtmlPage(2000, 43));
        // Not a page: copied as it is.
        Put("docs/logo.png", RandomBytes(3000, 44));
        // The NUL byte makes this page unreadable as text, so runs that keep it end with status 4.
        Put("broken.html", Bytes(std::string("a\0b", 3)));
        // Inside a hidden folder: skipped unless --include-hidden is given.
        Put(".git/config.html", Bytes("hidden"));
        // Points at nothing: skipped and reported.
        fs::create_symlink("missing.html", site / "dangling.html");
        // Points back at the site's top, a loop the walk must notice rather than follow.
        fs::create_symlink("..", site / "docs" / "up");
        // Points outside the site: what it reaches is published unless --no-outside-links is
        // given.
        fs::create_symlink(dir.File("page.html"), site / "outside.html");
    }

    void Put(const std::string& relative, const std::vector<std::uint8_t>& bytes) {
        dir.Write("site/" + relative, bytes);
    }

    // The site counterpart of Lock, with the same form rule: --classic is added unless the extra
    // arguments name --strong.
    ProcessResult LockSite(const std::string& out, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"lock", "-r", site.string(),
                                         "-o",   out,  "--password-stdin"};
        args.insert(args.end(), extra.begin(), extra.end());
        for (const std::string& form : FormOf(extra)) args.push_back(form);
        return Run(args, {.input = "secret\n"});
    }

    // Every file under `top`, as relative paths.
    static std::vector<std::string> Tree(const fs::path& top) {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(top)) {
            if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), top).string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    fs::path site;
};

TEST_F(SiteTest, MirrorsTheTreeAndReportsWhatItSkips) {
    const std::string out = (dir.Path() / "out").string();
    const ProcessResult result = LockSite(out);
    // Status 4 comes from broken.html alone; everything else is published.
    EXPECT_EQ(result.status, 4) << "a page could not be read: " << result.err;
    // The dangling link, the loop and the hidden folder leave nothing in the mirror; the outside
    // link becomes an ordinary page.
    const std::vector<std::string> expected = {
        "decoder.htm",   "decoder.jar",         "docs/index.html",     "docs/index.zvk",
        "docs/logo.png", "docs/v1.2/Guide.HTM", "docs/v1.2/Guide.zvk", "index.html",
        "index.zvk",     "outside.html",        "outside.zvk"};
    EXPECT_EQ(Tree(out), expected);
    // The image is copied byte for byte.
    EXPECT_EQ(ReadAll(out + "/docs/logo.png"), ReadAll((site / "docs/logo.png").string()));
    for (const std::string stem : {"index", "docs/index", "docs/v1.2/Guide", "outside"}) {
        SCOPED_TRACE(stem);
        const ProcessResult back =
            Run({"unlock", out + "/" + stem + ".zvk", "--password-stdin"}, {.input = "secret\n"});
        ASSERT_EQ(back.status, 0) << back.err;
        const auto original =
            ReadAll((site / stem).string() + (stem.ends_with("Guide") ? ".HTM" : ".html"));
        EXPECT_EQ(back.out, std::string(original.begin(), original.end()));
    }
    // Each skip and failure has its own line on standard error, starting with its path inside the
    // site.
    for (const char* line : {"broken.html: 読込みに失敗しました", "dangling.html: リンク先がない",
                             "docs/up: リンクが循環"}) {
        EXPECT_NE(result.err.find(line), std::string::npos) << line << "\n" << result.err;
    }
    // What the link outside the site reaches is published, and listed with
    // its own path.
    const std::string outside = "outside.html: サイトの外から取り込みました: " +
                                fs::canonical(dir.File("page.html")).string() + "\n";
    EXPECT_NE(result.out.find(outside), std::string::npos) << result.out;
    // Counts for this site: 5 pages (index, docs/index, Guide, outside, broken), 4 published; 1
    // other file (the image); 1 from outside; 2 skipped (the dangling link and the loop; the
    // hidden folder is not counted); 1 failure (broken.html).
    EXPECT_NE(
        result.out.find("ページ 5 件中 4 件を公開、ほかのファイル 1 件をコピー、サイトの外から 1 "
                        "件、飛ばしたもの 2 件、失敗 1 件"),
        std::string::npos)
        << result.out;

    // Hidden files on request; a repeated run replaces the files whole.
    ASSERT_EQ(LockSite(out, {"--include-hidden"}).status, 4);
    EXPECT_TRUE(fs::exists(out + "/.git/config.html"));
    EXPECT_TRUE(fs::exists(out + "/.git/config.zvk"));

    // Outside links kept out on request: skipped and listed, as the others.
    const std::string kept = (dir.Path() / "kept").string();
    // A fresh folder, so the outside page cannot be left over from the earlier runs.
    const ProcessResult without = LockSite(kept, {"--no-outside-links"});
    EXPECT_EQ(without.status, 4) << without.err;
    EXPECT_FALSE(fs::exists(kept + "/outside.html"));
    EXPECT_NE(without.err.find("outside.html: サイトの外を指すリンクなので飛ばしました"),
              std::string::npos)
        << without.err;
    // Now 4 pages and 3 published, with the outside link counted among 3 skipped.
    EXPECT_NE(
        without.out.find("ページ 4 件中 3 件を公開、ほかのファイル 1 件をコピー、サイトの外から 0 "
                         "件、飛ばしたもの 3 件、失敗 1 件"),
        std::string::npos)
        << without.out;
}

// Every kind of failure gives a non-zero status and a line that names the
// file or folder; an output that cannot be written at all gives one line
// and ends the run.
TEST_F(SiteTest, FailuresGiveAStatusAndALineEach) {
    // Without the broken page, the only failure left is the one each case prepares.
    fs::remove(site / "broken.html");
    struct Case {
        const char* name;
        std::function<std::string()> prepare;  // the output folder, made ready
        int status;
        std::string line;  // on standard error, whole
        bool stops;        // the only line besides the password warning
    };
    const std::string inTheWay = "フォルダを作る場所にファイルがあります";
    // Each case blocks one place where the output must go with a file or folder in the way.
    const Case cases[] = {
        {"a file where the output folder must go",
         [&] {
             dir.Write("afile", Bytes("a file"));
             return dir.File("afile/out");
         },
         5,
         dir.File("afile/out") + ": 出力を書き込めません (" + inTheWay + ")。公開を中止しました。",
         true},
        {"a file where a folder of the mirror must go",
         [&] {
             fs::create_directories(dir.Path() / "mirror");
             dir.Write("mirror/docs", Bytes("a file"));
             return dir.File("mirror");
         },
         5, "docs: 出力にフォルダを作成できません (" + inTheWay + ")", false},
        {"a copy that cannot be written",
         [&] {
             fs::create_directories(dir.Path() / "copy/docs/logo.png");
             return dir.File("copy");
         },
         5, "docs/logo.png: 保存ファイルを開けません", false},
        {"a page that cannot be written",
         [&] {
             fs::create_directories(dir.Path() / "page/index.html");
             return dir.File("page");
         },
         5, "index.html: 保存ファイルを開けません", false},
        {"shared files that cannot be written",
         [&] {
             fs::create_directories(dir.Path() / "shared/decoder.htm");
             return dir.File("shared");
         },
         5, dir.File("shared") + "/: 保存ファイルを開けません", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // prepare builds the obstacle and returns the output folder to use.
        const ProcessResult result = LockSite(c.prepare());
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.line + "\n"), std::string::npos) << result.err;
        // No error line may start with an empty name.
        EXPECT_EQ(result.err.find("\n: "), std::string::npos) << "a line with no name";
        // Each case ends with exactly one failure in the summary.
        EXPECT_NE(result.out.find("失敗 1 件"), std::string::npos) << result.out;
        if (c.stops) {
            // The classic form's notice, the short-password warning, the one line.
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 3) << result.err;
        }
    }
}

// A folder of the site that cannot be listed is a failure, not a skip: what
// it holds is missing from the mirror. Root lists every folder.
TEST_F(SiteTest, AFolderThatCannotBeReadFailsTheRun) {
    // Root lists the folder anyway, so the failure could not happen.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
    fs::remove(site / "broken.html");
    fs::create_directories(site / "docs" / "private");
    Put("docs/private/page.html", HtmlPage(1000, 45));
    // No permissions at all, so the folder cannot be listed.
    fs::permissions(site / "docs" / "private", fs::perms::none);
    const ProcessResult result = LockSite((dir.Path() / "out").string());
    // Permissions are restored right after the run, so the folder can be read and removed again.
    fs::permissions(site / "docs" / "private", fs::perms::owner_all);
    EXPECT_EQ(result.status, 4) << result.err;
    EXPECT_NE(result.err.find("docs/private: 読み込めないため公開していません\n"),
              std::string::npos)
        << result.err;
    // The hidden-away page is not counted: the four readable pages are all published.
    EXPECT_NE(result.out.find("ページ 4 件中 4 件を公開"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("失敗 1 件"), std::string::npos) << result.out;
}

// A read-only output folder: one line that names it and its cause, not one
// for each file.
TEST_F(SiteTest, AReadOnlyOutputFolderGivesOneLine) {
    // The output folder exists beforehand and is then made unwritable.
    const fs::path out = dir.Path() / "readonly";
    fs::create_directories(out);
    const UnwritableFolder unwritable(out);
    // Where no unwritable folder can be made, the test is skipped.
    if (!unwritable.Made()) GTEST_SKIP() << "no way to make a folder unwritable here";
    const ProcessResult result = LockSite(out.string());
    EXPECT_EQ(result.status, 5);
    const std::string line =
        out.string() +
        ": 出力を書き込めません (書き込みの権限がありません)。公開を中止しました。\n";
    // After the classic form's notice and the short-password warning, the one line.
    const std::string warning = "nemora-cli: 警告: パスワードが12文字未満です";
    // The warning comes right before the stopping line, so everything after the warning's end must
    // be exactly that one line.
    const std::size_t warned = result.err.find(warning);
    ASSERT_NE(warned, std::string::npos) << result.err;
    // Everything after the newline that ends the warning must equal the line, so nothing follows
    // it.
    EXPECT_EQ(result.err.substr(result.err.find('\n', warned) + 1), line);
}

// SIGINT and SIGTERM end a run between files (no temporary file is left),
// each with the shell's status for it.
TEST_F(SiteTest, SignalsEndTheRunWithTheShellsStatus) {
    // Long enough on one worker (some tenths of a second) for the signal to
    // come while it runs.
    for (int i = 0; i < 300; ++i) {
        // 300 pages spread over ten folders, so the run is still busy when the signal comes.
        fs::create_directories(site / "many" / std::to_string(i % 10));
        Put("many/" + std::to_string(i % 10) + "/" + std::to_string(i) + ".html",
            HtmlPage(20000, 100 + i));
    }
    // Exit statuses follow the shell's 128 plus the signal number: SIGINT (2) gives 130 and
    // SIGTERM (15) gives 143.
    for (const auto& [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        SCOPED_TRACE(signal);
        const std::string out = (dir.Path() / ("out" + std::to_string(signal))).string();
        const ProcessResult result =
            Run({"lock", "-r", site.string(), "-o", out, "--password-stdin", "-j", "1"},
                {.input = "secret\n", .signal = signal, .signalWhen = out});
        EXPECT_EQ(result.status, status) << result.err;
        // No half-written ".tmp" file may remain in the output.
        for (const auto& entry : fs::recursive_directory_iterator(out)) {
            EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path();
        }
    }
}

TEST_F(SiteTest, DataFilesAreTheSameWhateverTheNumberOfWorkers) {
    fs::remove(site / "broken.html");
    const std::string one = (dir.Path() / "one").string();
    const std::string four = (dir.Path() / "four").string();
    // The same site with one worker, then with four and --link, must give the same tree.
    ASSERT_EQ(LockSite(one, {"-j", "1"}).status, 0);
    ASSERT_EQ(LockSite(four, {"-j", "4", "--link"}).status, 0);
    EXPECT_EQ(Tree(one), Tree(four));
    for (const std::string& file : Tree(one)) {
        // Only data files and the copied image are compared byte for byte.
        if (!file.ends_with(".zvk") && !file.ends_with(".png")) continue;
        SCOPED_TRACE(file);
        EXPECT_EQ(ReadAll(one + "/" + file), ReadAll(four + "/" + file));
    }
    // With --link the copy is a hard link to the source image, so that file has two names.
    struct stat linked {};
    ASSERT_EQ(::stat((four + "/docs/logo.png").c_str(), &linked), 0);
    EXPECT_EQ(linked.st_nlink, 2u) << "--link makes a hard link";
}

// Every page and the site's shared page (the classic one at its top) come
// in the page language, in either form.
TEST_F(SiteTest, TheWholeSiteComesInThePageLanguage) {
    fs::remove(site / "broken.html");
    const char* pages[] = {"index.html", "docs/index.html", "docs/v1.2/Guide.HTM"};
    const std::string plain = (dir.Path() / "plain").string();
    // English pages in the classic form, where decoder.htm carries the wrong-password text.
    ASSERT_EQ(LockSite(plain, {"--page-language", "en"}).status, 0);
    const auto decoder = ReadAll(plain + "/decoder.htm");
    EXPECT_NE(std::string(decoder.begin(), decoder.end()).find("\"Wrong password.\""),
              std::string::npos);
    const std::string strong = (dir.Path() / "strong").string();
    // The same site in the strong form, where each page carries its own label and lang attribute.
    ASSERT_EQ(LockSite(strong, {"--page-language", "en", "--strong", "--kdf-memory", "19",
                                "--kdf-passes", "2"})
                  .status,
              0);
    for (const char* name : pages) {
        SCOPED_TRACE(name);
        const auto loader = ReadAll(plain + "/" + name);
        // Each classic loader's prompt must be English, in every folder.
        EXPECT_NE(std::string(loader.begin(), loader.end())
                      .find("var strPrompt = \"Enter the password.\";"),
                  std::string::npos);
        const auto bytes = ReadAll(strong + "/" + name);
        const std::string text(bytes.begin(), bytes.end());
        // Each strong page must declare English as its language.
        EXPECT_NE(text.find("<html lang=\"en\">"), std::string::npos);
        EXPECT_NE(text.find(">Enter the password.</label>"), std::string::npos);
    }
}

// lock -r names each page by its own encoding too, or all by the one given.
TEST_F(CliTest, EachPageOfASiteIsNamedByItsOwnEncoding) {
    fs::create_directories(dir.Path() / "site" / "docs");
    // Declared UTF-8, which the classic form records as "UTF8".
    dir.Write("site/a.html", Bytes("<meta charset=\"UTF-8\"><p>\u00e9</p>"));
    dir.Write("site/docs/b.html", HtmlPage(2000, 31));
    // KOI8-R, which the classic decoders cannot read unless one encoding is given for the whole
    // site.
    dir.Write("site/c.html", Bytes("<meta charset=koi8-r>\xf0\xd2\xc9"));
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        // Each data file with the encoding name it must record.
        std::vector<std::pair<std::string, std::string>> recorded;  // data file, name
    } cases[] = {
        {"each its own", {}, 5, {{"a.zvk", "UTF8"}, {"docs/b.zvk", "shift_jis"}}},
        {"one given",
         {"--encoding", "utf-8"},
         0,
         {{"a.zvk", "UTF8"}, {"docs/b.zvk", "UTF8"}, {"c.zvk", "UTF8"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = (dir.Path() / c.name).string();
        std::vector<std::string> args = {
            "lock", "-r", dir.File("site"), "-o", out, "--password-stdin", "--classic"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The run goes on after the refused page, so the other pages are still checked.
        const ProcessResult result = Run(args, {.input = "secret\n"});
        EXPECT_EQ(result.status, c.status) << result.err;
        for (const auto& [file, name] : c.recorded) {
            SCOPED_TRACE(file);
            EXPECT_EQ(UnlockData(out + "/" + file, "secret").encodingName, name);
        }
        // In the second case, with one encoding given for all, there is no refusal to check.
        if (c.status == 0) continue;
        // The refused page is named with the encoding it declared, and its data file is absent.
        EXPECT_NE(result.err.find("c.html: "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("koi8-r"), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(out + "/c.zvk"));
    }
}

// A site is published in the strong form unless --classic is given: one
// script per folder beside its pages, no data file and no decoder.
TEST_F(SiteTest, PublishesTheStrongFormUnlessClassic) {
    fs::remove(site / "broken.html");
    const std::string out = (dir.Path() / "out").string();
    // No form is named and no --classic is added, so the site gets the default form.
    const ProcessResult result = Run({"lock", "-r", site.string(), "-o", out, "--kdf-memory", "19",
                                      "--kdf-passes", "2", "--password-stdin"},
                                     {.input = "secret\n"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Each folder that holds pages gets its own script and stylesheet.
    for (const char* folder : {"", "docs/", "docs/v1.2/"}) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(fs::exists(out + "/" + folder + "nemora-strong.js"));
        EXPECT_TRUE(fs::exists(out + "/" + folder + "nemora-strong.css"));
    }
    for (const char* name : {"index.html", "docs/index.html", "docs/v1.2/Guide.HTM"}) {
        SCOPED_TRACE(name);
        // Every page carries a container.
        EXPECT_TRUE(publish::StrongPage::ReadContainer(ReadAll(out + "/" + name)).has_value());
    }
    // No classic file may appear anywhere in the tree.
    for (const std::string& file : Tree(out)) {
        EXPECT_FALSE(file.ends_with(".zvk") || file.ends_with("decoder.htm") ||
                     file.ends_with("decoder.jar"))
            << file;
    }
}

// The summary says what became of the files that are no pages: sealed (the
// strong form, --public ones copied), or copied in clear (the classic form);
// a site's own nemora-sealed is refused with a line of its own.
TEST_F(SiteTest, TheSummarySaysWhatBecameOfTheOtherFiles) {
    fs::remove(site / "broken.html");
    const std::vector<std::string> strong = {"--strong", "--kdf-memory", "19", "--kdf-passes", "2"};
    // The line the classic form prints for its one copied image.
    const std::string classicLine =
        "nemora-cli: 従来形式: ページ以外のファイル 1 件は暗号化せずにコピーしました";
    // The start of the strong form's summary of sealed files.
    const std::string sealedLine = "nemora-cli: 封印したファイル ";
    // `folder`, when set, is made at the site's top before the run.
    const struct {
        const char* name;
        std::vector<std::string> extra;
        const char* folder;  // made at the site's top first, or null
        int status;
        std::string out;  // a line that starts so
        std::string err;  // a line on standard error
    } cases[] = {
        {"classic", {}, nullptr, 0, classicLine, ""},
        {"strong, an image public",
         {"--public", "docs/*.png"},
         nullptr,
         0,
         sealedLine +
             "4 件 (ページは元のバイトも封印)、--public で暗号化せずにコピーしたファイル 1 件\n",
         ""},
        {"strong, nothing public",
         {},
         nullptr,
         0,
         sealedLine +
             "5 件 (ページは元のバイトも封印)、--public で暗号化せずにコピーしたファイル 0 件\n",
         ""},
        {"the site's own nemora-sealed",
         {},
         "nemora-sealed",
         5,
         sealedLine + "5 件",
         "nemora-sealed: 封印したファイルの置き場所 (出力の nemora-sealed) "
         "と同じ名前なので公開していません"},
        {"--public with --classic",
         {"--public", "*.png"},
         nullptr,
         2,
         "",
         "--public は強力な形式 (既定の形式) のオプションなので、--classic "
         "と一緒には指定できません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before every case, so the folder exists only in the case that makes it.
        fs::remove_all(site / "nemora-sealed");
        if (c.folder != nullptr) fs::create_directories(site / c.folder);
        std::vector<std::string> extra = c.extra;
        // Counts as classic for the named classic case and for the row refused with status 2,
        // which gets --classic from the fixture.
        const bool classic = c.name == std::string("classic") || c.status == 2;
        // Without --strong the fixture adds --classic.
        if (!classic) extra.insert(extra.end(), strong.begin(), strong.end());
        const ProcessResult result =
            LockSite((dir.Path() / ("out-" + std::to_string(&c - cases))).string(), extra);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.out.find(c.out), std::string::npos) << result.out;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        // Only the classic case may print the classic line.
        const bool saysClassic = result.out.find(classicLine) != std::string::npos;
        EXPECT_EQ(saysClassic, c.name == std::string("classic")) << result.out;
    }
}

// unlock reads a sealed site's file back where it lies: the key from the
// password and a page beside it, the path from the manifest. Each script of
// the output gives back its source; one moved away, one of another run and
// a wrong password fail, each with its own status.
TEST_F(SiteTest, UnlockReadsASealedFileBack) {
    fs::remove(site / "broken.html");
    const std::vector<std::string> strong = {"--strong", "--kdf-memory", "19", "--kdf-passes", "2"};
    const std::string out = (dir.Path() / "out").string();
    const std::string other = (dir.Path() / "other").string();
    // Two outputs of the same site and password; their scripts are used against each other below.
    ASSERT_EQ(LockSite(out, strong).status, 0);
    ASSERT_EQ(LockSite(other, strong).status, 0);
    // Unlocks one script with the given password.
    const auto unlock = [&](const std::string& script, const char* password) {
        return Run({"unlock", script, "--password-stdin"}, {.input = std::string(password) + "\n"});
    };
    // unlock names the site file it opened on standard error, directly after this marker.
    const std::string opened = ": サイトのファイル ";
    std::vector<std::string> paths;
    for (const std::string& file : Tree(out + "/nemora-sealed")) {
        SCOPED_TRACE(file);
        const ProcessResult result = unlock(out + "/nemora-sealed/" + file, "secret");
        ASSERT_EQ(result.status, 0) << result.err;
        const std::size_t at = result.err.find(opened);
        ASSERT_NE(at, std::string::npos) << result.err;
        const std::size_t from = at + opened.size();
        // The path runs from the marker to the next space.
        const std::string path = result.err.substr(from, result.err.find(' ', from) - from);
        paths.push_back(path);
        if (file.starts_with("manifest-")) {
            // The manifest decrypts to JSON listing the site's files.
            EXPECT_TRUE(result.out.starts_with(R"({"version":1,"files":{"docs/index.html":)"))
                << result.out;
            continue;
        }
        const auto source = ReadAll((site / path).string());
        EXPECT_EQ(result.out, std::string(source.begin(), source.end()));
    }
    std::sort(paths.begin(), paths.end());
    // Each of the site's five files is sealed, plus the manifest, with nothing from another run.
    const std::vector<std::string> expected = {"docs/index.html",        "docs/logo.png",
                                               "docs/v1.2/Guide.HTM",    "index.html",
                                               "nemora-sealed/manifest", "outside.html"};
    EXPECT_EQ(paths, expected);

    // A file's script, not the manifest's.
    const auto fileScript = [&](const std::string& top) {
        const std::vector<std::string> files = Tree(top + "/nemora-sealed");
        return *std::find_if(files.begin(), files.end(), [](const std::string& file) {
            return !file.starts_with("manifest-");
        });
    };
    const std::string script = fileScript(out);
    // A copy outside the output, where no page of the site is beside it.
    fs::copy_file(out + "/nemora-sealed/" + script, dir.Path() / "alone.js");
    const std::string foreign = fileScript(other);
    // A script of the other run placed inside this output, so the pages are found but the manifest
    // does not list it.
    fs::create_directories(out + "/nemora-sealed/zz");
    fs::copy_file(other + "/nemora-sealed/" + foreign, out + "/nemora-sealed/zz/foreign.js");
    const struct {
        const char* name;
        std::string script;
        const char* password;
        int status;
        std::string line;
    } cases[] = {
        {"a wrong password", out + "/nemora-sealed/" + script, "wrong", 6, "パスワードが"},
        {"moved out of its site", dir.File("alone.js"), "secret", 7,
         "そのサイトの保護したページが見つかりません"},
        {"of another run", out + "/nemora-sealed/zz/foreign.js", "secret", 7,
         "このサイトの一覧 (manifest) にないファイルです"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult result = unlock(c.script, c.password);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.line), std::string::npos) << result.err;
        // No failed unlock prints anything on standard output.
        EXPECT_TRUE(result.out.empty());
    }
}

// A sealed site's page carries only its path in its own container; unlock
// reads its text from its sealed file, which is then the one to fail.
TEST_F(SiteTest, UnlockReadsASealedSitesPageFromItsSealedFile) {
    fs::remove(site / "broken.html");
    std::string big = "<html><body>";
    // Grows the page to at least 100000 bytes, far bigger than its published page may be.
    for (int i = 0; big.size() < 100000; ++i) big += "<p>paragraph " + std::to_string(i) + "</p>";
    std::ofstream(site / "docs/big.html") << big << "</body></html>";
    const std::string out = (dir.Path() / "out").string();
    ASSERT_EQ(LockSite(out, {"--strong", "--kdf-memory", "19", "--kdf-passes", "2"}).status, 0);
    const auto unlock = [&](const std::string& file) {
        return Run({"unlock", file, "--password-stdin"}, {.input = "secret\n"});
    };
    for (const std::string name :
         {"index.html", "docs/index.html", "docs/v1.2/Guide.HTM", "docs/big.html"}) {
        SCOPED_TRACE(name);
        const ProcessResult result = unlock(out + "/" + name);
        ASSERT_EQ(result.status, 0) << result.err;
        const auto source = ReadAll((site / name).string());
        EXPECT_EQ(result.out, std::string(source.begin(), source.end()));
        // The page holds its path, not its text: a few hundred bytes of
        // container whatever the page's size.
        const auto published = ReadAll(out + "/" + name);
        // The page holds its path, not its text: under 8000 bytes although its source is over
        // 100000.
        EXPECT_LT(published.size(), 8000u);
    }
    // Every sealed script but the manifest emptied: the page's text is gone.
    for (const std::string& file : Tree(out + "/nemora-sealed")) {
        if (!file.starts_with("manifest-"))
            std::ofstream(out + "/nemora-sealed/" + file, std::ios::trunc);
    }
    // With its sealed file empty, the page cannot be read back: status 7.
    const ProcessResult damaged = unlock(out + "/docs/index.html");
    EXPECT_EQ(damaged.status, 7) << damaged.err;
    EXPECT_TRUE(damaged.out.empty());
}

// An earlier run's output left inside the site is not locked again: its
// pages are refused, as a single page is, and the site's own go on.
TEST_F(SiteTest, AnEarlierOutputInsideTheSiteIsRefused) {
    fs::remove(site / "broken.html");
    const struct {
        const char* name;
        std::vector<std::string> form;
        std::vector<std::string> refused;  // "file: message" in the earlier output
    } cases[] = {
        {"classic",
         {"--classic"},
         {"old/index.html: このファイルは Nemora が書き出したローダーページ",
          "old/decoder.htm: このファイルは Nemora が書き出した decoder.htm"}},
        {"strong",
         {"--strong", "--kdf-memory", "19", "--kdf-passes", "2"},
         {"old/index.html: このファイルは Nemora が強力な保護で書き出したページ"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string earlier = (dir.Path() / (std::string("earlier-") + c.name)).string();
        // Removes the copy the previous case left inside the site.
        fs::remove_all(site / "old");
        // An earlier output of the site in this case's form, made outside it.
        ASSERT_EQ(LockSite(earlier, c.form).status, 0);
        // The earlier output copied inside the site, as an author might leave it.
        fs::copy(earlier, site / "old", fs::copy_options::recursive);
        const std::string out = (dir.Path() / (std::string("again-") + c.name)).string();
        const ProcessResult result = LockSite(out, c.form);
        // Status 4 for the refused pages; the site's own pages are still published.
        EXPECT_EQ(result.status, 4) << result.err;
        for (const std::string& line : c.refused) {
            EXPECT_NE(result.err.find(line), std::string::npos) << result.err;
        }
        // The earlier output's page is not published again.
        EXPECT_FALSE(fs::exists(out + "/old/index.html"));
        EXPECT_TRUE(fs::exists(out + "/docs/index.html"));
    }
}

TEST_F(SiteTest, RefusesAnOutputFolderInsideTheSiteAndTheReverse) {
    // The first output lies inside the site; the second is the fixture's folder, which holds the
    // site.
    for (const fs::path& out : {site / "published", dir.Path()}) {
        SCOPED_TRACE(out);
        const ProcessResult result = LockSite(out.string());
        // Both overlaps are refused as a bad command line.
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("サイトと出力フォルダが重なっています"), std::string::npos);
    }
    // Refused before anything was written: the output folder inside the site was never made.
    EXPECT_FALSE(fs::exists(site / "published"));
}

}  // namespace
}  // namespace nemora::test
