#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ResultCode.h"
#include "engine/strong/AccessDirectory.h"
#include "engine/strong/AccessFile.h"
#include "engine/strong/PersonKey.h"
#include "engine/strong/StrongKey.h"

namespace nemora::engine::strong {

// An access file as its author changes it: opened by one of its people (or
// the recovery key), it holds the newest content key, who is listed and the
// pages the run wrote, and writes the records of the file again. The
// content keys of every record the person opens are kept, so that pages
// still sealed under an older one (a rotation that stopped) can be read.
class AccessBook {
public:
    // A new book for a run: a new salt and content key, nobody listed yet.
    static AccessBook New(const KdfParameters& parameters, bool asksName);

    // Opens `file` with `person`'s slot: WrongPassword when the newest
    // record has no slot of theirs, DataCorrupt when it or its directory
    // does not open.
    static Result Open(const AccessFile& file, const PersonKey& person, AccessBook& book);

    ~AccessBook();
    AccessBook(const AccessBook&) = default;
    AccessBook& operator=(const AccessBook&) = default;

    enum class Change { Done, NameTaken, NoSuchName, LastPerson, BadName };

    // Lists a person under `name` with their public key.
    Change Add(std::string_view name, const PublicKeyBytes& publicKey, std::uint64_t added);
    // Takes a person off (refused for the last one: nobody would open it).
    Change Remove(std::string_view name);
    void SetRecovery(const PublicKeyBytes& publicKey, std::uint64_t added);
    // Notes a page the run wrote (its path from the access file's folder).
    void AddPage(const std::string& path);
    void SetPages(std::vector<std::string> pages);

    // A new content key; the one before stays known for reading.
    void Rekey();

    // The key that seals the run's containers under the newest content key.
    std::optional<StrongKey> Key() const;
    // The key of the record with `keyCheck`, when the book opened it.
    std::optional<StrongKey> KeyOf(const KeyCheckBytes& keyCheck) const;

    // The newest record, every slot and the directory written afresh;
    // nullopt when a slot cannot be written.
    std::optional<AccessRecord> Record() const;
    // The file with the given records (the newest first).
    AccessFile File(std::vector<AccessRecord> records) const;

    const std::vector<AccessEntry>& Entries() const { return entries_; }
    std::vector<AccessEntry> People() const;
    std::vector<std::string> Pages() const;
    bool HasRecovery() const;
    const SaltBytes& Salt() const { return salt_; }
    const KdfParameters& Parameters() const { return kdf_; }
    bool AsksName() const { return asksName_; }

    // A name a person may be listed under: 1 to 256 bytes of UTF-8 without
    // control characters, not only blanks.
    static bool IsValidName(std::string_view name);

private:
    AccessBook() = default;
    KeyCheckBytes CheckOf(const KeyBytes& content) const;

    bool asksName_ = false;
    KdfParameters kdf_;
    SaltBytes salt_{};
    KeyBytes content_{};
    std::map<KeyCheckBytes, KeyBytes> known_;  // every content key opened, by key check
    std::vector<AccessEntry> entries_;         // people and the recovery key, then pages
};

}  // namespace nemora::engine::strong
