/*
 * Wraps sealed bytes in a one-line script, nemoraSealed("name","base64");, and reads such scripts
 * back. Split is the shared parser: it takes the text between the fixed opening and closing and
 * cuts it at the quote-comma-quote between the two strings. It then checks the name and the base64
 * spelling. ReadSealedScript decodes the whole base64, while IsSealedFileScript decodes just
 * enough to test for a sealed file's header.
 */
#include "engine/strong/SealedScript.h"

#include <algorithm>
#include <array>
#include <new>
#include <sodium.h>

#include "engine/strong/Base64Text.h"
#include "engine/strong/SealedFileFormat.h"

namespace nemora::engine::strong {
namespace {

constexpr std::string_view kOpening = "nemoraSealed(\"";
constexpr std::string_view kBetween = "\",\"";
constexpr std::string_view kClosing = "\");\n";
constexpr std::size_t kMostNameSize = 64;
// The original base64 alphabet with padding, the spelling Base64Text writes.
constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Splits a script into its name and its base64, checked as ReadSealedScript
// checks them but for the base64's last bits; false for any other text.
bool Split(std::string_view script, std::string_view& name, std::string_view& base64) {
    if (!script.starts_with(kOpening) || !script.ends_with(kClosing)) return false;
    const std::string_view inner =
        script.substr(kOpening.size(), script.size() - kOpening.size() - kClosing.size());
    const std::size_t between = inner.find(kBetween);
    // A valid name holds no quote, so the first quote-comma-quote ends it.
    if (between == std::string_view::npos) return false;
    name = inner.substr(0, between);
    base64 = inner.substr(between + kBetween.size());
    return IsSealedScriptName(name) && Base64Text::IsSpelling(base64);
}

}  // namespace

bool IsSealedScriptName(std::string_view name) {
    // From 1 to 64 characters, lower-case letters and digits only: "docs2" passes, while "Docs"
    // and "" do not.
    return !name.empty() && name.size() <= kMostNameSize &&
           std::all_of(name.begin(), name.end(), IsNameCharacter);
}

std::optional<std::string> SealedScript(std::string_view name, const std::uint8_t* bytes,
                                        std::size_t size) {
    if (!IsSealedScriptName(name)) return std::nullopt;
    const std::string base64 = Base64Text::Encode(bytes, size);
    std::string script;
    // Reserved to the exact final length, so the appends allocate once.
    script.reserve(kOpening.size() + name.size() + kBetween.size() + base64.size() +
                   kClosing.size());
    script.append(kOpening).append(name).append(kBetween).append(base64).append(kClosing);
    return script;
}

Result ReadSealedScript(std::string_view script, std::string& name,
                        std::vector<std::uint8_t>& bytes) {
    name.clear();
    // Outputs are cleared first so every failure leaves them empty; the name is set only after the
    // bytes decode.
    bytes = {};
    std::string_view nameText;
    std::string_view base64;
    if (!Split(script, nameText, base64)) return Result::DataCorrupt;
    const Result decoded = Base64Text::Decode(base64, bytes);
    // Decode's DataCorrupt or ReadFailed is passed on unchanged.
    if (decoded != Result::Ok) return decoded;
    name = nameText;
    return Result::Ok;
}

bool IsSealedFileScript(std::string_view script) {
    std::string_view name;
    std::string_view base64;
    // The magic and the version are 9 bytes: 12 characters, no padding.
    constexpr std::size_t kHeadText = (kSealedVersionAt + 1) / 3 * 4;
    if (!Split(script, name, base64) || base64.size() < kHeadText) return false;
    std::uint8_t head[kSealedVersionAt + 1];
    std::size_t length = 0;
    // Only the prefix holding the header is decoded, so a large file's script is never decoded in
    // full just to be recognised; Split has already checked its spelling.
    if (sodium_base642bin(head, sizeof head, base64.data(), kHeadText, nullptr, &length, nullptr,
                          kVariant) != 0 ||
        length != sizeof head) {
        return false;
    }
    return std::equal(std::begin(kSealedMagic), std::end(kSealedMagic), head) &&
           head[kSealedVersionAt] == kSealedVersion;
}

}  // namespace nemora::engine::strong
