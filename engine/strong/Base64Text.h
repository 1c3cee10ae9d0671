#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ResultCode.h"

namespace nemora::engine::strong {

// Standard base64 with '=' padding and no line breaks, the one spelling the
// published scripts use: one text for one set of bytes.
class Base64Text {
public:
    // True when `text` is spelt as Encode spells: the alphabet, a length
    // of whole quads, at most two '=' at the end. Its last bits are not
    // checked: that takes decoding.
    static bool IsSpelling(std::string_view text);

    static std::string Encode(const std::uint8_t* bytes, std::size_t size);

    // DataCorrupt, with `bytes` empty, for any other text (another alphabet,
    // missing padding, characters to skip, leftover bits that are not zero);
    // ReadFailed when the memory cannot be had.
    static Result Decode(std::string_view text, std::vector<std::uint8_t>& bytes);
};

}  // namespace nemora::engine::strong
