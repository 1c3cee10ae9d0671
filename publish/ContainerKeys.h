#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ResultCode.h"
#include "engine/SecretString.h"
#include "engine/strong/AccessFile.h"
#include "engine/strong/PersonKey.h"
#include "engine/strong/StrongFormat.h"
#include "engine/strong/StrongKey.h"

namespace nemora::publish {

// The key that opens a strong container, from what a reader typed: for a
// container of version 1, Argon2id of the password; for version 2, the
// run's content key unwrapped from its access file (found beside the page
// or in a folder above it) with the person's key, or with the recovery key
// when the text typed is one. Each derivation is done once per salt and
// parameters; safe to call from several threads.
class ContainerKeys {
public:
    ContainerKeys(engine::SecretString typed, std::string name = {});

    // The key for the container of the page at `pagePath` with `header`;
    // nothing when there is none, `failure` then WrongPassword, CannotOpen
    // (no access file for the page), DataCorrupt or KeyNotDerived.
    std::optional<engine::strong::StrongKey> For(const engine::strong::ContainerHeader& header,
                                                 const std::string& pagePath,
                                                 engine::Result& failure);

    // The key a typed text gives a person of `file`: the recovery key's when
    // the text is one, else Argon2id of the name and password.
    static std::optional<engine::strong::PersonKey> PersonKeyFor(
        const engine::strong::AccessFile& file, std::string_view name, std::string_view typed);

private:
    struct Derived {
        std::uint8_t version = 0;
        engine::strong::SaltBytes salt{};
        engine::strong::KdfParameters kdf;
        std::optional<engine::strong::StrongKey> key;     // version 1
        std::optional<engine::strong::PersonKey> person;  // version 2
    };
    const Derived& DerivedFor(const engine::strong::ContainerHeader& header,
                              const engine::strong::AccessFile* file);

    engine::SecretString typed_;
    std::string name_;
    std::mutex mutex_;  // a derivation is done once
    std::vector<Derived> derived_;
};

}  // namespace nemora::publish
