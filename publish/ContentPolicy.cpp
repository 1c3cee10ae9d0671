#include "publish/ContentPolicy.h"

namespace nemora::publish {

std::string ContentPolicy::For(bool sealedSite) {
    // 'wasm-unsafe-eval': Argon2id, BLAKE2b and the stream reader are
    // WebAssembly; without it the page falls back to plain script, several
    // times slower. base-uri and object-src: nothing of Nemora's needs them.
    if (!sealedSite) {
        return "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; "
               "object-src 'none'; base-uri 'none'";
    }
    // The loader opens each sealed file into a blob: URL: scripts,
    // stylesheets, images, media and fonts load from it, and the page's
    // XMLHttpRequest of a sealed file is answered from it.
    return "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' blob:; "
           "style-src 'self' blob:; img-src 'self' blob:; media-src 'self' blob:; "
           "font-src 'self' blob:; connect-src 'self' blob:; object-src 'none'; base-uri 'none'";
}

std::string ContentPolicy::HeadersFile(const std::string& policy) {
    return "/*\n  Content-Security-Policy: " + policy + "\n";
}

}  // namespace nemora::publish
