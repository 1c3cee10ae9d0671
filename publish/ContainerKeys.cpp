/*
 * Finds the key that opens a strong container from the text a reader typed and, for access-file
 * containers, the person name. For derives a password key for any version other than
 * kVersionAccess. For kVersionAccess it reads the access file found from the page path and salt,
 * derives a person key, and unwraps the content key. DerivedFor caches each derivation by version,
 * salt and parameters under one mutex, so pages sharing them derive only once.
 */
#include "publish/ContainerKeys.h"

#include <utility>

#include "engine/strong/RecoveryKey.h"
#include "publish/AccessFolder.h"

namespace nemora::publish {

using engine::Result;
using engine::strong::StrongKey;

ContainerKeys::ContainerKeys(engine::SecretString typed, std::string name)
    : typed_(std::move(typed)), name_(std::move(name)) {}

std::optional<engine::strong::PersonKey> ContainerKeys::PersonKeyFor(
    const engine::strong::AccessFile& file, std::string_view name, std::string_view typed) {
    // Text shaped like a recovery key that fails to parse is tried as a password, not refused.
    if (engine::strong::RecoveryKey::LooksLikeOne(typed)) {
        if (const auto recovery = engine::strong::RecoveryKey::Parse(typed)) {
            return engine::strong::PersonKey::FromRecovery(*recovery);
        }
    }
    return file.KeyFor(name, typed);
}

const ContainerKeys::Derived& ContainerKeys::DerivedFor(
    const engine::strong::ContainerHeader& header, const engine::strong::AccessFile* file) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Linear search; entries are only ever added, never removed.
    for (const Derived& derived : derived_) {
        if (derived.version == header.version && derived.salt == header.salt &&
            derived.kdf == header.kdf) {
            return derived;
        }
    }
    // A failed derivation is cached as well, with its optional left empty, so it is not retried
    // for the same parameters.
    Derived& made = derived_.emplace_back();
    made.version = header.version;
    made.salt = header.salt;
    made.kdf = header.kdf;
    // Which optional gets filled depends on `file`: For passes nullptr only for containers that
    // are not kVersionAccess.
    if (file) {
        made.person = PersonKeyFor(*file, name_, typed_.View());
    } else {
        made.key = StrongKey::Derive(typed_.View(), header.salt, header.kdf);
    }
    return made;
}

std::optional<StrongKey> ContainerKeys::For(const engine::strong::ContainerHeader& header,
                                            const std::string& pagePath, Result& failure) {
    failure = Result::Ok;
    if (header.version != engine::strong::kVersionAccess) {
        std::optional<StrongKey> key = DerivedFor(header, nullptr).key;
        if (!key) failure = Result::KeyNotDerived;
        return key;
    }
    // The access file is located from the page path and the header's salt.
    const std::optional<std::string> top = AccessFolder::TopFor(pagePath, header.salt);
    engine::strong::AccessFile file;
    if (!top || AccessFolder::Read(*top, file) != Result::Ok) {
        failure = Result::CannotOpen;
        return std::nullopt;
    }
    // The key parameters in the header must match those in the access file.
    if (file.kdf != header.kdf) {
        failure = Result::DataCorrupt;
        return std::nullopt;
    }
    const std::optional<engine::strong::PersonKey>& person = DerivedFor(header, &file).person;
    if (!person) {
        failure = Result::KeyNotDerived;
        return std::nullopt;
    }
    engine::strong::KeyBytes content{};
    // Unwrap's result becomes the reported failure as it is.
    failure = file.Unwrap(header.keyCheck, *person, content);
    if (failure != Result::Ok) return std::nullopt;
    std::optional<StrongKey> key = StrongKey::FromContentKey(content, header.salt, header.kdf);
    if (!key) failure = Result::KeyNotDerived;
    return key;
}

}  // namespace nemora::publish
