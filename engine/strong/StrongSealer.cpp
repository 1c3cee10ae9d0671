/*
 * Seals a plain stream into a container: the header carries the key's version, parameters, salt
 * and key check plus a fresh random nonce, and XChaCha20-Poly1305 enciphers the stream with that
 * whole header as associated data, so the tag also guards every header byte. Reseal parses the
 * container's header, compares key checks, opens it under the old key, hands the plain bytes to
 * Seal and then wipes them.
 */
#include "engine/strong/StrongSealer.h"

#include <new>
#include <sodium.h>

namespace nemora::engine::strong {

Result StrongSealer::Seal(const std::uint8_t* plain, std::size_t size,
                          std::vector<std::uint8_t>& container) const {
    ContainerHeader header{key_.Version(), key_.Parameters(), key_.Salt(), {}, key_.KeyCheck()};
    // libsodium is ready: the key came from StrongKey::Derive.
    randombytes_buf(header.nonce.data(), header.nonce.size());
    try {
        // Header, ciphertext of the same length as the stream, then the tag: a 1000-byte stream
        // gives 72 + 1000 + 16 = 1088 bytes.
        container.resize(kHeaderSize + size + kTagSize);
    } catch (const std::bad_alloc&) {
        container = {};
        return Result::SealFailed;
    }
    WriteHeader(header, container.data());
    // Straight from the caller's stream into the container: a page of some
    // MB is not copied once more on its way.
    (void)crypto_aead_xchacha20poly1305_ietf_encrypt(container.data() + kHeaderSize, nullptr, plain,
                                                     size, container.data(), kHeaderSize, nullptr,
                                                     header.nonce.data(), key_.CipherKey().data());
    return Result::Ok;
}

Result StrongSealer::Reseal(const std::uint8_t* container, std::size_t size, const StrongKey& from,
                            std::vector<std::uint8_t>& resealed) const {
    resealed = {};
    ContainerHeader header;
    if (const Result parsed = ParseHeader(container, size, header); parsed != Result::Ok) {
        return parsed;
    }
    // Constant-time comparison of the key checks, so a wrong key is reported before any decryption
    // is tried.
    if (sodium_memcmp(from.KeyCheck().data(), header.keyCheck.data(), kKeyCheckSize) != 0) {
        return Result::WrongPassword;
    }
    std::vector<std::uint8_t> plain;
    try {
        // ParseHeader has already answered DataTruncated for anything shorter than 88 bytes, so
        // this cannot wrap: a 1088-byte container gives 1000 plain bytes.
        plain.resize(size - kSmallestContainer);
    } catch (const std::bad_alloc&) {
        return Result::SealFailed;
    }
    // The ciphertext length includes the tag, and the header is the associated data, so a changed
    // header byte also fails here.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            plain.data(), nullptr, nullptr, container + kHeaderSize, size - kHeaderSize, container,
            kHeaderSize, header.nonce.data(), from.CipherKey().data()) != 0) {
        return Result::DataCorrupt;
    }
    const Result sealed = Seal(plain.data(), plain.size(), resealed);
    sodium_memzero(plain.data(), plain.size());
    return sealed;
}

}  // namespace nemora::engine::strong
