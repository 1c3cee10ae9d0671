#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ResultCode.h"
#include "engine/strong/AccessFormat.h"

namespace nemora::engine::strong {

// What only the program reads in a record: who each slot is for, with
// their public key and when they were added, and the pages the run wrote.
// Sealed under a key taken from the record's content key, so only people
// listed can read the names (often e-mail addresses) in a public file.
struct AccessEntry {
    enum class Kind : std::uint8_t { Person = 1, Recovery = 2, Page = 3 };
    Kind kind = Kind::Person;
    std::uint64_t added = 0;     // seconds since 1970; 0 for a page
    std::string name;            // a person's name, or a page's path
    PublicKeyBytes publicKey{};  // a person's and the recovery key's

    bool HasKey() const { return kind != Kind::Page; }
    bool operator==(const AccessEntry&) const = default;
};

class AccessDirectory {
public:
    // The entries sealed under `content`'s directory key, for the record
    // of `recordCheck` in the file of `salt`: nonce, ciphertext, tag.
    // Empty when a name is longer than 65,535 bytes or the memory fails.
    static std::vector<std::uint8_t> Seal(const std::vector<AccessEntry>& entries,
                                          const KeyBytes& content, const SaltBytes& salt,
                                          const KeyCheckBytes& recordCheck);

    // DataCorrupt when the tag fails or the entries do not read whole.
    static Result Open(const std::vector<std::uint8_t>& sealed, const KeyBytes& content,
                       const SaltBytes& salt, const KeyCheckBytes& recordCheck,
                       std::vector<AccessEntry>& entries);
};

}  // namespace nemora::engine::strong
