#include "engine/strong/Base64Letters.h"

#include <array>

namespace nemora::engine::strong {
namespace {

constexpr std::array<bool, 256> kLetters = [] {
    std::array<bool, 256> letters{};
    for (const char c :
         std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"))
        letters[static_cast<unsigned char>(c)] = true;
    return letters;
}();

}  // namespace

bool Base64Letters::All(std::string_view text) {
    bool all = true;
    // No early exit: a loop without one runs several bytes at a time.
    for (const char c : text) all &= kLetters[static_cast<unsigned char>(c)];
    return all;
}

}  // namespace nemora::engine::strong
