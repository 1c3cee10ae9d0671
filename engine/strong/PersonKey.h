#pragma once

#include <optional>
#include <string_view>

#include "engine/strong/AccessFormat.h"
#include "engine/strong/RecoveryKey.h"
#include "engine/strong/StrongFormat.h"

namespace nemora::engine::strong {

// One person's keys for an access file: the wrapping key W (what a browser
// keeps), the X25519 secret taken from it and its public key, and the
// check that finds their slot. A copy wipes its bytes when it goes.
class PersonKey {
public:
    // W is Argon2id of the password's UTF-8 bytes; with `withName`, of the
    // name's bytes, one zero byte and the password's. nullopt when the
    // parameters are outside the limits or the memory cannot be had.
    static std::optional<PersonKey> FromPassword(std::string_view nameUtf8,
                                                 std::string_view passwordUtf8, bool withName,
                                                 const SaltBytes& salt,
                                                 const KdfParameters& parameters);
    // From a W kept before.
    static std::optional<PersonKey> FromWrappingKey(const KeyBytes& wrapping);
    static std::optional<PersonKey> FromRecovery(const RecoveryKey& recovery);

    // The check a slot for `publicKey` carries: the author writes slots for
    // people whose W they never see.
    static KeyCheckBytes SlotCheckOf(const PublicKeyBytes& publicKey);

    ~PersonKey();
    PersonKey(const PersonKey&) = default;
    PersonKey& operator=(const PersonKey&) = default;

    const KeyBytes& Wrapping() const { return wrapping_; }
    const PublicKeyBytes& Public() const { return public_; }
    const KeyCheckBytes& SlotCheck() const { return slotCheck_; }

    // X25519 of the secret with another's public key; nullopt when it is
    // all zero (a public key of small order).
    std::optional<KeyBytes> SharedWith(const PublicKeyBytes& other) const;

private:
    PersonKey() = default;
    bool Complete();

    KeyBytes wrapping_{};
    KeyBytes secret_{};
    PublicKeyBytes public_{};
    KeyCheckBytes slotCheck_{};
};

}  // namespace nemora::engine::strong
