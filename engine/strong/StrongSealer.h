#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ResultCode.h"
#include "engine/strong/StrongKey.h"

namespace nemora::engine::strong {

// Seals plain streams (LockedDocument::PlainStream) into strong-lock
// containers under one key: one publishing run, one key, one sealer.
class StrongSealer {
public:
    explicit StrongSealer(const StrongKey& key) : key_(key) {}

    // Fills `container` with header, ciphertext and tag, under a fresh random
    // nonce: sealing the same stream twice gives two different containers.
    // SealFailed, with `container` empty, when the memory cannot be had.
    Result Seal(const std::uint8_t* plain, std::size_t size,
                std::vector<std::uint8_t>& container) const;

    // The plain stream of `container`, sealed under `from`, sealed again
    // under this sealer's key (a new content key for the same page):
    // WrongPassword when `from` is not the container's key, DataCorrupt or
    // DataTruncated for a container that does not open, SealFailed when the
    // memory cannot be had.
    Result Reseal(const std::uint8_t* container, std::size_t size, const StrongKey& from,
                  std::vector<std::uint8_t>& resealed) const;

private:
    StrongKey key_;
};

}  // namespace nemora::engine::strong
