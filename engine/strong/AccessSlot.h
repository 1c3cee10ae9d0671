#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/strong/AccessFormat.h"
#include "engine/strong/PersonKey.h"

namespace nemora::engine::strong {

// One person's slot in a record of the access file: the run's content key
// M wrapped for the person's public key, so that whoever holds M can write
// it for a person whose password they never see, and only that person's
// secret opens it.
struct AccessSlot {
    KeyCheckBytes check{};
    PublicKeyBytes ephemeral{};
    NonceBytes nonce{};
    std::array<std::uint8_t, kWrappedSize> wrapped{};

    // M wrapped for `person` in the record of `recordCheck`, under a new
    // one-time key pair and nonce; nullopt for a public key of small order.
    static std::optional<AccessSlot> Wrap(const KeyBytes& content, const PublicKeyBytes& person,
                                          const SaltBytes& salt, const KeyCheckBytes& recordCheck);

    // M, or nullopt when the tag fails (another person, a changed byte).
    std::optional<KeyBytes> Open(const PersonKey& person, const SaltBytes& salt,
                                 const KeyCheckBytes& recordCheck) const;

    void WriteTo(std::uint8_t* out) const;
    static AccessSlot ReadFrom(const std::uint8_t* in);
};

}  // namespace nemora::engine::strong
