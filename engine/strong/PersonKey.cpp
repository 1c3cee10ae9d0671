/*
 * Derives one person's access-file keys with libsodium. Each factory sets the wrapping key W in
 * its own way: Argon2id of a password, a W kept before, or keyed BLAKE2b of recovery bytes. It
 * then calls Complete, which takes the secret, the public key and the slot check from W in turn,
 * so one W always gives the same three. Any failure gives nullopt.
 */
#include "engine/strong/PersonKey.h"

#include <new>
#include <sodium.h>
#include <string>

#include "engine/SecretString.h"

namespace nemora::engine::strong {
namespace {

bool SodiumReady() {
    // sodium_init runs on the first call only; the static is initialised once even across threads,
    // and a failure stays cached.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

template <std::size_t N, std::size_t K>
bool KeyedHash(const std::array<std::uint8_t, K>& key, std::string_view text,
               std::array<std::uint8_t, N>& out) {
    // False when libsodium refuses the sizes.
    return crypto_generichash_blake2b(out.data(), out.size(),
                                      reinterpret_cast<const unsigned char*>(text.data()),
                                      text.size(), key.data(), key.size()) == 0;
}

}  // namespace

std::optional<PersonKey> PersonKey::FromPassword(std::string_view nameUtf8,
                                                 std::string_view passwordUtf8, bool withName,
                                                 const SaltBytes& salt,
                                                 const KdfParameters& parameters) {
    if (!parameters.WithinLimits() || !SodiumReady()) return std::nullopt;
    // The name and the password as one input, wiped with the string.
    std::string joined;
    // Reserved at once: a buffer that grows leaves the bytes behind.
    joined.reserve(nameUtf8.size() + 1 + passwordUtf8.size());
    // The zero byte keeps the split: name "ab" with password "c" hashes "ab\0c", while name "a"
    // with password "bc" hashes "a\0bc".
    if (withName) joined.append(nameUtf8).push_back('\0');
    joined.append(passwordUtf8);
    const SecretString input(std::move(joined));
    PersonKey key;
    // memoryKiB is widened to size_t before multiplying: 65536 KiB asks Argon2id for 67108864
    // bytes.
    const bool derived =
        crypto_pwhash(key.wrapping_.data(), key.wrapping_.size(), input.View().data(),
                      input.View().size(), salt.data(), parameters.passes,
                      std::size_t{parameters.memoryKiB} * 1024, crypto_pwhash_ALG_ARGON2ID13) == 0;
    if (!derived || !key.Complete()) return std::nullopt;
    return key;
}

std::optional<PersonKey> PersonKey::FromWrappingKey(const KeyBytes& wrapping) {
    if (!SodiumReady()) return std::nullopt;
    PersonKey key;
    key.wrapping_ = wrapping;
    if (!key.Complete()) return std::nullopt;
    return key;
}

std::optional<PersonKey> PersonKey::FromRecovery(const RecoveryKey& recovery) {
    if (!SodiumReady()) return std::nullopt;
    PersonKey key;
    // W is the keyed BLAKE2b of the fixed label kRecoveryText under the 20 recovery bytes.
    if (!KeyedHash(recovery.Raw(), kRecoveryText, key.wrapping_) || !key.Complete()) {
        return std::nullopt;
    }
    return key;
}

KeyCheckBytes PersonKey::SlotCheckOf(const PublicKeyBytes& publicKey) {
    KeyCheckBytes check{};
    (void)KeyedHash(publicKey, kSlotCheckText, check);
    return check;
}

bool PersonKey::Complete() {
    static_assert(crypto_scalarmult_curve25519_BYTES == kPublicKeySize);
    // Each value comes from the one before, so W must be set first and the order cannot change.
    if (!KeyedHash(wrapping_, kSecretKeyText, secret_)) return false;
    if (crypto_scalarmult_curve25519_base(public_.data(), secret_.data()) != 0) return false;
    slotCheck_ = SlotCheckOf(public_);
    return true;
}

std::optional<KeyBytes> PersonKey::SharedWith(const PublicKeyBytes& other) const {
    KeyBytes shared{};
    // libsodium refuses an all-zero result itself.
    if (crypto_scalarmult_curve25519(shared.data(), secret_.data(), other.data()) != 0) {
        return std::nullopt;
    }
    return shared;
}

PersonKey::~PersonKey() {
    // Only W and the secret are wiped; the public key and the slot check stay as they are.
    sodium_memzero(wrapping_.data(), wrapping_.size());
    sodium_memzero(secret_.data(), secret_.size());
}

}  // namespace nemora::engine::strong
