#pragma once

#include <optional>
#include <string>

#include "engine/FileLayer.h"
#include "engine/ResultCode.h"
#include "engine/strong/AccessFile.h"
#include "publish/PublicationOutcome.h"

namespace nemora::publish {

// The access file at the top of a published output: reading it, writing it
// whole through the file layer, and finding the one a page was sealed for.
class AccessFolder {
public:
    static std::string PathIn(const std::string& top);

    // Ok with `file`; CannotOpen when there is none, DataCorrupt or
    // DataTruncated when it does not read.
    static engine::Result Read(const std::string& top, engine::strong::AccessFile& file);

    // Replaces the access file at `top` whole: Ok, or the failure naming it.
    static PublicationOutcome Write(engine::FileLayer& files, const std::string& top,
                                    const engine::strong::AccessFile& file);

    // The folder whose access file has `salt`: the page's own folder or one
    // above it, the nearest first (a page names its access file relative to
    // itself, but a copy of the page may have been moved with its site).
    static std::optional<std::string> TopFor(const std::string& pagePath,
                                             const engine::strong::SaltBytes& salt);
};

}  // namespace nemora::publish
