#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/strong/StrongFormat.h"

// Constants of a run's access file, version 1 (docs/strong-format.md): who
// may open the run's containers, one slot per person, each wrapping the
// run's content key for that person's public key. Every reader holds the
// same numbers; none may change within a version.
namespace nemora::engine::strong {

constexpr std::uint8_t kAccessMagic[8] = {'N', 'E', 'M', 'O', 'R', 'A', '-', 'A'};
constexpr std::uint8_t kAccessVersion = 1;
constexpr std::uint8_t kAccessAsksName = 0x01;  // the only flag

constexpr std::size_t kAccessVersionAt = sizeof kAccessMagic;
constexpr std::size_t kAccessFlagsAt = kAccessVersionAt + 1;
constexpr std::size_t kAccessRecordsAt = kAccessFlagsAt + 1;
constexpr std::size_t kAccessReservedAt = kAccessRecordsAt + 1;
constexpr std::size_t kAccessMemoryAt = kAccessReservedAt + 1;
constexpr std::size_t kAccessPassesAt = kAccessMemoryAt + 4;
constexpr std::size_t kAccessLanesAt = kAccessPassesAt + 4;
constexpr std::size_t kAccessSaltAt = kAccessLanesAt + 4;
constexpr std::size_t kAccessHeaderSize = kAccessSaltAt + kSaltSize;
static_assert(kAccessHeaderSize == 40, "the access file's header is fixed by its version 1");

// A record: the key check of its content key, its slot count, its
// directory's size, then the slots and the directory.
constexpr std::size_t kRecordHeadSize = kKeyCheckSize + 4 + 4;
// More than one only while a change of key is under way: the new key and
// each older one that pages on the disk are still sealed under (a change
// that stopped, completed by the next).
constexpr std::size_t kMostRecords = 4;
constexpr std::uint32_t kMostSlots = 65536;

// A slot: check, the writer's one-time public key, nonce, the content key
// sealed with its tag.
constexpr std::size_t kPublicKeySize = 32;
constexpr std::size_t kWrappedSize = kKeySize + kTagSize;
constexpr std::size_t kSlotCheckAt = 0;
constexpr std::size_t kSlotEphemeralAt = kSlotCheckAt + kKeyCheckSize;
constexpr std::size_t kSlotNonceAt = kSlotEphemeralAt + kPublicKeySize;
constexpr std::size_t kSlotWrappedAt = kSlotNonceAt + kNonceSize;
constexpr std::size_t kSlotSize = kSlotWrappedAt + kWrappedSize;
static_assert(kSlotSize == 112, "a slot's size is fixed by version 1 of the access file");

// The smallest sealed directory: its nonce, an entry count and the tag.
constexpr std::size_t kLeastDirectorySize = kNonceSize + 4 + kTagSize;

// The labels the keys are taken with (keyed BLAKE2b of the text).
constexpr std::string_view kSecretKeyText = "Nemora access secret key v1";
constexpr std::string_view kSlotCheckText = "Nemora access slot check v1";
constexpr std::string_view kSlotKeyText = "Nemora access slot key v1";
constexpr std::string_view kDirectoryKeyText = "Nemora access directory key v1";
constexpr std::string_view kRecoveryText = "Nemora access recovery v1";

using PublicKeyBytes = std::array<std::uint8_t, kPublicKeySize>;

}  // namespace nemora::engine::strong
