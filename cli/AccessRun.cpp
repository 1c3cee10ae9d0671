/*
 * Builds the access book for a strong-lock run and writes it out once the pages are done. Prepare
 * either joins the output's existing access file, deriving the run's password's key and opening
 * the book with it, or starts a new book: it lists the run's people, derives all their keys, adds
 * them and sets a fresh recovery key. Pages published in between are noted through AddPage. Finish
 * then writes the book's one record through the durable file layer and prints the generated
 * passwords and the recovery key. Each failure is reported and given its own exit status.
 */
#include "cli/AccessRun.h"

#include <ctime>
#include <filesystem>

#include "cli/CliText.h"
#include "cli/DerivationLine.h"
#include "cli/ExitCode.h"
#include "cli/Report.h"
#include "engine/posix/DurableFileLayer.h"
#include "publish/AccessFolder.h"
#include "res/StringTable.h"
#include "res/TextFormat.h"

namespace nemora::cli {
namespace {

using engine::Result;
using engine::strong::AccessBook;
using engine::strong::AccessFile;

// Pages locked into an output whose access file lists the run's password
// are sealed under its key: one file, one key for the folder.
std::optional<AccessBook> Join(const std::string& top, const AccessFile& file,
                               const engine::SecretString& password, const std::string& name,
                               int& status) {
    // Joining needs the single record whose key seals the folder, so a file with more than one
    // record is refused as a usage error.
    if (file.records.size() > 1) {
        Report(kProgram, CliText::AccessHalfDone);
        status = kExitUsage;
        return std::nullopt;
    }
    // A folder whose pages ask for a name needs the joining person's name. Without it no key is
    // derived at all.
    if (file.asksName && name.empty()) {
        Report(kProgram, CliText::AccessNameNeeded);
        status = kExitUsage;
        return std::nullopt;
    }
    std::optional<engine::strong::PersonKey> key;
    {
        // The derivation line lasts only while KeyFor runs. The inner block ends it before any
        // report is printed.
        DerivationLine line;
        line.Report(1, engine::StringId(engine::TextId::DerivingKey));
        key = file.KeyFor(name, password.View());
    }
    AccessBook book = AccessBook::New(file.kdf, file.asksName);
    // A key that could not be derived counts as KeyNotDerived. Like every result other than
    // WrongPassword, it is reported as no usable access file, with the bad-data exit status.
    const Result opened = key ? AccessBook::Open(file, *key, book) : Result::KeyNotDerived;
    if (opened == Result::Ok) return book;
    Report(kProgram,
           opened == Result::WrongPassword ? CliText::AccessFileTaken : CliText::AccessNoFile,
           publish::AccessFolder::PathIn(top));
    status = opened == Result::WrongPassword ? kExitWrongPassword : kExitBadDataFile;
    return std::nullopt;
}

}  // namespace

std::optional<AccessRun> AccessRun::Prepare(const Request& request,
                                            const engine::SecretString* password, int& status) {
    AccessFile existing;
    const Result found = publish::AccessFolder::Read(request.top, existing);
    // Only a page run that finds a file joins it. A whole-site run, or an output whose access file
    // cannot be opened at all, falls through to a new book.
    if (!request.wholeSite && found != Result::CannotOpen) {
        // A list of people cannot be given to an output that already has an access file; the
        // report points to the add command instead.
        if (!request.listFile.empty()) {
            Report(kProgram, CliText::AccessUseAdd, request.top);
            status = kExitUsage;
            return std::nullopt;
        }
        // Any read result other than Ok or CannotOpen means a file that is there but unreadable,
        // reported against its path.
        if (found != Result::Ok) {
            Report(publish::AccessFolder::PathIn(request.top), found);
            status = kExitBadDataFile;
            return std::nullopt;
        }
        // The password is dereferenced here, so the caller must pass one whenever listFile is
        // empty, as it is on this path.
        std::optional<AccessBook> joined =
            Join(request.top, existing, *password, request.name, status);
        if (!joined) return std::nullopt;
        AccessRun run(std::move(*joined));
        run.top_ = request.top;
        return run;
    }
    AccessRun run(AccessBook::New(request.kdf, request.asksName));
    run.top_ = request.top;
    if (request.listFile.empty()) {
        // A copy of the run's own password, not marked generated, so SayGenerated does not print
        // it.
        run.people_.push_back({"default", engine::SecretString(password->View()), false});
    } else if (!AccessPeople::ReadList(request.listFile, request.generate, run.people_)) {
        // ReadList has already reported why a line or a password could not be had.
        status = kExitPassword;
        return std::nullopt;
    }
    std::optional<std::vector<engine::strong::PersonKey>> keys;
    {
        DerivationLine line;
        line.Report(1, engine::StringId(engine::TextId::DerivingKey));
        // All keys are derived together on request.jobs threads under one progress line, before
        // any is added to the book.
        keys = AccessPeople::Derive(run.people_, run.book_, request.jobs);
    }
    if (!keys) {
        Report(kProgram, Result::KeyNotDerived);
        status = kExitPublish;
        return std::nullopt;
    }
    // The list file's path is passed as the source, or the program's name when the run's own
    // password is the only person.
    if (!AccessPeople::List(run.people_, *keys, run.book_,
                            request.listFile.empty() ? std::string(kProgram) : request.listFile)) {
        status = kExitUsage;
        return std::nullopt;
    }
    // Every new book gets a fresh recovery key. Only its public part and the current time go into
    // the book; the key itself is kept so that Finish can print it once.
    run.recovery_ = engine::strong::RecoveryKey::New();
    const auto recoveryKey = engine::strong::PersonKey::FromRecovery(*run.recovery_);
    if (!recoveryKey) {
        Report(kProgram, Result::KeyNotDerived);
        status = kExitPublish;
        return std::nullopt;
    }
    run.book_.SetRecovery(recoveryKey->Public(), static_cast<std::uint64_t>(std::time(nullptr)));
    return run;
}

int AccessRun::Finish() {
    const std::optional<engine::strong::AccessRecord> record = book_.Record();
    // The outcome stays SealFailed when the book gives no record. A write failure is reported
    // against the failed file when one is named, else against the program.
    publish::PublicationOutcome written{Result::SealFailed};
    if (record) {
        written = publish::AccessFolder::Write(engine::posix::DurableFileLayer::Instance(), top_,
                                               book_.File({*record}));
    }
    if (written.result != Result::Ok) {
        Report(written.failedFile.empty() ? kProgram : written.failedFile, written.result,
               written.failedFile);
        return kExitPublish;
    }
    // Passwords and the recovery key are printed only after the access file is written, so none is
    // shown for a book that was not saved.
    AccessPeople::SayGenerated(people_);
    if (recovery_) {
        const std::string text = recovery_->Text();
        const std::string_view arguments[] = {text};
        std::printf(
            "%s\n",
            res::FormatText(res::StringTable::Get(CliText::AccessRecoveryKey), arguments).c_str());
    }
    return kExitOk;
}

}  // namespace nemora::cli
