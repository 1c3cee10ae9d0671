#pragma once

#include <string>

#include "cli/AccessAuthority.h"

namespace nemora::cli {

// `access list|add|remove|rotate OUT`: who may open a published output, and
// changes to that list, each authorised by a person it lists (or the
// recovery key).
struct AccessOptions {
    enum class Action { List, Add, Remove, Rotate };
    Action action = Action::List;
    std::string folder;
    std::string name;          // add, remove: the person
    std::string passwordFile;  // add: the new person's password
    bool generate = false;     // add: a password made up for them
    unsigned jobs = 2;
    AccessAuthority authority;
};

int Access(const AccessOptions& options);

}  // namespace nemora::cli
