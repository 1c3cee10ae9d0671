#pragma once

#include <cstddef>
#include <string>

#include "engine/FileLayer.h"
#include "engine/strong/AccessBook.h"
#include "engine/strong/AccessFile.h"
#include "publish/PublicationOutcome.h"

namespace nemora::publish {

// Gives a published output a new content key: every sealed file of its
// site and every page sealed again under it, and the access file's slots
// written for the people the book lists (after a removal, without the one
// removed). The order keeps every page open for every person listed in the
// access file as it was, wherever the run stops (a full disk, a signal, a
// crash): new sealed files under new names, the access file with the new
// record and the old ones, the pages (each written beside itself, all
// flushed at once, then each renamed over its page), the access file with
// the new record alone, and last the old sealed files removed. A run that
// stopped is completed by the next one.
class AccessRotation {
public:
    struct Outcome {
        PublicationOutcome written;  // Ok, or the failure that stopped the run
        std::size_t files = 0;       // sealed files sealed again
        std::size_t pages = 0;       // pages sealed again
        std::size_t skipped = 0;     // pages listed that are gone or do not open
        std::size_t kept = 0;        // old sealed files that could not be removed
    };

    // `book` was opened from `current` (the access file at `top`); it is
    // given its new content key.
    static Outcome Run(const std::string& top, const engine::strong::AccessFile& current,
                       engine::strong::AccessBook& book, engine::FileLayer& files);
};

}  // namespace nemora::publish
