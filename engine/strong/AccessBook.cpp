/*
 * Holds one access file's entries (people and a recovery key with public keys, then page paths),
 * the current content key, and every content key it could unwrap, indexed by key check. New makes
 * a fresh salt and content key. Open unwraps the front record's key with a person's key, reads
 * that record's directory, then gathers the keys of any records that person can unwrap. Add,
 * Remove, SetRecovery, AddPage, SetPages and Rekey change only memory; Record wraps the current
 * key for every entry that has one and seals the entries, and File bundles records with the salt
 * and KDF settings.
 */
#include "engine/strong/AccessBook.h"

#include <algorithm>
#include <sodium.h>

namespace nemora::engine::strong {
namespace {

// sodium_init may be called repeatedly, so each new key calls it first.
KeyBytes NewContentKey() {
    [[maybe_unused]] const int ready = sodium_init();
    KeyBytes key{};
    randombytes_buf(key.data(), key.size());
    return key;
}

// Recovery entries hold a key too, but only Person entries count here.
bool IsPerson(const AccessEntry& entry) {
    return entry.kind == AccessEntry::Kind::Person;
}

// Well-formed UTF-8, as libsodium's and the browser's text would take it.
bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length: 0x41 gives 1, 0xC3 (110xxxxx) 2, 0xE2 3, 0xF0
        // 4; a continuation byte or 0xF8 and above as a lead gives 0 and is rejected.
        const std::size_t length = byte < 0x80         ? 1
                                   : (byte >> 5) == 6  ? 2
                                   : (byte >> 4) == 14 ? 3
                                   : (byte >> 3) == 30 ? 4
                                                       : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            // Each following byte must be 10xxxxxx.
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

AccessBook AccessBook::New(const KdfParameters& parameters, bool asksName) {
    AccessBook book;
    book.asksName_ = asksName;
    book.kdf_ = parameters;
    book.salt_ = StrongKey::NewSalt();
    book.content_ = NewContentKey();
    // The current key is also listed under its own check, so KeyOf finds it like any earlier one.
    book.known_[book.CheckOf(book.content_)] = book.content_;
    return book;
}

Result AccessBook::Open(const AccessFile& file, const PersonKey& person, AccessBook& book) {
    if (file.records.empty()) return Result::DataCorrupt;
    AccessBook opened;
    opened.asksName_ = file.asksName;
    opened.kdf_ = file.kdf;
    opened.salt_ = file.salt;
    // The front record is treated as the newest; if this person cannot unwrap it, Open fails even
    // when older records would open.
    const Result newest = file.Unwrap(file.records.front().keyCheck, person, opened.content_);
    if (newest != Result::Ok) return newest;
    const Result listed =
        AccessDirectory::Open(file.records.front().directory, opened.content_, file.salt,
                              file.records.front().keyCheck, opened.entries_);
    if (listed != Result::Ok) return listed;
    // The front record is unwrapped again so known_ holds it too; records this person cannot
    // unwrap are skipped, and KeyOf finds nothing for them.
    for (const AccessRecord& record : file.records) {
        KeyBytes content{};
        if (file.Unwrap(record.keyCheck, person, content) == Result::Ok) {
            opened.known_[record.keyCheck] = content;
        }
        sodium_memzero(content.data(), content.size());
    }
    // The caller's book changes only here, after every step succeeded.
    book = std::move(opened);
    return Result::Ok;
}

AccessBook::~AccessBook() {
    sodium_memzero(content_.data(), content_.size());
    for (auto& [check, key] : known_) sodium_memzero(key.data(), key.size());
}

bool AccessBook::IsValidName(std::string_view name) {
    // The limit counts bytes: 256 bytes is 64 four-byte characters.
    if (name.empty() || name.size() > 256 || !IsUtf8(name)) return false;
    const bool control = std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    // A name of spaces only, such as "   ", is rejected.
    return !control && name.find_first_not_of(' ') != std::string_view::npos;
}

AccessBook::Change AccessBook::Add(std::string_view name, const PublicKeyBytes& publicKey,
                                   std::uint64_t added) {
    if (!IsValidName(name)) return Change::BadName;
    const std::vector<AccessEntry> people = People();
    if (std::any_of(people.begin(), people.end(),
                    [&](const AccessEntry& one) { return one.name == name; })) {
        return Change::NameTaken;
    }
    // People in the order they were added, then the recovery key, then pages.
    const auto after = std::find_if(entries_.begin(), entries_.end(),
                                    [](const AccessEntry& entry) { return !IsPerson(entry); });
    // Example: in [Ann, Bo, recovery, page] the new person goes before the recovery entry, after
    // Bo.
    entries_.insert(after,
                    AccessEntry{AccessEntry::Kind::Person, added, std::string(name), publicKey});
    return Change::Done;
}

AccessBook::Change AccessBook::Remove(std::string_view name) {
    const auto found = std::find_if(
        entries_.begin(), entries_.end(),
        [&](const AccessEntry& entry) { return IsPerson(entry) && entry.name == name; });
    if (found == entries_.end()) return Change::NoSuchName;
    // The book always keeps at least one person who can open it.
    if (People().size() == 1) return Change::LastPerson;
    entries_.erase(found);
    return Change::Done;
}

void AccessBook::SetRecovery(const PublicKeyBytes& publicKey, std::uint64_t added) {
    // At most one recovery entry: a new one replaces the earlier.
    std::erase_if(entries_, [](const AccessEntry& entry) {
        return entry.kind == AccessEntry::Kind::Recovery;
    });
    const auto firstPage = std::find_if(entries_.begin(), entries_.end(),
                                        [](const AccessEntry& entry) { return !entry.HasKey(); });
    entries_.insert(firstPage, AccessEntry{AccessEntry::Kind::Recovery, added, {}, publicKey});
}

void AccessBook::AddPage(const std::string& path) {
    const bool known = std::any_of(entries_.begin(), entries_.end(), [&](const AccessEntry& entry) {
        return !entry.HasKey() && entry.name == path;
    });
    // A path already listed is not added again; new pages go at the end.
    if (!known) entries_.push_back(AccessEntry{AccessEntry::Kind::Page, 0, path, {}});
}

void AccessBook::SetPages(std::vector<std::string> pages) {
    // All pages are dropped, then re-added in the given order, repeats skipped.
    std::erase_if(entries_, [](const AccessEntry& entry) { return !entry.HasKey(); });
    for (std::string& page : pages) AddPage(page);
}

void AccessBook::Rekey() {
    sodium_memzero(content_.data(), content_.size());
    // The earlier key stays in known_ under its check, so what it sealed can still be opened.
    content_ = NewContentKey();
    known_[CheckOf(content_)] = content_;
}

KeyCheckBytes AccessBook::CheckOf(const KeyBytes& content) const {
    const std::optional<StrongKey> key = StrongKey::FromContentKey(content, salt_, kdf_);
    return key ? key->KeyCheck() : KeyCheckBytes{};
}

std::optional<StrongKey> AccessBook::Key() const {
    return StrongKey::FromContentKey(content_, salt_, kdf_);
}

std::optional<StrongKey> AccessBook::KeyOf(const KeyCheckBytes& keyCheck) const {
    const auto found = known_.find(keyCheck);
    if (found == known_.end()) return std::nullopt;
    return StrongKey::FromContentKey(found->second, salt_, kdf_);
}

std::optional<AccessRecord> AccessBook::Record() const {
    AccessRecord record;
    record.keyCheck = CheckOf(content_);
    for (const AccessEntry& entry : entries_) {
        if (!entry.HasKey()) continue;
        std::optional<AccessSlot> slot =
            AccessSlot::Wrap(content_, entry.publicKey, salt_, record.keyCheck);
        // One failed wrap drops the whole record rather than leaving that entry out.
        if (!slot) return std::nullopt;
        record.slots.push_back(*slot);
    }
    // Without an entry that has a key, nobody could open the record.
    if (record.slots.empty()) return std::nullopt;
    record.directory = AccessDirectory::Seal(entries_, content_, salt_, record.keyCheck);
    // An empty directory means sealing failed.
    if (record.directory.empty()) return std::nullopt;
    return record;
}

AccessFile AccessBook::File(std::vector<AccessRecord> records) const {
    AccessFile file;
    file.asksName = asksName_;
    file.kdf = kdf_;
    file.salt = salt_;
    // Records keep the caller's order, and Open takes the front one as the newest.
    file.records = std::move(records);
    return file;
}

std::vector<AccessEntry> AccessBook::People() const {
    std::vector<AccessEntry> people;
    // In entries_ order, which is the order people were added.
    std::copy_if(entries_.begin(), entries_.end(), std::back_inserter(people), IsPerson);
    return people;
}

std::vector<std::string> AccessBook::Pages() const {
    std::vector<std::string> pages;
    for (const AccessEntry& entry : entries_) {
        if (!entry.HasKey()) pages.push_back(entry.name);
    }
    return pages;
}

bool AccessBook::HasRecovery() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const AccessEntry& entry) {
        return entry.kind == AccessEntry::Kind::Recovery;
    });
}

}  // namespace nemora::engine::strong
