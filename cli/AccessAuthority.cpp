/*
 * Opens an output's access file for whoever authorises a change. It reads the file, takes the
 * current password from a file or the terminal, derives that person's key and unlocks the book
 * with it. Each failure is reported and sets its own exit status, so a caller that gets no book
 * only has to return `status`.
 */
#include "cli/AccessAuthority.h"

#include <cstdio>

#include "cli/CliText.h"
#include "cli/DerivationLine.h"
#include "cli/ExitCode.h"
#include "cli/Password.h"
#include "cli/Report.h"
#include "engine/strong/RecoveryKey.h"
#include "publish/AccessFolder.h"
#include "publish/ContainerKeys.h"

namespace nemora::cli {
namespace {

using engine::Result;

}  // namespace

std::optional<engine::strong::AccessBook> AccessAuthority::Open(const std::string& top,
                                                                engine::strong::AccessFile& file,
                                                                int& status) const {
    // A missing access file means the folder is not a published output. That is reported apart
    // from a file that exists but cannot be read.
    const Result read = publish::AccessFolder::Read(top, file);
    if (read == Result::CannotOpen) {
        Report(kProgram, CliText::AccessNoFile, top);
        status = kExitNotASite;
        return std::nullopt;
    }
    if (read != Result::Ok) {
        Report(publish::AccessFolder::PathIn(top), read);
        status = kExitBadDataFile;
        return std::nullopt;
    }
    std::string error;
    const std::optional<engine::SecretString> password =
        passwordFile.empty()
            ? AskPassword(Text(CliText::AccessCurrentPrompt), PasswordEntry::TypedOnce, error)
            : PasswordFromFile(passwordFile, error);
    if (!password) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
        status = kExitPassword;
        return std::nullopt;
    }
    // A recovery key stands in for both name and password, so only a plain password needs
    // --current-name when the pages ask for a name.
    const bool recovery = engine::strong::RecoveryKey::LooksLikeOne(password->View());
    if (file.asksName && name.empty() && !recovery) {
        Report(kProgram, CliText::AccessNameNeeded);
        status = kExitUsage;
        return std::nullopt;
    }
    std::optional<engine::strong::PersonKey> key;
    {
        // The block limits the progress line's lifetime to the key derivation alone.
        DerivationLine line;
        line.Report(1, engine::StringId(engine::TextId::DerivingKey));
        key = publish::ContainerKeys::PersonKeyFor(file, name, password->View());
    }
    if (!key) {
        Report(kProgram, Result::KeyNotDerived);
        status = kExitPublish;
        return std::nullopt;
    }
    engine::strong::AccessBook book = engine::strong::AccessBook::New(file.kdf, file.asksName);
    const Result opened = engine::strong::AccessBook::Open(file, *key, book);
    if (opened != Result::Ok) {
        Report(publish::AccessFolder::PathIn(top), opened);
        // Only a wrong password gets its own status; any other failure to open counts as a damaged
        // data file.
        status = opened == Result::WrongPassword ? kExitWrongPassword : kExitBadDataFile;
        return std::nullopt;
    }
    return book;
}

}  // namespace nemora::cli
