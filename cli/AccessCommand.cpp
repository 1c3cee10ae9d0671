#include "cli/AccessCommand.h"

#include <cstdio>
#include <ctime>
#include <future>
#include <thread>
#include <vector>

#include "cli/AccessPeople.h"
#include "cli/CliText.h"
#include "cli/ExitCode.h"
#include "cli/Report.h"
#include "engine/posix/DurableFileLayer.h"
#include "publish/AccessFolder.h"
#include "publish/AccessRotation.h"
#include "res/StringTable.h"
#include "res/TextFormat.h"

namespace nemora::cli {
namespace {

using engine::Result;
using engine::strong::AccessBook;
using engine::strong::AccessFile;
using engine::strong::PersonKey;

std::string When(std::uint64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
    return text;
}

int List(const AccessBook& book, const AccessFile& file) {
    for (const engine::strong::AccessEntry& entry : book.Entries()) {
        if (!entry.HasKey()) continue;
        const std::string name = entry.kind == engine::strong::AccessEntry::Kind::Recovery
                                     ? Text(CliText::AccessRecoveryListed)
                                     : entry.name;
        // The name first, alone before a tab, for scripts that read the list.
        std::printf("%s\t%s\n", name.c_str(),
                    Text(CliText::AccessListLine, When(entry.added)).c_str());
    }
    if (file.records.size() > 1) Report(kProgram, CliText::AccessHalfDone);
    return kExitOk;
}

int Written(const publish::PublicationOutcome& outcome) {
    if (outcome.result == Result::Ok) return kExitOk;
    Report(outcome.failedFile.empty() ? kProgram : outcome.failedFile, outcome.result,
           outcome.failedFile);
    return kExitPublish;
}

// Only the access file changes: the new slot wraps the same content key.
// `derived`: the new person's key, derived while the change was authorised.
int Add(const AccessOptions& options, AccessBook& book, const AccessFile& file,
        std::vector<AccessPerson>& people, std::future<std::optional<PersonKey>>& derived) {
    if (file.records.size() > 1) {
        Report(kProgram, CliText::AccessHalfDone);
        return kExitUsage;
    }
    const std::optional<PersonKey> key = derived.get();
    if (!key) {
        Report(kProgram, Result::KeyNotDerived);
        return kExitPublish;
    }
    if (!AccessPeople::List(people, {*key}, book, options.folder)) return kExitUsage;
    const std::optional<engine::strong::AccessRecord> record = book.Record();
    if (!record) {
        Report(kProgram, Result::SealFailed);
        return kExitPublish;
    }
    const int status = Written(publish::AccessFolder::Write(
        engine::posix::DurableFileLayer::Instance(), options.folder, book.File({*record})));
    if (status != kExitOk) return status;
    AccessPeople::SayGenerated(people);
    const std::string_view added[] = {options.name};
    Say(kProgram, CliText::AccessAdded, added);
    return kExitOk;
}

int Rotate(const AccessOptions& options, AccessBook& book, const AccessFile& file) {
    // Thousands of files: the rotation brings them to the disk together at
    // each of its steps, not one flush per file.
    engine::posix::DurableFileLayer files(0666, engine::posix::DurableFileLayer::Flush::Deferred);
    const publish::AccessRotation::Outcome outcome =
        publish::AccessRotation::Run(options.folder, file, book, files);
    if (outcome.skipped > 0) {
        Report(kProgram, CliText::AccessSkippedPages, std::to_string(outcome.skipped));
    }
    if (const int status = Written(outcome.written); status != kExitOk) return status;
    if (outcome.kept > 0)
        Report(kProgram, CliText::EarlierSealedKept, std::to_string(outcome.kept));
    const std::string pages = std::to_string(outcome.pages);
    const std::string sealed = std::to_string(outcome.files);
    const std::string_view arguments[] = {pages, sealed};
    Say(kProgram, CliText::AccessRotated, arguments);
    return kExitOk;
}

int Remove(const AccessOptions& options, AccessBook& book, const AccessFile& file) {
    AccessBook::Change change = book.Remove(options.name);
    // The same removal stopped half-way: the new list lacks the name, but
    // pages still sealed under the old key open for them until the change
    // is completed, which a second rotation does.
    if (change == AccessBook::Change::NoSuchName && file.records.size() > 1) {
        change = AccessBook::Change::Done;
    }
    if (change != AccessBook::Change::Done) {
        std::fprintf(stderr, "%s: %s\n", kProgram,
                     AccessPeople::Explain(change, options.name).c_str());
        return kExitUsage;
    }
    const int status = Rotate(options, book, file);
    const std::string_view removed[] = {options.name};
    if (status == kExitOk) Say(kProgram, CliText::AccessRemoved, removed);
    return status;
}

}  // namespace

int Access(const AccessOptions& options) {
    // The new person's password first, so that their key is derived while
    // the current password's is: two derivations in the time of one.
    // Declared before the future, whose end waits for the derivation that
    // reads them.
    std::vector<AccessPerson> people;
    AccessFile peek;
    std::future<std::optional<PersonKey>> derived;
    if (options.action == AccessOptions::Action::Add &&
        publish::AccessFolder::Read(options.folder, peek) == Result::Ok) {
        std::optional<engine::SecretString> password =
            AccessPeople::PasswordOf(options.name, options.passwordFile, options.generate);
        if (!password) return kExitPassword;
        people.push_back({options.name, std::move(*password), options.generate});
        derived = std::async(std::launch::async, [&people, &peek] {
            return PersonKey::FromPassword(people.front().name, people.front().password.View(),
                                           peek.asksName, peek.salt, peek.kdf);
        });
    }
    AccessFile file;
    int status = kExitOk;
    std::optional<AccessBook> book = options.authority.Open(options.folder, file, status);
    if (!book) return status;
    switch (options.action) {
        case AccessOptions::Action::List:
            return List(*book, file);
        case AccessOptions::Action::Add:
            return Add(options, *book, file, people, derived);
        case AccessOptions::Action::Remove:
            return Remove(options, *book, file);
        case AccessOptions::Action::Rotate:
            return Rotate(options, *book, file);
    }
    return kExitUsage;
}

}  // namespace nemora::cli
