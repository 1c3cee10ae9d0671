#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ResultCode.h"
#include "engine/strong/AccessFormat.h"
#include "engine/strong/AccessSlot.h"
#include "engine/strong/PersonKey.h"
#include "engine/strong/StrongFormat.h"

namespace nemora::engine::strong {

// One content key's slots and its sealed directory.
struct AccessRecord {
    KeyCheckBytes keyCheck{};
    std::vector<AccessSlot> slots;
    std::vector<std::uint8_t> directory;  // sealed: AccessDirectory
};

// A run's access file (docs/strong-format.md): the parameters and salt
// every person's password is stretched with, and one record per content
// key, the newest first (two only while a rotation is under way). Published
// as the script `nemoraAccess("<base64>");` at the top of the run's output.
struct AccessFile {
    static constexpr std::string_view kFileName = "nemora-access.js";

    bool asksName = false;
    KdfParameters kdf;
    SaltBytes salt{};
    std::vector<AccessRecord> records;

    // Checks every size and limit before anything is derived: DataCorrupt
    // for another magic, version, flag, record count, reserved byte,
    // parameters outside the limits, or sizes that do not add up to the
    // file; DataTruncated when it ends inside its header.
    static Result Parse(const std::uint8_t* data, std::size_t size, AccessFile& file);
    std::vector<std::uint8_t> Bytes() const;

    // The script and back, with a sealed file's script's rules.
    std::string Script() const;
    static Result ReadScript(std::string_view script, AccessFile& file);

    // The record whose content key has the key check a container carries.
    const AccessRecord* RecordFor(const KeyCheckBytes& keyCheck) const;

    // The content key of the record for `keyCheck`, opened with `person`'s
    // slot: WrongPassword when no slot is theirs, DataCorrupt when there is
    // no such record or their slot does not open.
    Result Unwrap(const KeyCheckBytes& keyCheck, const PersonKey& person, KeyBytes& content) const;

    // A person's key from their password, with this file's parameters,
    // salt and name rule.
    std::optional<PersonKey> KeyFor(std::string_view nameUtf8, std::string_view passwordUtf8) const;
};

}  // namespace nemora::engine::strong
