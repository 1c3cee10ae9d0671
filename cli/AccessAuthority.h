#pragma once

#include <optional>
#include <string>

#include "engine/strong/AccessBook.h"
#include "engine/strong/AccessFile.h"
#include "engine/strong/PersonKey.h"

namespace nemora::cli {

// Who authorises a change of an output's access file: a person it lists,
// by their current password (and name, where the pages ask for one), or
// the run's recovery key in place of a password.
struct AccessAuthority {
    std::string passwordFile;  // --current-password-file; else the terminal
    std::string name;          // --current-name

    // The access file at `top`, opened: the book, or nothing with the
    // reason reported and `status` set (no access file, damaged, no
    // password, wrong password).
    std::optional<engine::strong::AccessBook> Open(const std::string& top,
                                                   engine::strong::AccessFile& file,
                                                   int& status) const;
};

}  // namespace nemora::cli
