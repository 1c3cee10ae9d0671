/*
 * Encodes and decodes standard padded base64 through libsodium, after checking the text's letters
 * and length.
 */
#include "engine/strong/Base64Text.h"

#include <new>
#include <sodium.h>

#include "engine/strong/Base64Letters.h"

namespace nemora::engine::strong {
namespace {

constexpr int kVariant = sodium_base64_VARIANT_ORIGINAL;

}  // namespace

bool Base64Text::IsSpelling(std::string_view text) {
    // Padding is counted only at the end. For example, "QQ==" checks "QQ", while "Q===" checks
    // "Q=" and fails because '=' is no letter.
    const std::size_t padded = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    return text.size() % 4 == 0 && Base64Letters::All(text.substr(0, text.size() - padded));
}

std::string Base64Text::Encode(const std::uint8_t* bytes, std::size_t size) {
    // The encoded length counts libsodium's closing zero.
    std::string text(sodium_base64_ENCODED_LEN(size, kVariant), '\0');
    // With no bytes, the buffer holds only the closing zero, which pop_back removes, giving an
    // empty text.
    if (size > 0) sodium_bin2base64(text.data(), text.size(), bytes, size, kVariant);
    text.pop_back();
    return text;
}

Result Base64Text::Decode(std::string_view text, std::vector<std::uint8_t>& bytes) {
    bytes = {};
    if (!IsSpelling(text)) return Result::DataCorrupt;
    if (text.empty()) return Result::Ok;  // libsodium takes no empty buffer
    try {
        // Allots three bytes for every four letters, e.g. 8 letters give room for 6; the resize to
        // `length` takes padding off.
        bytes.resize(text.size() / 4 * 3);
    } catch (const std::bad_alloc&) {
        return Result::ReadFailed;
    }
    std::size_t length = 0;
    const char* end = nullptr;
    // No characters ignored, padding required, and libsodium refuses
    // leftover bits that are not zero.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                          &end, kVariant) != 0 ||
        end != text.data() + text.size()) {
        bytes = {};
        return Result::DataCorrupt;
    }
    bytes.resize(length);
    return Result::Ok;
}

}  // namespace nemora::engine::strong
