#pragma once

#include <functional>
#include <string>

#include "publish/IdentifierSource.h"
#include "publish/PublicationOptions.h"

namespace nemora::publish {

// The values of the loader page's markers %0 to %6, as the bytes that go
// into the page (code page 932).
struct TemplateValues {
    static constexpr const char* kDecoderPage = "decoder.htm";

    // Where a loader page stands from the decoder page it uses: beside it
    // (both empty), or below it, as a site's pages stand below the one
    // decoder at the site's top. `up` leads from the page's folder to the
    // decoder's ("../" once a folder), `down` from the decoder's folder to
    // the page's (ending in '/'), as file-system names.
    struct DecoderPlace {
        std::string up;
        std::string down;
    };

    std::string dataFile;       // %0: the data file's path from the decoder page, URL-escaped
    std::string prompt;         // %1: markup-escaped, "Password" when empty (page language)
    std::string cookieKey;      // %2: markup-escaped; nothing is written when cookies are off
    std::string keepDays;       // %3: a number literal
    std::string askSaveCookie;  // %4: "true" or "false"
    bool cookieOn = false;
    // %5: a new decoder window name at each occurrence.
    std::function<std::string()> windowName;
    std::string decoder = kDecoderPage;  // %6: the decoder page's path from the loader page

    // Values 0 to 4 and 6 for the page file `pageFileName` published with
    // `options`, its decoder page at `place`; value 5 from `identifiers`,
    // which must outlive the values.
    static TemplateValues From(const std::string& pageFileName, const PublicationOptions& options,
                               IdentifierSource& identifiers, const DecoderPlace& place = {});
};

}  // namespace nemora::publish
