#pragma once

#include <string>

namespace nemora::publish {

// The Content-Security-Policy that a strong publication needs from the
// server, and the "_headers" file that static hosts read it from. It covers
// Nemora's own files: the page, nemora-strong.js and nemora-strong.css from
// the page's own origin, WebAssembly for the key derivation; for a sealed
// site also the blob: URLs its loader opens files into. What a locked page
// itself needs (its own inline scripts or styles, other hosts) is not
// known here and must be added by the author.
class ContentPolicy {
public:
    static constexpr const char* kHeadersFile = "_headers";

    static std::string For(bool sealedSite);

    // "/*" and the policy as a header line under it, ending in a line feed.
    static std::string HeadersFile(const std::string& policy);
};

}  // namespace nemora::publish
