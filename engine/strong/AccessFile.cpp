/*
 * Converts an access file between its parsed form, its byte layout and the script that publishes
 * it, and unwraps a record's content key for one person. Parse checks the header, then ParseRecord
 * walks each record with a shared pointer and remaining count, checking every size against what is
 * left before reading. Bytes writes the same layout back, and Script and ReadScript wrap it in
 * base64 between fixed texts. Unwrap finds the record and the person's slot, then accepts the
 * opened key only when it reproduces the record's key check.
 */
#include "engine/strong/AccessFile.h"

#include <algorithm>
#include <cstring>
#include <sodium.h>

#include "engine/strong/Base64Text.h"
#include "engine/strong/StrongKey.h"

namespace nemora::engine::strong {
namespace {

constexpr std::string_view kOpening = "nemoraAccess(\"";
constexpr std::string_view kClosing = "\");\n";

std::uint32_t ReadLe32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
           std::uint32_t{at[3]} << 24;
}

void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

template <std::size_t N>
void Put(std::vector<std::uint8_t>& out, const std::array<std::uint8_t, N>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Reads one record and advances `at` and `left` past it, so the next call starts at the following
// record; any failure ends Parse.
Result ParseRecord(const std::uint8_t*& at, std::size_t& left, AccessRecord& record) {
    if (left < kRecordHeadSize) return Result::DataCorrupt;
    std::copy(at, at + kKeyCheckSize, record.keyCheck.begin());
    const std::uint32_t slots = ReadLe32(at + kKeyCheckSize);
    const std::uint32_t directory = ReadLe32(at + kKeyCheckSize + 4);
    at += kRecordHeadSize;
    left -= kRecordHeadSize;
    if (slots < 1 || slots > kMostSlots || directory < kLeastDirectorySize)
        return Result::DataCorrupt;
    const std::size_t slotBytes = std::size_t{slots} * kSlotSize;
    // The second test compares left - slotBytes rather than adding slotBytes + directory, so the
    // sum cannot wrap. slotBytes itself is at most 65,536 × 112 = 7,340,032.
    if (left < slotBytes || left - slotBytes < directory) return Result::DataCorrupt;
    record.slots.reserve(slots);
    for (std::uint32_t i = 0; i < slots; ++i)
        record.slots.push_back(AccessSlot::ReadFrom(at + i * kSlotSize));
    at += slotBytes;
    record.directory.assign(at, at + directory);
    at += directory;
    left -= slotBytes + directory;
    return Result::Ok;
}

}  // namespace

Result AccessFile::Parse(const std::uint8_t* data, std::size_t size, AccessFile& file) {
    file = {};
    // The size is checked before any header byte is read, including the record count on the next
    // line.
    if (size < kAccessHeaderSize) return Result::DataTruncated;
    const std::uint8_t records = data[kAccessRecordsAt];
    // Corrupt cases are a flag bit other than kAccessAsksName, zero records or more than
    // kMostRecords, and a nonzero reserved byte.
    if (std::memcmp(data, kAccessMagic, sizeof kAccessMagic) != 0 ||
        data[kAccessVersionAt] != kAccessVersion ||
        (data[kAccessFlagsAt] & ~kAccessAsksName) != 0 || records < 1 || records > kMostRecords ||
        data[kAccessReservedAt] != 0) {
        return Result::DataCorrupt;
    }
    file.asksName = (data[kAccessFlagsAt] & kAccessAsksName) != 0;
    file.kdf = {ReadLe32(data + kAccessMemoryAt), ReadLe32(data + kAccessPassesAt),
                ReadLe32(data + kAccessLanesAt)};
    // The stretching parameters are limited before any password is stretched with them.
    if (!file.kdf.WithinLimits()) return Result::DataCorrupt;
    std::copy(data + kAccessSaltAt, data + kAccessHeaderSize, file.salt.begin());
    const std::uint8_t* at = data + kAccessHeaderSize;
    std::size_t left = size - kAccessHeaderSize;
    for (std::uint8_t i = 0; i < records; ++i) {
        AccessRecord record;
        if (const Result parsed = ParseRecord(at, left, record); parsed != Result::Ok) {
            file = {};
            return parsed;
        }
        file.records.push_back(std::move(record));
    }
    // Bytes after the last record mean the sizes do not add up to the file.
    if (left != 0) {
        file = {};
        return Result::DataCorrupt;
    }
    return Result::Ok;
}

// Mirrors Parse's layout field for field: the header, then for each record the key check, slot
// count, directory size, slots and directory.
std::vector<std::uint8_t> AccessFile::Bytes() const {
    std::vector<std::uint8_t> out(std::begin(kAccessMagic), std::end(kAccessMagic));
    out.push_back(kAccessVersion);
    out.push_back(asksName ? kAccessAsksName : 0);
    out.push_back(static_cast<std::uint8_t>(records.size()));
    out.push_back(0);
    PutLe32(out, kdf.memoryKiB);
    PutLe32(out, kdf.passes);
    PutLe32(out, kdf.lanes);
    Put(out, salt);
    for (const AccessRecord& record : records) {
        Put(out, record.keyCheck);
        PutLe32(out, static_cast<std::uint32_t>(record.slots.size()));
        PutLe32(out, static_cast<std::uint32_t>(record.directory.size()));
        const std::size_t slotsAt = out.size();
        out.resize(slotsAt + record.slots.size() * kSlotSize);
        for (std::size_t i = 0; i < record.slots.size(); ++i) {
            record.slots[i].WriteTo(out.data() + slotsAt + i * kSlotSize);
        }
        out.insert(out.end(), record.directory.begin(), record.directory.end());
    }
    return out;
}

std::string AccessFile::Script() const {
    const std::vector<std::uint8_t> bytes = Bytes();
    std::string script(kOpening);
    script.append(Base64Text::Encode(bytes.data(), bytes.size())).append(kClosing);
    return script;
}

Result AccessFile::ReadScript(std::string_view script, AccessFile& file) {
    file = {};
    // The size test refuses texts where the opening and closing overlap on their shared quote. The
    // opening followed by `);` and a newline is 17 bytes and passes both prefix and suffix tests,
    // but it is shorter than 18, so the length below would wrap.
    if (!script.starts_with(kOpening) || !script.ends_with(kClosing) ||
        script.size() < kOpening.size() + kClosing.size()) {
        return Result::DataCorrupt;
    }
    std::vector<std::uint8_t> bytes;
    const Result decoded = Base64Text::Decode(
        script.substr(kOpening.size(), script.size() - kOpening.size() - kClosing.size()), bytes);
    if (decoded != Result::Ok) return decoded;
    return Parse(bytes.data(), bytes.size(), file);
}

// Returns the first record with the key check, or null. The pointer points into `records` and
// holds only while that vector is not changed.
const AccessRecord* AccessFile::RecordFor(const KeyCheckBytes& keyCheck) const {
    const auto found =
        std::find_if(records.begin(), records.end(),
                     [&](const AccessRecord& record) { return record.keyCheck == keyCheck; });
    return found == records.end() ? nullptr : &*found;
}

Result AccessFile::Unwrap(const KeyCheckBytes& keyCheck, const PersonKey& person,
                          KeyBytes& content) const {
    const AccessRecord* record = RecordFor(keyCheck);
    if (record == nullptr) return Result::DataCorrupt;
    // Slots are matched by the person's slot check without any decryption, and only the first
    // matching slot is tried.
    const auto slot =
        std::find_if(record->slots.begin(), record->slots.end(),
                     [&](const AccessSlot& one) { return one.check == person.SlotCheck(); });
    if (slot == record->slots.end()) return Result::WrongPassword;
    // A slot whose tag fails is corrupt, not a wrong password, because its check already named
    // this person.
    const std::optional<KeyBytes> opened = slot->Open(person, salt, keyCheck);
    if (!opened) return Result::DataCorrupt;
    // A slot that opens to a key of another record is damaged as well.
    const std::optional<StrongKey> key = StrongKey::FromContentKey(*opened, salt, kdf);
    // The opened key must derive, with this file's salt and parameters, the same key check the
    // record is filed under.
    if (!key || key->KeyCheck() != keyCheck) return Result::DataCorrupt;
    content = *opened;
    return Result::Ok;
}

std::optional<PersonKey> AccessFile::KeyFor(std::string_view nameUtf8,
                                            std::string_view passwordUtf8) const {
    return PersonKey::FromPassword(nameUtf8, passwordUtf8, asksName, salt, kdf);
}

}  // namespace nemora::engine::strong
