/*
 * Wraps a content key for one person's X25519 public key and opens it again with that person's
 * key. Wrap makes a one-time key pair, takes the shared secret with the person's public key and
 * derives the slot key with SlotKey; Open recomputes that secret from the one-time public key the
 * slot carries. Both bind the slot to the salt, record check and slot check through
 * AssociatedData. WriteTo and ReadFrom move the fields at the AccessFormat offsets.
 */
#include "engine/strong/AccessSlot.h"

#include <algorithm>
#include <sodium.h>

namespace nemora::engine::strong {
namespace {

// The slot key: BLAKE2b keyed with the shared secret of the label, the
// one-time public key and the person's, so one shared secret keys one slot.
bool SlotKey(const KeyBytes& shared, const PublicKeyBytes& ephemeral, const PublicKeyBytes& person,
             KeyBytes& key) {
    crypto_generichash_blake2b_state state;
    const bool ok =
        crypto_generichash_blake2b_init(&state, shared.data(), shared.size(), key.size()) == 0 &&
        crypto_generichash_blake2b_update(
            &state, reinterpret_cast<const unsigned char*>(kSlotKeyText.data()),
            kSlotKeyText.size()) == 0 &&
        crypto_generichash_blake2b_update(&state, ephemeral.data(), ephemeral.size()) == 0 &&
        crypto_generichash_blake2b_update(&state, person.data(), person.size()) == 0 &&
        crypto_generichash_blake2b_final(&state, key.data(), key.size()) == 0;
    // The state is keyed with the shared secret, so it is wiped whatever the outcome.
    sodium_memzero(&state, sizeof state);
    return ok;
}

using Associated = std::array<std::uint8_t, kSaltSize + 2 * kKeyCheckSize>;

// Salt, record check and slot check, in that order; changing any of them in the file makes the
// slot's tag fail.
Associated AssociatedData(const SaltBytes& salt, const KeyCheckBytes& recordCheck,
                          const KeyCheckBytes& slotCheck) {
    Associated data{};
    auto at = std::copy(salt.begin(), salt.end(), data.begin());
    at = std::copy(recordCheck.begin(), recordCheck.end(), at);
    std::copy(slotCheck.begin(), slotCheck.end(), at);
    return data;
}

// Zeroes its key when it leaves scope, on the early returns as well as the normal one.
struct Wiped {
    KeyBytes bytes{};
    ~Wiped() { sodium_memzero(bytes.data(), bytes.size()); }
};

}  // namespace

std::optional<AccessSlot> AccessSlot::Wrap(const KeyBytes& content, const PublicKeyBytes& person,
                                           const SaltBytes& salt,
                                           const KeyCheckBytes& recordCheck) {
    if (sodium_init() < 0) return std::nullopt;
    AccessSlot slot;
    slot.check = PersonKey::SlotCheckOf(person);
    Wiped secret;
    // A fresh random secret for each slot, so two slots for the same person never share a one-time
    // key.
    randombytes_buf(secret.bytes.data(), secret.bytes.size());
    Wiped shared;
    Wiped key;
    // libsodium's scalar multiplication fails when its result is all zero, which is how a public
    // key of small order ends in nullopt.
    if (crypto_scalarmult_curve25519_base(slot.ephemeral.data(), secret.bytes.data()) != 0 ||
        crypto_scalarmult_curve25519(shared.bytes.data(), secret.bytes.data(), person.data()) !=
            0 ||
        !SlotKey(shared.bytes, slot.ephemeral, person, key.bytes)) {
        return std::nullopt;
    }
    randombytes_buf(slot.nonce.data(), slot.nonce.size());
    const Associated associated = AssociatedData(salt, recordCheck, slot.check);
    (void)crypto_aead_xchacha20poly1305_ietf_encrypt(
        slot.wrapped.data(), nullptr, content.data(), content.size(), associated.data(),
        associated.size(), nullptr, slot.nonce.data(), key.bytes.data());
    return slot;
}

std::optional<KeyBytes> AccessSlot::Open(const PersonKey& person, const SaltBytes& salt,
                                         const KeyCheckBytes& recordCheck) const {
    const std::optional<KeyBytes> shared = person.SharedWith(ephemeral);
    if (!shared) return std::nullopt;
    Wiped key;
    // The person's own public key goes into the derivation, as Wrap used the recipient's key, so
    // the slot key matches only for the slot's owner.
    if (!SlotKey(*shared, ephemeral, person.Public(), key.bytes)) return std::nullopt;
    const Associated associated = AssociatedData(salt, recordCheck, check);
    KeyBytes content{};
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            content.data(), nullptr, nullptr, wrapped.data(), wrapped.size(), associated.data(),
            associated.size(), nonce.data(), key.bytes.data()) != 0) {
        return std::nullopt;
    }
    return content;
}

// `out` must have room for kSlotSize bytes; the fields go at the AccessFormat offsets.
void AccessSlot::WriteTo(std::uint8_t* out) const {
    std::copy(check.begin(), check.end(), out + kSlotCheckAt);
    std::copy(ephemeral.begin(), ephemeral.end(), out + kSlotEphemeralAt);
    std::copy(nonce.begin(), nonce.end(), out + kSlotNonceAt);
    std::copy(wrapped.begin(), wrapped.end(), out + kSlotWrappedAt);
}

// Reads kSlotSize bytes from `in` without a size check; ParseRecord bounds them first.
AccessSlot AccessSlot::ReadFrom(const std::uint8_t* in) {
    AccessSlot slot;
    std::copy(in + kSlotCheckAt, in + kSlotEphemeralAt, slot.check.begin());
    std::copy(in + kSlotEphemeralAt, in + kSlotNonceAt, slot.ephemeral.begin());
    std::copy(in + kSlotNonceAt, in + kSlotWrappedAt, slot.nonce.begin());
    std::copy(in + kSlotWrappedAt, in + kSlotSize, slot.wrapped.begin());
    return slot;
}

}  // namespace nemora::engine::strong
