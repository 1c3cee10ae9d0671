// People's access: the command line's access commands as a user runs them,
// and a change of key stopped at every write.

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/strong/AccessBook.h"
#include "engine/strong/AccessFile.h"
#include "publish/AccessFolder.h"
#include "publish/AccessRotation.h"
#include "publish/PageOpener.h"
#include "tests/support/FaultyFileLayer.h"
#include "tests/support/Process.h"
#include "tests/support/TempDir.h"

namespace nemora::test {
namespace {

namespace fs = std::filesystem;
using engine::Result;

// The path of the command-line program under test, fixed when the tests are built; every run below
// starts it as a separate process.
const std::string kCli = NEMORA_CLI_PATH;

// A person as the access list knows them: the name written in the list, and the password, which
// reaches the program only through a file.
struct Person {
    std::string name;
    std::string password;
};

const Person kAlice{"alice@example.org", "alice's long password"};
const Person kBob{"Bob Smith", "bob's long password"};
// A name and password outside ASCII, so the list, the password files and the name matching all
// carry UTF-8 text through unchanged.
const Person kHanako{"山田 花子", "花子のながいパスワード"};
// Not in any list at first: the wrong-password case, and later the person added.
const Person kCarol{"carol", "carol's long password"};

class AccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two pages, one in a subfolder, link to each other and to an image, so a sealed site has
        // more than one page and a file beside them.
        fs::create_directories(dir.Path() / "site" / "sub");
        Write("site/index.html",
              "<html><body><p>トップの秘密</p><a href=\"sub/b.html\">b</a></body></html>");
        Write("site/sub/b.html",
              "<html><body><p>page b secret</p><img src=\"../x.png\"></body></html>");
        Write("site/x.png", std::string(2000, 'x'));
        out = dir.File("out");
    }

    std::string Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so it is flushed and closed before the path is returned and
        // the program reads the file.
        std::ofstream(dir.File(name), std::ios::binary) << text;
        return dir.File(name);
    }

    std::string PasswordFile(const Person& person) {
        // The file name comes from a hash of the person's name, so each call for the same person
        // rewrites the same file; the empty name used for the recovery key gets a file of its own
        // too.
        return Write("pw-" + std::to_string(std::hash<std::string>()(person.name)),
                     person.password);
    }

    ProcessResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), kCli);
        // English messages let the steps match output text; NEMORA_PASSWORD is asked to be unset
        // so that no password comes from the test's own environment and every password comes from
        // a file.
        return RunProcess(args, {.env = {{"NEMORA_LANG", "en"}}, .unset = {"NEMORA_PASSWORD"}});
    }

    // A sealed site for the people given, with the quickest derivation.
    void LockFor(const std::vector<Person>& people) {
        // One line per person, the name and the password file separated by a tab, as the --access
        // option reads it.
        std::string list;
        for (const Person& person : people)
            list += person.name + "\t" + PasswordFile(person) + "\n";
        const ProcessResult locked =
            Run({"lock", "-r", dir.File("site"), "-o", out, "--access", Write("people.txt", list),
                 "--kdf-memory", "19", "--kdf-passes", "2", "-q"});
        ASSERT_EQ(locked.status, 0) << locked.err;
        // The recovery key is taken as the 51 characters that begin with its prefix in the output;
        // the first test checks this length, so a change in the key's form shows there.
        recovery = locked.out.substr(locked.out.find("nemora-recovery-"), 51);
    }

    ProcessResult Unlock(const std::string& page, const Person& person) {
        // Runs the command line on one published page with the person's password and returns its
        // status and output.
        return Run({"unlock", out + "/" + page, "--password-file", PasswordFile(person)});
    }

    ProcessResult Access(std::vector<std::string> args, const Person& authority) {
        args.insert(args.begin(), "access");
        // The authority's password is appended last and is the one checked before any change is
        // made; it can also be the recovery key.
        args.push_back("--current-password-file");
        args.push_back(PasswordFile(authority));
        return Run(args);
    }

    // Every page of the site opens for each person given, with its text.
    void ExpectOpensFor(const std::vector<Person>& people) {
        for (const Person& person : people) {
            SCOPED_TRACE(person.name);
            // The pages are opened in this process rather than through the command line, so the
            // check holds even while the command line is what changed the folder.
            publish::PageOpener opener(out, engine::SecretString(person.password));
            const engine::UnlockedPage top = opener.Open("index.html");
            // An ASSERT here returns from this helper alone; a caller that must stop checks
            // HasFatalFailure.
            ASSERT_EQ(top.status, Result::Ok);
            EXPECT_NE(std::string(top.page.begin(), top.page.end()).find("トップの秘密"),
                      std::string::npos);
            EXPECT_EQ(opener.Open("sub/b.html").status, Result::Ok);
        }
    }

    TempDir dir;
    std::string out;
    std::string recovery;
};

TEST_F(AccessTest, PeopleAreAddedRemovedAndTheKeyChangedByTheCommandLine) {
    LockFor({kAlice, kBob, kHanako});
    ASSERT_EQ(recovery.size(), 51u);
    // The recovery key passes as a person with an empty name, since Access uses only the password.
    const Person recoveryKey{"", recovery};
    struct Step {
        const char* what;
        std::vector<std::string> args;  // an access command, or unlock of index.html
        Person as;
        int status;
        std::string said;  // part of the output, when not empty
    };
    // The steps run in order against one folder, each seeing what the earlier ones left: carol is
    // added before she opens, bob is removed before the rotate he can no longer authorise, and
    // only alice is left when the last removal is refused.
    const Step steps[] = {
        {"a listed person opens", {"unlock"}, kBob, 0, ""},
        {"a name with letters outside ASCII opens", {"unlock"}, kHanako, 0, ""},
        {"a wrong password does not", {"unlock"}, kCarol, 6, "Wrong password"},
        {"the list names everyone", {"list", out}, kHanako, 0, "Bob Smith\tadded "},
        {"a person is added",
         {"add", out, kCarol.name, "--password-file", PasswordFile(kCarol)},
         kAlice,
         0,
         "carol is added"},
        {"and opens at once", {"unlock"}, kCarol, 0, ""},
        {"a name cannot be listed twice",
         {"add", out, kCarol.name, "--password-file", PasswordFile(kCarol)},
         kAlice,
         2,
         "carol is listed already"},
        {"a wrong password authorises nothing",
         {"add", out, "eve", "--generate"},
         Person{"", "guess"},
         6,
         ""},
        {"a person is removed",
         {"remove", out, kBob.name},
         kAlice,
         0,
         "keeps whatever they already saw"},
        {"the removed person opens nothing", {"unlock"}, kBob, 6, ""},
        {"nor authorises a change", {"rotate", out}, kBob, 6, ""},
        {"the others still open", {"unlock"}, kHanako, 0, ""},
        {"nobody of that name", {"remove", out, "nobody"}, kAlice, 2, "nobody is not listed"},
        {"the key changes for the same people", {"rotate", out}, kCarol, 0, "2 pages"},
        {"the recovery key authorises", {"remove", out, kCarol.name}, recoveryKey, 0, ""},
        {"down to one", {"remove", out, kHanako.name}, kAlice, 0, ""},
        {"the last person stays", {"remove", out, kAlice.name}, recoveryKey, 2, "last person"},
        {"who still opens", {"unlock"}, kAlice, 0, ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // A step whose command is the word unlock opens index.html as that person; any other step
        // is an access command run with that person's password.
        const ProcessResult result = step.args.front() == "unlock" ? Unlock("index.html", step.as)
                                                                   : Access(step.args, step.as);
        EXPECT_EQ(result.status, step.status) << result.out << result.err;
        // Steps with an empty said check the status alone.
        if (!step.said.empty()) {
            EXPECT_NE((result.out + result.err).find(step.said), std::string::npos)
                << result.out << result.err;
        }
    }
    // Adding wrote the access file alone; the pages are those of the last change.
    ExpectOpensFor({kAlice});
}

TEST_F(AccessTest, AKeyABrowserKeptOpensAfterAChangeOfKeyOnlyForThoseStillListed) {
    LockFor({kAlice, kBob});
    engine::strong::AccessFile before;
    ASSERT_EQ(publish::AccessFolder::Read(out, before), Result::Ok);
    // What each browser kept: the person's wrapping key.
    const auto kept = [&](const Person& person) {
        // KeyFor finds the record for this password under an empty name and yields the key that
        // wraps the content key; rebuilding a PersonKey from it gives what a browser would hold
        // without the password.
        return *engine::strong::PersonKey::FromWrappingKey(
            before.KeyFor({}, person.password)->Wrapping());
    };
    const engine::strong::PersonKey alice = kept(kAlice);
    const engine::strong::PersonKey bob = kept(kBob);
    ASSERT_EQ(Access({"remove", out, kBob.name}, kAlice).status, 0);
    engine::strong::AccessFile after;
    ASSERT_EQ(publish::AccessFolder::Read(out, after), Result::Ok);
    // Removing bob leaves one record, and its keyCheck differs from the one before, so the content
    // key itself was changed and not merely rewrapped for alice.
    ASSERT_EQ(after.records.size(), 1u);
    ASSERT_NE(after.records[0].keyCheck, before.records[0].keyCheck);
    engine::strong::KeyBytes content{};
    EXPECT_EQ(after.Unwrap(after.records[0].keyCheck, alice, content), Result::Ok);
    // Bob's kept key was made before the removal and fails against the new record, while alice's
    // kept key still unwraps it without her password.
    EXPECT_EQ(after.Unwrap(after.records[0].keyCheck, bob, content), Result::WrongPassword);
}

// With --ask-name a password opens nothing without its person's name, and
// a page joins the folder with a listed person's name and password.
TEST_F(AccessTest, PagesThatAskANameOpenOnlyWithTheRightOne) {
    const std::string list =
        Write("people.txt", kAlice.name + "\t" + PasswordFile(kAlice) + "\n" + kHanako.name + "\t" +
                                PasswordFile(kHanako) + "\n");
    // Only index.html is locked here with --ask-name; b.html joins the same folder later through
    // lockAs.
    const ProcessResult locked =
        Run({"lock", dir.File("site/index.html"), "-o", out, "--access", list, "--ask-name",
             "--kdf-memory", "19", "--kdf-passes", "2", "-q"});
    ASSERT_EQ(locked.status, 0) << locked.err;
    // Adds b.html to the existing folder with alice's password, plus whatever name option the step
    // gives.
    const auto lockAs = [&](const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"lock", dir.File("site/sub/b.html"), "-o",
                                         out,    "--password-file",           PasswordFile(kAlice),
                                         "-q"};
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args);
    };
    // Always passes --name, so the no-name step gives the option with nothing in it.
    const auto unlockAs = [&](const std::string& page, const std::string& name,
                              const Person& person) {
        return Run(
            {"unlock", out + "/" + page, "--password-file", PasswordFile(person), "--name", name});
    };
    // Each step holds its run as a closure, so unlocks and locks with different options share one
    // table and run in order.
    const struct {
        const char* what;
        std::function<ProcessResult()> run;
        int status;
        const char* said;
    } steps[] = {
        {"the right name opens", [&] { return unlockAs("index.html", kHanako.name, kHanako); }, 0,
         ""},
        {"another person's name does not",
         [&] { return unlockAs("index.html", kAlice.name, kHanako); }, 6, ""},
        {"no name does not", [&] { return unlockAs("index.html", "", kAlice); }, 6, ""},
        {"joining without a name is refused", [&] { return lockAs({}); }, 2, "--current-name"},
        {"joining with the wrong name is refused",
         [&] {
             // A listed name that does not own the password is refused with the same status as the
             // wrong-name unlocks above.
             return lockAs({"--current-name", kHanako.name});
         },
         6, ""},
        {"joining with the name",
         [&] {
             return lockAs({"--current-name", kAlice.name});
         },
         0, ""},
        {"the joined page opens for the others",
         [&] { return unlockAs("b.html", kHanako.name, kHanako); }, 0, ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const ProcessResult result = step.run();
        EXPECT_EQ(result.status, step.status) << result.err;
        // An empty said is found at position 0, so steps without expected text pass this check
        // whatever the error output holds.
        EXPECT_NE(result.err.find(step.said), std::string::npos) << result.err;
    }
}

// Whichever write fails (a full disk, a crash between two files), the site
// stays whole for everybody who stays listed; the next change completes it.
// A rotation keeps everybody; a removal may already refuse the one removed
// on the pages it rewrote before it stopped.
TEST_F(AccessTest, AChangeOfKeyStoppedAtAnyWriteLeavesTheSiteOpenForEveryoneListed) {
    // A rotation and a removal are each stopped at every write in turn; the folder is locked
    // afresh for each, so the removal does not start from the rotated site.
    const struct {
        const char* what;
        bool removesBob;
    } changes[] = {{"rotate", false}, {"remove bob", true}};
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        fs::remove_all(out);
        LockFor({kAlice, kBob});
        std::size_t stops = 0;
        // The loop ends only when a run writes everything; each pass starts from the folder the
        // last stopped run left, with the fault one write later, so the run that finally succeeds
        // also completes the earlier ones.
        for (std::size_t failAt = 1;; ++failAt) {
            SCOPED_TRACE(failAt);
            engine::strong::AccessFile file;
            ASSERT_EQ(publish::AccessFolder::Read(out, file), Result::Ok);
            // New makes a book with the file's derivation settings so that Open has one to fill
            // from the record that alice's password opens.
            engine::strong::AccessBook book = engine::strong::AccessBook::New(file.kdf, false);
            ASSERT_EQ(
                engine::strong::AccessBook::Open(file, *file.KeyFor({}, kAlice.password), book),
                Result::Ok);
            if (change.removesBob) {
                // After a stop the new list lacks bob already; rotating completes it.
                const auto removed = book.Remove(kBob.name);
                // NoSuchName is accepted only while the access file holds more than one record,
                // that is, while a stopped removal has left its new list without bob beside the
                // old one.
                ASSERT_TRUE(removed == engine::strong::AccessBook::Change::Done ||
                            (removed == engine::strong::AccessBook::Change::NoSuchName &&
                             file.records.size() > 1));
            }
            FaultyFileLayer files(Faults{.fullDiskAt = failAt});
            const publish::AccessRotation::Outcome outcome =
                publish::AccessRotation::Run(out, file, book, files);
            // A run that completes ends the loop and is not counted as a stop.
            if (outcome.written.result == Result::Ok) break;
            ++stops;
            if (change.removesBob) {
                ExpectOpensFor({kAlice});
            } else {
                ExpectOpensFor({kAlice, kBob});
            }
            // A fatal failure inside ExpectOpensFor only leaves that helper, so the test stops
            // here rather than go on stopping writes on a site already found broken.
            if (HasFatalFailure()) return;
        }
        // Every file the change writes was a place to stop: sealed files,
        // manifest, access file twice and the two pages.
        EXPECT_GE(stops, 8u);
        if (change.removesBob) {
            ExpectOpensFor({kAlice});
            publish::PageOpener bob(out, engine::SecretString(kBob.password));
            // Once the removal completes, bob's password opens no page, including any that a
            // stopped run left behind.
            EXPECT_EQ(bob.Open("index.html").status, Result::WrongPassword);
        } else {
            ExpectOpensFor({kAlice, kBob});
        }
        engine::strong::AccessFile done;
        ASSERT_EQ(publish::AccessFolder::Read(out, done), Result::Ok);
        // A single record shows that the old key is gone from the access file once the change
        // completes.
        EXPECT_EQ(done.records.size(), 1u);
        // Only the new key's sealed files and manifest are left: no page's
        // new text waiting beside it, no folder the old key's files left.
        std::size_t manifests = 0;
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(out))) {
            const std::string name = entry.path().filename().string();
            manifests += name.starts_with("manifest") ? 1 : 0;
            // A file ending in .nemora-new would be a page's new text never moved into place; an
            // empty folder would be one that the old key's files left behind.
            EXPECT_FALSE(name.ends_with(".nemora-new")) << entry.path();
            EXPECT_FALSE(entry.is_directory() && fs::is_empty(entry.path())) << entry.path();
        }
        EXPECT_EQ(manifests, 1u);
    }
}

// A removal stopped once its access file held both keys: adding waits for
// it, and the same removal typed again completes it.
TEST_F(AccessTest, ARemovalTypedAgainCompletesTheOneThatStopped) {
    LockFor({kAlice, kBob});
    // The fault moves one write later on each pass, and each pass first asserts the single record
    // still there, until a stopped run leaves the access file holding more than one record: the
    // old key and the new.
    for (std::size_t failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        engine::strong::AccessFile file;
        ASSERT_EQ(publish::AccessFolder::Read(out, file), Result::Ok);
        ASSERT_EQ(file.records.size(), 1u);
        engine::strong::AccessBook book = engine::strong::AccessBook::New(file.kdf, false);
        ASSERT_EQ(engine::strong::AccessBook::Open(file, *file.KeyFor({}, kAlice.password), book),
                  Result::Ok);
        ASSERT_EQ(book.Remove(kBob.name), engine::strong::AccessBook::Change::Done);
        FaultyFileLayer files(Faults{.fullDiskAt = failAt});
        ASSERT_NE(publish::AccessRotation::Run(out, file, book, files).written.result, Result::Ok);
        engine::strong::AccessFile stopped;
        ASSERT_EQ(publish::AccessFolder::Read(out, stopped), Result::Ok);
        if (stopped.records.size() > 1) break;
    }
    // With both keys in the access file, bob's password still opens every page.
    ExpectOpensFor({kAlice, kBob});
    const ProcessResult add =
        Access({"add", out, kCarol.name, "--password-file", PasswordFile(kCarol)}, kAlice);
    // Adding is refused while the stopped removal is unfinished, and the message points to access
    // rotate.
    EXPECT_EQ(add.status, 2) << add.err;
    EXPECT_NE(add.err.find("access rotate"), std::string::npos) << add.err;
    // Typing the removal again finishes it: afterwards only alice opens, and bob's unlock fails
    // with the wrong-password status.
    const ProcessResult again = Access({"remove", out, kBob.name}, kAlice);
    ASSERT_EQ(again.status, 0) << again.err;
    ExpectOpensFor({kAlice});
    EXPECT_EQ(Unlock("index.html", kBob).status, 6);
}

}  // namespace
}  // namespace nemora::test
