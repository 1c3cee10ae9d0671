/*
 * Seals a record's entries into a directory and opens it again. Seal writes the entries as a
 * little-endian byte list and encrypts it with XChaCha20-Poly1305, and Open checks the tag before
 * walking the plain bytes with Cursor and ReadEntry. Both derive the key with DirectoryKey and
 * bind the same salt and record key check through AssociatedData, so a directory copied into
 * another record or file fails its tag.
 */
#include "engine/strong/AccessDirectory.h"

#include <algorithm>
#include <new>
#include <sodium.h>

namespace nemora::engine::strong {
namespace {

using Associated = std::array<std::uint8_t, kSaltSize + kKeyCheckSize>;

// Salt first, then the record's key check; together they fill the array exactly.
Associated AssociatedData(const SaltBytes& salt, const KeyCheckBytes& recordCheck) {
    Associated data{};
    std::copy(recordCheck.begin(), recordCheck.end(),
              std::copy(salt.begin(), salt.end(), data.begin()));
    return data;
}

// BLAKE2b keyed with the content key over the directory label, so the directory is never sealed
// with the content key itself.
bool DirectoryKey(const KeyBytes& content, KeyBytes& key) {
    return crypto_generichash_blake2b(
               key.data(), key.size(),
               reinterpret_cast<const unsigned char*>(kDirectoryKeyText.data()),
               kDirectoryKeyText.size(), content.data(), content.size()) == 0;
}

void PutLe(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Reads little-endian integers and byte runs off the front of the plain
// entries; every read says whether the bytes were there.
class Cursor {
public:
    Cursor(const std::uint8_t* at, std::size_t left) : at_(at), left_(left) {}
    // Assembles the bytes least significant first, e.g. 0x34 0x12 with bytes 2 gives 0x1234;
    // nothing is consumed when too few remain.
    bool Take(std::uint64_t& value, int bytes) {
        if (left_ < static_cast<std::size_t>(bytes)) return false;
        value = 0;
        for (int i = 0; i < bytes; ++i) value |= std::uint64_t{at_[i]} << (8 * i);
        Skip(static_cast<std::size_t>(bytes));
        return true;
    }
    bool Take(std::uint8_t* out, std::size_t size) {
        if (left_ < size) return false;
        std::copy(at_, at_ + size, out);
        Skip(size);
        return true;
    }
    bool Done() const { return left_ == 0; }

private:
    void Skip(std::size_t size) {
        at_ += size;
        left_ -= size;
    }
    const std::uint8_t* at_;
    std::size_t left_;
};

// Reads one entry in Seal's layout: kind (1 byte, only 1 to 3), added (8), name length (2), the
// name, and the public key unless the entry is a page. Returns false on an unknown kind or any
// short read, leaving `entry` partly filled.
bool ReadEntry(Cursor& cursor, AccessEntry& entry) {
    std::uint64_t kind = 0;
    std::uint64_t length = 0;
    if (!cursor.Take(kind, 1) || kind < 1 || kind > 3 || !cursor.Take(entry.added, 8) ||
        !cursor.Take(length, 2)) {
        return false;
    }
    entry.kind = static_cast<AccessEntry::Kind>(kind);
    entry.name.resize(length);
    if (!cursor.Take(reinterpret_cast<std::uint8_t*>(entry.name.data()), length)) return false;
    return !entry.HasKey() || cursor.Take(entry.publicKey.data(), entry.publicKey.size());
}

}  // namespace

std::vector<std::uint8_t> AccessDirectory::Seal(const std::vector<AccessEntry>& entries,
                                                const KeyBytes& content, const SaltBytes& salt,
                                                const KeyCheckBytes& recordCheck) {
    try {
        std::vector<std::uint8_t> plain;
        PutLe(plain, entries.size(), 4);
        for (const AccessEntry& entry : entries) {
            // The name length is stored in two bytes, so a longer name cannot be written and the
            // whole directory is refused.
            if (entry.name.size() > 0xFFFF) return {};
            PutLe(plain, static_cast<std::uint8_t>(entry.kind), 1);
            PutLe(plain, entry.added, 8);
            PutLe(plain, entry.name.size(), 2);
            plain.insert(plain.end(), entry.name.begin(), entry.name.end());
            if (entry.HasKey())
                plain.insert(plain.end(), entry.publicKey.begin(), entry.publicKey.end());
        }
        KeyBytes key{};
        if (sodium_init() < 0 || !DirectoryKey(content, key)) return {};
        // The sealed layout is a random nonce, ciphertext as long as the plain bytes, then the
        // tag. For example, one person named "ann" makes 4+1+8+2+3+32 = 50 plain bytes, so
        // kNonceSize + 50 + kTagSize sealed.
        std::vector<std::uint8_t> sealed(kNonceSize + plain.size() + kTagSize);
        randombytes_buf(sealed.data(), kNonceSize);
        const Associated associated = AssociatedData(salt, recordCheck);
        (void)crypto_aead_xchacha20poly1305_ietf_encrypt(
            sealed.data() + kNonceSize, nullptr, plain.data(), plain.size(), associated.data(),
            associated.size(), nullptr, sealed.data(), key.data());
        sodium_memzero(key.data(), key.size());
        return sealed;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

Result AccessDirectory::Open(const std::vector<std::uint8_t>& sealed, const KeyBytes& content,
                             const SaltBytes& salt, const KeyCheckBytes& recordCheck,
                             std::vector<AccessEntry>& entries) {
    entries.clear();
    // Below this size there is no room for a nonce, a tag and the 4-byte count, and the size given
    // to `plain` would wrap.
    if (sealed.size() < kLeastDirectorySize) return Result::DataCorrupt;
    try {
        KeyBytes key{};
        if (sodium_init() < 0 || !DirectoryKey(content, key)) return Result::ReadFailed;
        std::vector<std::uint8_t> plain(sealed.size() - kNonceSize - kTagSize);
        const Associated associated = AssociatedData(salt, recordCheck);
        const int opened = crypto_aead_xchacha20poly1305_ietf_decrypt(
            plain.data(), nullptr, nullptr, sealed.data() + kNonceSize, sealed.size() - kNonceSize,
            associated.data(), associated.size(), sealed.data(), key.data());
        sodium_memzero(key.data(), key.size());
        // Nothing is parsed until the tag has checked, so the reader only walks authenticated
        // bytes.
        if (opened != 0) return Result::DataCorrupt;
        Cursor cursor(plain.data(), plain.size());
        std::uint64_t count = 0;
        if (!cursor.Take(count, 4)) return Result::DataCorrupt;
        // The count is not used to allocate: each entry must find its own bytes, so a huge count
        // fails at the first short read. The list is cleared on every failure.
        for (std::uint64_t i = 0; i < count; ++i) {
            AccessEntry entry;
            if (!ReadEntry(cursor, entry)) {
                entries.clear();
                return Result::DataCorrupt;
            }
            entries.push_back(std::move(entry));
        }
        // Trailing bytes after the last entry make the directory corrupt even though the tag held.
        if (!cursor.Done()) {
            entries.clear();
            return Result::DataCorrupt;
        }
        return Result::Ok;
    } catch (const std::bad_alloc&) {
        entries.clear();
        return Result::ReadFailed;
    }
}

}  // namespace nemora::engine::strong
