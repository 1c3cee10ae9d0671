/*
 * Gathers the people an access file will list and turns them into entries. ReadList and PasswordOf
 * collect names and passwords from a file, the terminal or a generator. Derive then yields one key
 * per person, in parallel and in the same order. List pairs people[i] with keys[i], so it needs
 * keys that Derive made from that same vector. In the add command, SayGenerated runs only after
 * the access file is written.
 */
#include "cli/AccessPeople.h"

#include <atomic>
#include <ctime>
#include <fstream>
#include <sodium.h>
#include <thread>

#include "cli/CliText.h"
#include "cli/Password.h"
#include "cli/Report.h"
#include "res/StringTable.h"
#include "res/TextFormat.h"

namespace nemora::cli {
namespace {

using engine::strong::AccessBook;

void SayBadLine(const std::string& file, std::size_t line, const std::string& why) {
    const std::string number = std::to_string(line);
    const std::string_view arguments[] = {file, number, why};
    std::fprintf(stderr, "%s: %s\n", kProgram,
                 res::FormatText(res::StringTable::Get(CliText::AccessBadLine), arguments).c_str());
}

}  // namespace

// Done yields an empty text; callers print an explanation only for the other changes.
std::string AccessPeople::Explain(AccessBook::Change change, const std::string& name) {
    switch (change) {
        case AccessBook::Change::NameTaken:
            return Text(CliText::AccessNameTaken, name);
        case AccessBook::Change::BadName:
            return Text(CliText::AccessBadName, name);
        case AccessBook::Change::NoSuchName:
            return Text(CliText::AccessNoSuchName, name);
        case AccessBook::Change::LastPerson:
            return Text(CliText::AccessLastPerson);
        case AccessBook::Change::Done:
            break;
    }
    return {};
}

engine::SecretString AccessPeople::Generated() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz234567";
    // libsodium must be initialised before its random generator is used, and calling sodium_init
    // again is allowed.
    [[maybe_unused]] const int ready = sodium_init();
    std::string text;
    text.reserve(32);
    // 24 letters from a 32-letter alphabet, grouped by six with dashes, give 29 characters. Each
    // letter carries 5 bits, so the password holds 120 random bits.
    for (int i = 0; i < 24; ++i) {
        if (i > 0 && i % 6 == 0) text += '-';
        text += kLetters[randombytes_uniform(32)];
    }
    return engine::SecretString(std::move(text));
}

// A password file takes precedence over --generate, which takes precedence over asking twice at
// the terminal.
std::optional<engine::SecretString> AccessPeople::PasswordOf(const std::string& name,
                                                             const std::string& passwordFile,
                                                             bool generate) {
    std::string error;
    std::optional<engine::SecretString> password;
    if (!passwordFile.empty()) {
        password = PasswordFromFile(passwordFile, error);
    } else if (generate) {
        password = Generated();
    } else {
        password =
            AskPassword(Text(CliText::AccessPersonPrompt, name), PasswordEntry::TypedTwice, error);
    }
    // An empty password from any source counts as unavailable and is reported with the person's
    // name.
    if (password && password->empty()) {
        password.reset();
        error = Text(CliText::PasswordUnavailable) + ": " + name;
    }
    if (!password) std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return password;
}

bool AccessPeople::ReadList(const std::string& file, bool generate,
                            std::vector<AccessPerson>& people) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Report(kProgram, CliText::PasswordUnavailable, {});
        std::fprintf(stderr, "%s: %s\n", kProgram, file.c_str());
        return false;
    }
    std::string line;
    std::size_t number = 0;
    // Each non-empty line not starting with '#' is a name, optionally followed by a tab and that
    // person's password file; a trailing CR is dropped. For example, "ann\tpw/ann" reads ann's
    // password from pw/ann, while "bob" with --generate gets a made-up one. The first bad line
    // stops the whole list.
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        const std::size_t tab = line.find('\t');
        const std::string name = line.substr(0, tab);
        const std::string passwordFile = tab == std::string::npos ? "" : line.substr(tab + 1);
        if (!AccessBook::IsValidName(name)) {
            SayBadLine(file, number, Text(CliText::AccessBadName, name));
            return false;
        }
        std::optional<engine::SecretString> password = PasswordOf(name, passwordFile, generate);
        if (!password) return false;
        // Only people without their own password file are marked as generated, so SayGenerated
        // never prints a password the author supplied.
        people.push_back({name, std::move(*password), generate && passwordFile.empty()});
    }
    if (people.empty()) {
        Report(kProgram, CliText::AccessNoPeople, file);
        return false;
    }
    return true;
}

std::optional<std::vector<engine::strong::PersonKey>> AccessPeople::Derive(
    const std::vector<AccessPerson>& people, const AccessBook& book, unsigned jobs) {
    std::vector<std::optional<engine::strong::PersonKey>> derived(people.size());
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        // Threads take the next index from the shared counter, so each person is derived once and
        // each key lands at its person's index, whatever order the threads finish in.
        for (std::size_t i = next++; i < people.size(); i = next++) {
            derived[i] = engine::strong::PersonKey::FromPassword(
                people[i].name, people[i].password.View(), book.AsksName(), book.Salt(),
                book.Parameters());
        }
    };
    std::vector<std::jthread> threads;
    // At most `jobs` threads in all, the caller included, and never more than there are people.
    // With jobs 4 and 3 people, 2 extra threads start; jobs 0 counts as 1.
    for (unsigned i = 1; i < std::min<std::size_t>(std::max(1u, jobs), people.size()); ++i) {
        threads.emplace_back(work);
    }
    work();
    // Clearing the jthreads joins them, so every slot of `derived` is final before it is read.
    threads.clear();
    std::vector<engine::strong::PersonKey> keys;
    for (std::optional<engine::strong::PersonKey>& key : derived) {
        // One failed derivation fails the whole set.
        if (!key) return std::nullopt;
        keys.push_back(std::move(*key));
    }
    return keys;
}

bool AccessPeople::List(const std::vector<AccessPerson>& people,
                        const std::vector<engine::strong::PersonKey>& keys, AccessBook& book,
                        const std::string& source) {
    const auto now = static_cast<std::uint64_t>(std::time(nullptr));
    for (std::size_t i = 0; i < people.size(); ++i) {
        // keys[i] must be people[i]'s key, as Derive returns them; the first refused addition
        // stops the rest.
        const AccessBook::Change change = book.Add(people[i].name, keys[i].Public(), now);
        if (change != AccessBook::Change::Done) {
            std::fprintf(stderr, "%s: %s\n", source.c_str(),
                         Explain(change, people[i].name).c_str());
            return false;
        }
    }
    return true;
}

void AccessPeople::SayGenerated(const std::vector<AccessPerson>& people) {
    for (const AccessPerson& person : people) {
        // Only made-up passwords are printed, on standard output, one line per person.
        if (!person.generated) continue;
        const std::string_view arguments[] = {person.name, person.password.View()};
        std::printf(
            "%s\n",
            res::FormatText(res::StringTable::Get(CliText::AccessGenerated), arguments).c_str());
    }
}

}  // namespace nemora::cli
