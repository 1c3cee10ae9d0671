#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/SecretString.h"
#include "engine/strong/AccessBook.h"
#include "engine/strong/PersonKey.h"

namespace nemora::cli {

// The people a run or an `access add` lists, with their passwords: read
// from the list file the author gives (one person a line: a name, then
// optionally a tab and the path of a file whose first line is that
// person's password), asked on the terminal, or made up.
struct AccessPerson {
    std::string name;
    engine::SecretString password;
    bool generated = false;
};

class AccessPeople {
public:
    // Reads the list; a person without a password file gets a generated
    // password with `generate`, else is asked on the terminal. False, with
    // the reason reported, when a line or a password cannot be had.
    static bool ReadList(const std::string& file, bool generate, std::vector<AccessPerson>& people);

    // One person's password: from `passwordFile`, generated, or asked.
    static std::optional<engine::SecretString> PasswordOf(const std::string& name,
                                                          const std::string& passwordFile,
                                                          bool generate);

    // 120 bits from libsodium's generator: 24 letters of a to z and 2 to 7
    // in four groups of six (no letters that look alike in print matter in
    // base32's alphabet: it has no 0, 1 or 8).
    static engine::SecretString Generated();

    // Every person's key, derived side by side on `jobs` threads (one
    // Argon2id each); nothing when one cannot be derived.
    static std::optional<std::vector<engine::strong::PersonKey>> Derive(
        const std::vector<AccessPerson>& people, const engine::strong::AccessBook& book,
        unsigned jobs);

    // Adds everyone to the book as listed now; false, reported, for a
    // duplicate or an unusable name.
    static bool List(const std::vector<AccessPerson>& people,
                     const std::vector<engine::strong::PersonKey>& keys,
                     engine::strong::AccessBook& book, const std::string& source);

    // What a refused change of the book says.
    static std::string Explain(engine::strong::AccessBook::Change change, const std::string& name);

    // Prints the passwords made up for people, each once, on standard output.
    static void SayGenerated(const std::vector<AccessPerson>& people);
};

}  // namespace nemora::cli
