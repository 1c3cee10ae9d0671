/*
 * Turns a recovery key's 20 random bytes into text and back. Text writes the prefix and then 32
 * base32 letters, five bits at a time from the top. Parse trims blanks, matches the prefix in any
 * case, skips dashes and packs the letters back eight bits at a time. The destructor wipes each
 * copy's bytes.
 */
#include "engine/strong/RecoveryKey.h"

#include <cctype>
#include <sodium.h>

namespace nemora::engine::strong {
namespace {

constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz234567";
// 160 bits make exactly 32 letters of five bits, so no letter is padded.
constexpr std::size_t kLetters = RecoveryKey::kSize * 8 / 5;  // 32: no padding
constexpr std::size_t kGroup = 8;

int LetterValue(char c) {
    // Upper case folds to lower first; anything outside the alphabet gives -1.
    const std::size_t at =
        kAlphabet.find(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

bool StartsWithPrefix(std::string_view text) {
    if (text.size() < RecoveryKey::kPrefix.size()) return false;
    for (std::size_t i = 0; i < RecoveryKey::kPrefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != RecoveryKey::kPrefix[i])
            return false;
    }
    return true;
}

}  // namespace

RecoveryKey RecoveryKey::New() {
    [[maybe_unused]] const int ready = sodium_init();
    RecoveryKey key;
    randombytes_buf(key.bytes_.data(), key.bytes_.size());
    return key;
}

bool RecoveryKey::LooksLikeOne(std::string_view text) {
    return StartsWithPrefix(Trimmed(text));
}

std::optional<RecoveryKey> RecoveryKey::Parse(std::string_view text) {
    text = Trimmed(text);
    if (!StartsWithPrefix(text)) return std::nullopt;
    text.remove_prefix(kPrefix.size());
    RecoveryKey key;
    std::uint32_t buffer = 0;
    int bits = 0;
    std::size_t letters = 0;
    std::size_t out = 0;
    for (char c : text) {
        // Dashes are skipped wherever they stand and however many there are, not only between
        // groups.
        if (c == '-') continue;
        const int value = LetterValue(c);
        // The count test stops a 33rd letter before it could write past bytes_.
        if (value < 0 || letters == kLetters) return std::nullopt;
        ++letters;
        buffer = (buffer << 5) | static_cast<std::uint32_t>(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            // The cast keeps the 8 bits just completed; older bits shifted out of the buffer are
            // no longer needed.
            key.bytes_[out++] = static_cast<std::uint8_t>(buffer >> bits);
        }
    }
    // Fewer letters leave bytes unfilled and are refused; 32 letters leave no bits over.
    if (letters != kLetters) return std::nullopt;
    return key;
}

std::string RecoveryKey::Text() const {
    std::string text(kPrefix);
    std::uint32_t buffer = 0;
    int bits = 0;
    std::size_t letters = 0;
    for (std::uint8_t byte : bytes_) {
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            // Dashes go before letters 8, 16 and 24, never at the end.
            if (letters > 0 && letters % kGroup == 0) text += '-';
            text += kAlphabet[(buffer >> bits) & 31];
            ++letters;
        }
    }
    return text;
}

RecoveryKey::~RecoveryKey() {
    sodium_memzero(bytes_.data(), bytes_.size());
}

}  // namespace nemora::engine::strong
