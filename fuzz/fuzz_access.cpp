// Property: an access file's reader never crashes or reads out of bounds,
// whatever bytes it is given, and a file it takes writes back to the same
// bytes. Each input is taken three ways:
//  - as a whole access file: refused with nothing kept, or parsed, written
//    back byte for byte, and asked for a content key with one fixed
//    person's key (found or not, never a crash);
//  - as the script that carries one;
//  - as a directory's plain entries, sealed under a fixed content key so
//    that the reading after a verified tag is reached: entries that read
//    are sealed again and read back the same.

#include <cstdint>
#include <cstdlib>
#include <sodium.h>
#include <string_view>
#include <vector>

#include "engine/strong/AccessDirectory.h"
#include "engine/strong/AccessFile.h"
#include "engine/strong/PersonKey.h"

namespace {

using namespace nemora::engine;
using namespace nemora::engine::strong;

const PersonKey& FixedPerson() {
    static const PersonKey key = [] {
        const auto made = PersonKey::FromWrappingKey(KeyBytes{1, 2, 3});
        if (!made) std::abort();
        return *made;
    }();
    return key;
}

void CheckFile(const std::uint8_t* data, std::size_t size) {
    AccessFile file;
    if (AccessFile::Parse(data, size, file) != Result::Ok) {
        if (!file.records.empty()) std::abort();
        return;
    }
    const std::vector<std::uint8_t> written = file.Bytes();
    if (written.size() != size || !std::equal(written.begin(), written.end(), data)) std::abort();
    for (const AccessRecord& record : file.records) {
        KeyBytes content{};
        const Result opened = file.Unwrap(record.keyCheck, FixedPerson(), content);
        if (opened != Result::Ok && opened != Result::WrongPassword &&
            opened != Result::DataCorrupt)
            std::abort();
    }
}

void CheckScript(const std::uint8_t* data, std::size_t size) {
    AccessFile file;
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    if (AccessFile::ReadScript(script, file) == Result::Ok && file.Script() != script) std::abort();
}

// The entries, sealed as the directory seals its plain bytes.
void CheckDirectory(const std::uint8_t* data, std::size_t size) {
    const KeyBytes content{9};
    const SaltBytes salt{};
    const KeyCheckBytes check{};
    KeyBytes key{};
    static constexpr std::string_view kLabel = "Nemora access directory key v1";
    crypto_generichash_blake2b(key.data(), key.size(),
                               reinterpret_cast<const unsigned char*>(kLabel.data()), kLabel.size(),
                               content.data(), content.size());
    std::vector<std::uint8_t> sealed(kNonceSize + size + kTagSize);
    std::uint8_t associated[kSaltSize + kKeyCheckSize] = {};
    crypto_aead_xchacha20poly1305_ietf_encrypt(sealed.data() + kNonceSize, nullptr, data, size,
                                               associated, sizeof associated, nullptr,
                                               sealed.data(), key.data());
    std::vector<AccessEntry> entries;
    if (AccessDirectory::Open(sealed, content, salt, check, entries) != Result::Ok) {
        if (!entries.empty()) std::abort();
        return;
    }
    std::vector<AccessEntry> again;
    if (AccessDirectory::Open(AccessDirectory::Seal(entries, content, salt, check), content, salt,
                              check, again) != Result::Ok ||
        again != entries) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (sodium_init() < 0) std::abort();
    CheckFile(data, size);
    CheckScript(data, size);
    CheckDirectory(data, size);
    return 0;
}
