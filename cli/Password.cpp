/*
 * Gets passwords for the command line from a file, standard input, the NEMORA_PASSWORD environment
 * variable or the controlling terminal, in that order of preference. Terminal entry turns echo
 * off, reads one line a byte at a time and restores the settings. A new password is typed twice
 * and is asked again, up to three rounds, when the two entries differ. Each password comes back as
 * a SecretString; when none can be had, `error` holds the message, which ReadPasswordOrSay prints.
 */
#include "cli/Password.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <termios.h>
#include <unistd.h>

#include "cli/Report.h"

namespace nemora::cli {
namespace {

// Room reserved for a line that holds a password, so that it is not copied
// to a larger buffer (leaving the old one unwiped) as it is read.
constexpr std::size_t kLineRoom = 1024;

// Removes any run of trailing newline and carriage-return characters, so a line ending in CRLF
// gives the same password as one ending in LF.
void StripLineEnd(std::string& line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
}

// Times the two entries of a new password may differ before the run ends.
constexpr int kEntryAttempts = 3;

// Why no password came from the terminal.
enum class TerminalProblem { None, NoTerminal, ReadFailed };

// One line typed on the controlling terminal with echo off.
std::optional<engine::SecretString> AskTerminal(const std::string& prompt,
                                                TerminalProblem& problem) {
    // The terminal is opened directly, so the password is asked even when standard input and
    // output are redirected.
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
    // The problem is set to ReadFailed in advance and is cleared to None only once a line has been
    // read.
    problem = tty < 0 ? TerminalProblem::NoTerminal : TerminalProblem::ReadFailed;
    if (tty < 0) return std::nullopt;
    termios saved{};
    // When tcgetattr fails, the line is still read, with echo left as it was, and no settings are
    // restored.
    const bool isTerminal = ::tcgetattr(tty, &saved) == 0;
    if (isTerminal) {
        termios quiet = saved;
        // Only ECHO is cleared. TCSAFLUSH also drops any input typed before the prompt.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    (void)!::write(tty, prompt.data(), prompt.size());
    std::string line;
    line.reserve(kLineRoom);
    // Reading stops at a newline, at end of input or on an error. At end of input, what was typed
    // so far becomes the password.
    char c = 0;
    ssize_t got = 0;
    while ((got = ::read(tty, &c, 1)) == 1 && c != '\n') line += c;
    (void)!::write(tty, "\n", 1);
    // The saved settings are put back before the descriptor closes, whatever the read gave.
    if (isTerminal) ::tcsetattr(tty, TCSAFLUSH, &saved);
    ::close(tty);
    // On a read error the partial line is moved into a SecretString that ends at once, rather than
    // left in the plain string.
    if (got < 0) {
        engine::SecretString wiped(std::move(line));
        return std::nullopt;
    }
    StripLineEnd(line);
    problem = TerminalProblem::None;
    return engine::SecretString(std::move(line));
}

// Says on the terminal that the entries differ; false when it cannot.
bool TellTerminal(const std::string& text) {
    // The message goes to the terminal, next to the prompts, not to standard error.
    const int tty = ::open("/dev/tty", O_WRONLY | O_NOCTTY);
    if (tty < 0) return false;
    const std::string line = text + "\n";
    (void)!::write(tty, line.data(), line.size());
    ::close(tty);
    return true;
}

// Only NoTerminal adds a reason; a failed read gives the general message alone.
std::string Unavailable(TerminalProblem problem) {
    std::string text = Text(CliText::PasswordUnavailable);
    if (problem == TerminalProblem::NoTerminal) text += ": " + Text(CliText::NoTerminal);
    return text;
}

}  // namespace

// Only the first line counts. An empty file fails, while a file whose first line is empty gives an
// empty password.
std::optional<engine::SecretString> PasswordFromFile(const std::string& file, std::string& error) {
    std::string line;
    line.reserve(kLineRoom);
    std::ifstream in(file, std::ios::binary);
    if (!in || !std::getline(in, line)) {
        error = Text(CliText::PasswordUnavailable) + ": " + file;
        return std::nullopt;
    }
    StripLineEnd(line);
    return engine::SecretString(std::move(line));
}

std::optional<engine::SecretString> ReadPassword(const PasswordOptions& options,
                                                 PasswordEntry entry, std::string& error) {
    std::string line;
    line.reserve(kLineRoom);
    // A password file wins over standard input, which wins over NEMORA_PASSWORD, with the terminal
    // last.
    if (!options.file.empty()) return PasswordFromFile(options.file, error);
    if (options.fromStdin) {
        if (!std::getline(std::cin, line)) {
            error = Text(CliText::PasswordUnavailable);
            return std::nullopt;
        }
        StripLineEnd(line);
        return engine::SecretString(std::move(line));
    }
    // The environment value is copied into the SecretString; the variable itself stays set.
    if (const char* env = std::getenv("NEMORA_PASSWORD")) return engine::SecretString(env);
    return AskPassword(Text(CliText::PasswordPrompt), entry, error);
}

std::optional<engine::SecretString> AskPassword(const std::string& prompt, PasswordEntry entry,
                                                std::string& error) {
    // A typing error in a new password is asked again, a few times.
    const int attempts = entry == PasswordEntry::TypedTwice ? kEntryAttempts : 1;
    // Example with TypedTwice: the first two mismatches each print a message and ask again, and
    // the third ends the loop with PasswordsDiffer. A terminal that cannot be written to ends the
    // loop early.
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        TerminalProblem problem = TerminalProblem::None;
        std::optional<engine::SecretString> password = AskTerminal(prompt, problem);
        if (!password) {
            error = Unavailable(problem);
            return std::nullopt;
        }
        // A password typed once is returned with no comparison.
        if (entry == PasswordEntry::TypedOnce) return password;
        const std::optional<engine::SecretString> again =
            AskTerminal(Text(CliText::PasswordAgain), problem);
        if (!again) {
            error = Unavailable(problem);
            return std::nullopt;
        }
        // The second entry is compared with the first. On a match the first is returned and the
        // second is dropped.
        if (*again == password->View()) return password;
        if (attempt < attempts && !TellTerminal(Text(CliText::PasswordsDifferAgain))) break;
    }
    error = Text(CliText::PasswordsDiffer);
    return std::nullopt;
}

std::optional<engine::SecretString> ReadPasswordOrSay(const PasswordOptions& options,
                                                      PasswordEntry entry) {
    std::string error;
    std::optional<engine::SecretString> password = ReadPassword(options, entry, error);
    // The error is printed with the program's name on standard error, so callers only need to
    // check for an empty result.
    if (!password) std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return password;
}

}  // namespace nemora::cli
