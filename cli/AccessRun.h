#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/AccessPeople.h"
#include "engine/SecretString.h"
#include "engine/strong/AccessBook.h"
#include "engine/strong/RecoveryKey.h"
#include "engine/strong/StrongKey.h"

namespace nemora::cli {

// The access file of a strong lock: who opens the run's pages. A run makes
// a new one (a whole site always; pages when the output has none), listing
// the people of --access or the run's one password as "default", with a
// recovery key shown once; pages locked into an output that has one join
// it, when the run's password is one of its people's.
class AccessRun {
public:
    struct Request {
        std::string top;         // the output's top folder
        std::string listFile;    // --access; empty: the run's password
        bool generate = false;   // --generate
        bool asksName = false;   // --ask-name
        std::string name;        // --current-name: the person joining a folder that asks names
        bool wholeSite = false;  // -r: a new key whatever the output holds
        engine::strong::KdfParameters kdf;
        unsigned jobs = 1;
    };

    // Nothing, with the reason reported and `status` set, when the people
    // or their passwords cannot be had, or the output's access file is
    // another run's. `password`: the run's, read already unless listFile.
    static std::optional<AccessRun> Prepare(const Request& request,
                                            const engine::SecretString* password, int& status);

    // The key the run's pages are sealed under.
    std::optional<engine::strong::StrongKey> Key() const { return book_.Key(); }

    // Notes a page written (its path from the top), for later changes of key.
    void AddPage(const std::string& path) { book_.AddPage(path); }

    // Writes the access file, then shows the generated passwords and the
    // recovery key once; the exit status.
    int Finish();

private:
    explicit AccessRun(engine::strong::AccessBook book) : book_(std::move(book)) {}

    std::string top_;
    engine::strong::AccessBook book_;
    std::vector<AccessPerson> people_;
    std::optional<engine::strong::RecoveryKey> recovery_;
};

}  // namespace nemora::cli
