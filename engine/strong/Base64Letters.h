#pragma once

#include <string_view>

namespace nemora::engine::strong {

// The standard base64 alphabet (A-Z a-z 0-9 + /), checked before libsodium
// decodes: its decoder takes some bytes over 127 for letters.
class Base64Letters {
public:
    // True when every byte of `text` is a letter of the alphabet (padding
    // is no letter). A table, and no early exit, for the megabytes of a
    // site's scripts and a large page's data.
    static bool All(std::string_view text);
};

}  // namespace nemora::engine::strong
