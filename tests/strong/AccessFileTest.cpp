/*
 * Tests the access file of the strong format. An AccessBook holds the people, each with a public
 * key from PersonKey, and writes records in which, as the first test shows, each person gets a
 * slot wrapping the content key. AccessFile reads those records back from a script or from raw
 * bytes, and unwraps the content key for one person key. Publish builds a book, adds the people,
 * takes its Record and reads the published script back, so every test starts from a round trip.
 * The cases cover who opens what, names being asked, the directory, the rules for adding and
 * removing people, rekeying with the old record kept, the recovery key, and refused bytes.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/strong/AccessBook.h"
#include "engine/strong/AccessFile.h"
#include "engine/strong/RecoveryKey.h"
#include "engine/strong/StrongKey.h"

namespace nemora::engine::strong {
namespace {

// The smallest parameters a reader takes: the derivations stay quick.
const KdfParameters kQuick{kLeastMemoryKiB, kLeastPasses, kLanes};

// Derives the key the way a reader would, from name and password with the book's own name setting,
// salt and parameters; the test fails if no key comes back.
PersonKey KeyOf(const AccessBook& book, std::string_view name, std::string_view password) {
    auto key =
        PersonKey::FromPassword(name, password, book.AsksName(), book.Salt(), book.Parameters());
    EXPECT_TRUE(key.has_value());
    return *key;
}

// A book with the people given (name, password), written and read back.
struct Published {
    AccessBook book;
    AccessFile file;
};

Published Publish(const std::vector<std::pair<std::string, std::string>>& people,
                  bool asksName = false) {
    // Each person's public key is made with the same salt and parameters that later unwrapping
    // uses, and every Add is expected to return Done.
    AccessBook book = AccessBook::New(kQuick, asksName);
    for (const auto& [name, password] : people) {
        EXPECT_EQ(book.Add(name, KeyOf(book, name, password).Public(), 1765584000),
                  AccessBook::Change::Done);
    }
    const auto record = book.Record();
    EXPECT_TRUE(record.has_value());
    AccessFile file;
    // Reading the script back, instead of keeping the book's own File, means the tests unwrap what
    // a reader would parse.
    EXPECT_EQ(AccessFile::ReadScript(book.File({*record}).Script(), file), Result::Ok);
    return {book, file};
}

Result Unwrap(const AccessFile& file, const AccessBook& book, std::string_view name,
              std::string_view password, KeyBytes* content = nullptr) {
    KeyBytes opened{};
    // The book's current key check picks the record to open. content is written even when the
    // result is not Ok, so callers look at it only on Ok.
    const Result result = file.Unwrap(book.Key()->KeyCheck(), KeyOf(book, name, password), opened);
    if (content) *content = opened;
    return result;
}

TEST(AccessFileTest, EachListedPersonOpensTheContentKeyAndNobodyElse) {
    const auto [book, file] = Publish({{"alice@example.org", "first password"},
                                       {"Bob Smith", "second password"},
                                       {"山田 花子", "三つ目のパスワード"}});
    // All three people share the one record, each in a slot of their own.
    ASSERT_EQ(file.records.size(), 1u);
    EXPECT_EQ(file.records[0].slots.size(), 3u);
    struct Case {
        std::string_view name;
        std::string_view password;
        Result expected;
    };
    // The wrong cases differ from the first password by one capital letter, by being empty, and by
    // a trailing blank. Each must give WrongPassword, not damage.
    const Case cases[] = {
        {"alice@example.org", "first password", Result::Ok},
        {"Bob Smith", "second password", Result::Ok},
        {"山田 花子", "三つ目のパスワード", Result::Ok},
        {"", "First password", Result::WrongPassword},
        {"", "", Result::WrongPassword},
        {"", "first password ", Result::WrongPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        KeyBytes content{};
        ASSERT_EQ(Unwrap(file, book, c.name, c.password, &content), c.expected);
        if (c.expected == Result::Ok) {
            // Every person's slot yields the same master key, not a key of their own.
            EXPECT_EQ(content, book.Key()->Master());
        }
    }
}

TEST(AccessFileTest, WithNamesAskedAPasswordOpensNothingWithoutItsName) {
    const auto [book, file] = Publish({{"alice", "same password"}, {"bob", "same password"}}, true);
    EXPECT_TRUE(file.asksName);
    EXPECT_EQ(Unwrap(file, book, "alice", "same password"), Result::Ok);
    EXPECT_EQ(Unwrap(file, book, "bob", "same password"), Result::Ok);
    // With names asked, the name takes part in the key. An unlisted name and a name differing only
    // in case both fail, even with a password that two listed people share.
    EXPECT_EQ(Unwrap(file, book, "carol", "same password"), Result::WrongPassword);
    EXPECT_EQ(Unwrap(file, book, "Alice", "same password"), Result::WrongPassword);
}

TEST(AccessFileTest, TheDirectoryNamesThePeopleOnlyUnderTheContentKey) {
    auto [book, file] = Publish({{"alice", "a password"}, {"Bob Smith", "b password"}});
    book.AddPage("index.html");
    const auto record = book.Record();
    ASSERT_TRUE(record);
    std::vector<AccessEntry> entries;
    // The directory opens with the master key, the salt and the record's key check. It lists the
    // people in the order added and then the page added after them, so index 1 is the second
    // person and index 2 the page.
    ASSERT_EQ(AccessDirectory::Open(record->directory, book.Key()->Master(), book.Salt(),
                                    record->keyCheck, entries),
              Result::Ok);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].name, "Bob Smith");
    EXPECT_EQ(entries[2].kind, AccessEntry::Kind::Page);
    // The names are nowhere in the public bytes.
    const std::vector<std::uint8_t> bytes = book.File({*record}).Bytes();
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find("Bob Smith"), std::string::npos);
    EXPECT_EQ(text.find("index.html"), std::string::npos);
    // One flipped bit of the master key makes the directory fail as damage, not as a wrong
    // password.
    KeyBytes other = book.Key()->Master();
    other[0] ^= 1;
    EXPECT_EQ(
        AccessDirectory::Open(record->directory, other, book.Salt(), record->keyCheck, entries),
        Result::DataCorrupt);
}

TEST(AccessFileTest, ChangesOfThePeopleAreCheckedBeforeTheyAreMade) {
    auto [book, file] = Publish({{"alice", "a password"}});
    const PublicKeyBytes someone = KeyOf(book, "", "another").Public();
    struct Case {
        const char* what;
        AccessBook::Change change;
        AccessBook::Change expected;
    };
    // The changes run in order as the array is initialised, so each sees the book the earlier ones
    // left. Removing the only person is refused, and the refused additions change nothing. Names
    // of blanks only, with a tab or line feed, without valid UTF-8, or of 257 bytes are refused.
    // The name with spaces and accents is added, and only then may the first person go.
    const Case cases[] = {
        {"the last person", book.Remove("alice"), AccessBook::Change::LastPerson},
        {"nobody of that name", book.Remove("nobody"), AccessBook::Change::NoSuchName},
        {"a name taken", book.Add("alice", someone, 2), AccessBook::Change::NameTaken},
        {"an empty name", book.Add("", someone, 2), AccessBook::Change::BadName},
        {"blanks only", book.Add("   ", someone, 2), AccessBook::Change::BadName},
        {"a tab", book.Add("a\tb", someone, 2), AccessBook::Change::BadName},
        {"a line feed", book.Add("a\nb", someone, 2), AccessBook::Change::BadName},
        {"no UTF-8", book.Add("caf\xe9", someone, 2), AccessBook::Change::BadName},
        {"too long", book.Add(std::string(257, 'a'), someone, 2), AccessBook::Change::BadName},
        {"spaces and accents", book.Add("Zoë van Dijk", someone, 2), AccessBook::Change::Done},
        {"then the first may go", book.Remove("alice"), AccessBook::Change::Done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.change, c.expected);
    }
    ASSERT_EQ(book.People().size(), 1u);
    EXPECT_EQ(book.People()[0].name, "Zoë van Dijk");
}

TEST(AccessFileTest, ANewKeyWrapsForThePeopleLeftAndTheOldRecordStillOpensOldPages) {
    auto [book, file] = Publish({{"alice", "a password"}, {"bob", "b password"}});
    const KeyCheckBytes old = book.Key()->KeyCheck();
    const PersonKey alice = KeyOf(book, "alice", "a password");
    const PersonKey bob = KeyOf(book, "bob", "b password");
    // The second person is removed before the rekey, so the new key is wrapped only for the person
    // left.
    ASSERT_EQ(book.Remove("bob"), AccessBook::Change::Done);
    // Rekey gives a new content key with a new key check; the old record survives only in the
    // earlier file.
    book.Rekey();
    const KeyCheckBytes now = book.Key()->KeyCheck();
    ASSERT_NE(now, old);
    const auto record = book.Record();
    ASSERT_TRUE(record);
    // While the pages are written: both records, the newest first.
    const AccessFile both = book.File({*record, file.records[0]});
    AccessFile read;
    ASSERT_EQ(AccessFile::ReadScript(both.Script(), read), Result::Ok);
    KeyBytes content{};
    EXPECT_EQ(read.Unwrap(now, alice, content), Result::Ok);
    EXPECT_EQ(read.Unwrap(old, alice, content), Result::Ok);
    // The removed person has no slot in the new record but still opens the old one.
    EXPECT_EQ(read.Unwrap(now, bob, content), Result::WrongPassword);
    EXPECT_EQ(read.Unwrap(old, bob, content), Result::Ok);
    // The person who stays opens the newest record: the book.
    AccessBook opened = AccessBook::New(kQuick, false);
    // Open takes the newest record, the first in the file, and through it still finds the old key
    // by its key check. The removed person, missing from that record, gets WrongPassword.
    ASSERT_EQ(AccessBook::Open(read, alice, opened), Result::Ok);
    EXPECT_TRUE(opened.KeyOf(old).has_value());
    EXPECT_EQ(opened.Key()->KeyCheck(), now);
    EXPECT_EQ(AccessBook::Open(read, bob, opened), Result::WrongPassword);
}

TEST(AccessFileTest, TheRecoveryKeyOpensLikeAPersonAndReadsBackFromItsText) {
    auto [book, file] = Publish({{"alice", "a password"}});
    const RecoveryKey recovery = RecoveryKey::New();
    // The recovery key is added like a person, by its public key, so it gets a slot in the next
    // Record.
    book.SetRecovery(PersonKey::FromRecovery(recovery)->Public(), 3);
    const auto record = book.Record();
    ASSERT_TRUE(record);
    const AccessFile published = book.File({*record});
    const std::string text = recovery.Text();
    // The text is the prefix followed by 35 more characters.
    EXPECT_EQ(text.size(), RecoveryKey::kPrefix.size() + 32 + 3);
    // Parse accepts surrounding blanks and a line feed and ignores case, so each spelling gives
    // back the same raw key, which then opens the record.
    const std::string spelt[] = {text, "  " + text + "\n", [&] {
                                     std::string upper = text;
                                     std::transform(upper.begin(), upper.end(), upper.begin(),
                                                    ::toupper);
                                     return upper;
                                 }()};
    for (const std::string& typed : spelt) {
        SCOPED_TRACE(typed);
        const auto parsed = RecoveryKey::Parse(typed);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->Raw(), recovery.Raw());
        KeyBytes content{};
        EXPECT_EQ(published.Unwrap(record->keyCheck, *PersonKey::FromRecovery(*parsed), content),
                  Result::Ok);
    }
    // Refused: a bare prefix-like string, the text one character short or one character long, and
    // a single word.
    const std::string wrongs[] = {"nemora-recovery-", text.substr(0, text.size() - 1), text + "a",
                                  "recovery"};
    for (const std::string& wrong : wrongs) {
        EXPECT_FALSE(RecoveryKey::Parse(wrong).has_value()) << wrong;
    }
}

// Every byte that a reader checks before it derives anything.
TEST(AccessFileTest, FilesThatDoNotAddUpAreRefusedBeforeAnyDerivation) {
    const auto [book, file] = Publish({{"alice", "a password"}});
    // Every case edits one copy of the good bytes, so each refusal comes from that one change.
    const std::vector<std::uint8_t> good = file.Bytes();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        Result expected;
    };
    const auto changed = [&](std::size_t at, std::uint8_t value) {
        std::vector<std::uint8_t> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    // 39 bytes is reported as a truncated header. A record one byte short or a byte left over is
    // corruption. So are parameters a reader does not take, such as memory over the limit or two
    // lanes, and a slot count of zero or one claiming slots past the end; that count follows the
    // record's key check.
    const Case cases[] = {
        {"the header cut", {good.begin(), good.begin() + 39}, Result::DataTruncated},
        {"a record cut", {good.begin(), good.end() - 1}, Result::DataCorrupt},
        {"a byte more", longer, Result::DataCorrupt},
        {"another magic", changed(0, 'X'), Result::DataCorrupt},
        {"version 2", changed(kAccessVersionAt, 2), Result::DataCorrupt},
        {"an unknown flag", changed(kAccessFlagsAt, 2), Result::DataCorrupt},
        {"no record", changed(kAccessRecordsAt, 0), Result::DataCorrupt},
        {"a record more than written", changed(kAccessRecordsAt, 2), Result::DataCorrupt},
        {"too many records", changed(kAccessRecordsAt, kMostRecords + 1), Result::DataCorrupt},
        {"the reserved byte", changed(kAccessReservedAt, 1), Result::DataCorrupt},
        {"memory over the limit", changed(kAccessMemoryAt + 3, 0x7f), Result::DataCorrupt},
        {"two lanes", changed(kAccessLanesAt, 2), Result::DataCorrupt},
        {"no slot", changed(kAccessHeaderSize + kKeyCheckSize, 0), Result::DataCorrupt},
        {"a slot count past the end", changed(kAccessHeaderSize + kKeyCheckSize + 2, 1),
         Result::DataCorrupt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AccessFile read;
        EXPECT_EQ(AccessFile::Parse(c.bytes.data(), c.bytes.size(), read), c.expected);
        // A refused parse leaves no records behind.
        EXPECT_TRUE(read.records.empty());
    }
    // Scripts are refused for an empty payload, a missing semicolon, and a call of another name.
    for (std::string_view script :
         {"nemoraAccess(\"\");\n", "nemoraAccess(\"AAAA\")\n", "nemoraSealed(\"a\",\"AAAA\");\n"}) {
        AccessFile read;
        EXPECT_NE(AccessFile::ReadScript(script, read), Result::Ok) << script;
    }
}

TEST(AccessFileTest, AChangedSlotOrAnotherRecordsKeyIsDamagedNotAWrongPassword) {
    const auto [book, file] = Publish({{"alice", "a password"}});
    const PersonKey alice = KeyOf(book, "alice", "a password");
    KeyBytes content{};
    AccessFile changed = file;
    // Each edit below is reported as DataCorrupt, not WrongPassword, though the person key is the
    // right one.
    changed.records[0].slots[0].wrapped[5] ^= 1;
    EXPECT_EQ(changed.Unwrap(file.records[0].keyCheck, alice, content), Result::DataCorrupt);
    changed = file;
    changed.records[0].slots[0].ephemeral[3] ^= 1;
    EXPECT_EQ(changed.Unwrap(file.records[0].keyCheck, alice, content), Result::DataCorrupt);
    changed = file;
    changed.salt[0] ^= 1;  // the slot is bound to the file's salt
    EXPECT_EQ(changed.Unwrap(file.records[0].keyCheck, alice, content), Result::DataCorrupt);
    // A key check that matches no record in the file is also reported as damage.
    KeyCheckBytes unknown = file.records[0].keyCheck;
    unknown[0] ^= 1;
    EXPECT_EQ(file.Unwrap(unknown, alice, content), Result::DataCorrupt);
}

}  // namespace
}  // namespace nemora::engine::strong
