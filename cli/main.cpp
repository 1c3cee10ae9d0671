// nemora-cli: publishes HTML pages locked with a password, and reads a data
// file back, from the terminal. Uses the same save as the window. Each
// command lives in a file of its own; this one holds the argument table.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <CLI/CLI.hpp>

#include "cli/AccessCommand.h"
#include "cli/AuditCommand.h"
#include "cli/ExitCode.h"
#include "cli/LockCommand.h"
#include "cli/Report.h"
#include "cli/UnlockCommand.h"
#include "cli/UsageMessages.h"
#include "engine/strong/StrongFormat.h"
#include "publish/CookieKeepTicks.h"
#include "publish/EncodingLabels.h"
#include "publish/ProcessProtection.h"
#include "res/LanguageChoice.h"
#include "res/StringTable.h"

namespace {

using namespace nemora;
using cli::kProgram;

// "session", "unlimited" or a number of days from 0.0001 to 36500, in
// ticks, cut to whole ticks as the window's lifetime field cuts them.
std::optional<std::int32_t> KeepTicks(const std::string& text) {
    using publish::CookieKeepTicks;
    // Only the exact lowercase words are named values; "Session" or " session" falls through to
    // the number parse below and is refused there.
    if (text == "session") return CookieKeepTicks::kSession;
    if (text == "unlimited") return CookieKeepTicks::kUnlimited;
    // std::from_chars does not take a leading plus sign, so one '+' is dropped here to let "+7"
    // read as 7; a second one, as in "++7", still fails the parse.
    const std::string_view digits = text.starts_with('+') ? std::string_view(text).substr(1) : text;
    double days = 0;
    // The parse reads the digits alone, with no leading spaces and no trailing text. In its
    // general format it also reads forms such as "1e2" (100 days) and the words "inf" and "nan",
    // which the range test then has to turn away.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), days);
    // Three refusals: a parse error, text left over after the number (for example "7days" stops at
    // 'd'), or a value outside the shortest and longest days. The range test is written negated so
    // that NaN, which fails every comparison, is refused as well.
    if (error != std::errc() || end != digits.data() + digits.size() ||
        !(days >= CookieKeepTicks::kShortestDays && days <= CookieKeepTicks::kLongestDays)) {
        return std::nullopt;
    }
    // Only a value that has passed every check above reaches the conversion to ticks.
    return CookieKeepTicks::FromDays(days);
}

// A name --encoding gives, spelt as the form's decoders read it; "auto"
// leaves each page its own. False, with the accepted names printed, for a
// name those decoders cannot read.
bool TakeEncoding(cli::LockOptions& options) {
    // An exact match with the auto word leaves givenEncoding untouched, so each page keeps its own
    // encoding.
    if (options.encoding == cli::kAutoEncoding) return true;
    // This reads the form from publication.strong, so the caller has to set that field before
    // calling; main does so just before it calls this.
    const bool strong = options.publication.strong;
    // The spelling the form's decoders read is stored, not the text as typed, so the two can
    // differ, as utf-8 against UTF8 in the classic form.
    if (const auto name = publish::EncodingLabels::ForForm(options.encoding, strong)) {
        options.givenEncoding = std::string(*name);
        return true;
    }
    // The message depends on the form: an unknown name in the strong form, and in the classic form
    // a name its few decoders do not read, even if browsers know it.
    cli::Report(std::string(kProgram) + ": --encoding",
                strong ? cli::CliText::EncodingUnknown : cli::CliText::EncodingNotForClassic,
                options.encoding);
    return false;
}

// The options that the classic form has no use for: refused with --classic
// rather than silently ignored.
constexpr const char* kStrongOnly[] = {"--strong",   "--kdf-memory",  "--kdf-passes", "--public",
                                       "--title",    "--lock-button", "--csp",        "--access",
                                       "--generate", "--ask-name"};

// The remember options' names, and the former names (after the classic
// form's cookie) that stay accepted.
constexpr std::pair<const char*, const char*> kFormerNames[] = {
    {"--remember-name", "--cookie-key"},
    {"--no-remember", "--no-cookie"},
    {"--remember-days", "--cookie-days"},
};

// Reports a combination of the lock's options that the parser lets
// through but that cannot be meant; false when there is none.
bool ReportConflict(const CLI::App& command, const cli::LockOptions& options) {
    // Each option in the list is checked, and the first one that was given is the only one
    // reported. --strong counts too, so naming both forms is refused.
    if (options.classic) {
        for (const char* name : kStrongOnly) {
            if (command.count(name) > 0) {
                cli::Report(kProgram, cli::CliText::StrongFormOnly, name);
                return true;
            }
        }
    }
    // This check runs for either form, but with --classic the loop above has already refused
    // --generate and --ask-name.
    if (options.accessList.empty() && (options.generate || options.askName)) {
        cli::Report(kProgram, cli::CliText::AccessNeedsList);
        return true;
    }
    // Both names in a pair write to the same field, so giving both would let one value silently
    // replace the other; such a run is refused.
    for (const auto& [name, former] : kFormerNames) {
        if (command.count(name) > 0 && command.count(former) > 0) {
            cli::Report(kProgram, cli::CliText::SameOptionTwice, std::string(name) + " " + former);
            return true;
        }
    }
    return false;
}

// Used by lock, unlock and audit, so the three take the password the same way. Setting the footer
// here replaces any footer the subcommand had before.
void AddPasswordOptions(CLI::App* command, cli::PasswordOptions& password) {
    command->add_option("--password-file", password.file,
                        "Read the password from the first line of FILE");
    command->add_flag("--password-stdin", password.fromStdin,
                      "Read the password from standard input");
    command->footer(
        "Without these the password comes from NEMORA_PASSWORD, or is asked on the terminal.");
}

}  // namespace

// Returns the exit status of the command that runs; a parse error or a refused combination returns
// the usage status.
int main(int argc, char** argv) {
    // This runs first, before any option is parsed or any password read.
    publish::ProtectProcessSecrets();
    // The messages' language: NEMORA_LANG or the locale (English unless it
    // asks for Japanese), unless --lang says otherwise once the arguments
    // are parsed.
    res::StringTable::SetLanguage(res::LanguageChoice::ForCommandLine());
    // The second argument is the program's name as the help and error messages show it.
    CLI::App app{
        "Nemora: publishes HTML pages locked with a password, and reads them back. The strong "
        "form, the default, makes each page one page that any current browser opens, beside "
        "nemora-strong.js. The classic form (lock --classic) writes a data file, a loader page, "
        "decoder.htm and decoder.jar: it is weak, for compatibility, not for secrets.",
        "nemora-cli"};
    // The version text is joined at compile time, so NEMORA_VERSION has to expand to a string
    // literal.
    app.set_version_flag("--version", "nemora-cli " NEMORA_VERSION);
    // A run with no subcommand, or with two, is a parse error and ends with the usage status.
    app.require_subcommand(1);
    // The subcommands hand options they do not know to the program, so the
    // global --lang may come before or after them.
    app.fallthrough();
    // This stays empty unless --lang is given, since the check below allows only en or ja. The
    // test after parsing depends on that.
    std::string messageLanguage;
    app.add_option("--lang", messageLanguage,
                   "The language of the messages: en or ja (default: NEMORA_LANG, then the "
                   "locale: English unless it asks for Japanese)")
        ->check(CLI::IsMember({"en", "ja"}));

    // The parser writes into these variables by reference, so they have to stay alive until the
    // command has run.
    cli::LockOptions lock;
    CLI::App* lockCommand = app.add_subcommand(
        "lock", "Publish pages into a folder, in the strong form unless --classic is given");
    // The positional takes every remaining argument into the vector; an empty list is a parse
    // error.
    lockCommand->add_option("pages", lock.pages, "The HTML pages to lock")->required();
    lockCommand->add_option("-o,--output", lock.folder, "The output folder (made if missing)")
        ->required();
    // The form first: the strong one unless --classic.
    lockCommand->add_flag("--classic", lock.classic,
                          "Write the classic form instead: a data file (.zvk), a loader page "
                          "under the page's name, decoder.htm and decoder.jar, as the window "
                          "writes by default. It is weak (a DES variant keyed from the password "
                          "alone: whoever has the data file can try passwords offline, very "
                          "fast) and the password must fit Shift_JIS: use it for compatibility "
                          "with classic pages, not for secrets");
    // This flag only records that --strong was named. The form is set by --classic alone, and the
    // only effect of this flag is to be refused together with --classic.
    lockCommand->add_flag("--strong", lock.strongNamed,
                          "The strong form, the default: Argon2id and XChaCha20-Poly1305, each "
                          "page one page beside nemora-strong.js, opened by any current browser "
                          "over http, https or from a folder on disk; the password may hold any "
                          "character (see docs/SECURITY.md)");
    // The range comes from the engine's limits in KiB, divided by 1024. capture_default_str puts
    // the field's starting value into the help.
    lockCommand
        ->add_option("--kdf-memory", lock.kdfMemoryMiB,
                     "Strong form: the key derivation's memory in MiB (19 to 1024)")
        ->check(CLI::Range(engine::strong::kLeastMemoryKiB / 1024,
                           engine::strong::kMostMemoryKiB / 1024))
        ->capture_default_str();
    // The passes are written straight into the publication's key settings, with the engine's own
    // limits as the range.
    lockCommand
        ->add_option("--kdf-passes", lock.publication.kdf.passes,
                     "Strong form: the key derivation's passes (2 to 16)")
        ->check(CLI::Range(engine::strong::kLeastPasses, engine::strong::kMostPasses))
        ->capture_default_str();
    // Whether --prompt was given is read again after parsing, so an empty prompt can be told apart
    // from no prompt.
    lockCommand->add_option("--prompt", lock.prompt,
                            "The text above the password field (default: a request for the "
                            "password in the page language)");
    lockCommand->add_option("--title", lock.publication.title,
                            "Strong form: the page's title in the browser's tab until it is "
                            "opened (default: a generic one in the page language; the page's "
                            "own title would be readable without the password)");
    lockCommand->add_flag("--lock-button", lock.publication.lockButton,
                          "Strong form: every opened page shows a small Lock button that makes "
                          "the browser forget the site's keys and asks for the password again");
    // This is separate from --lang: it sets the visitor's language, while --lang sets the language
    // of this program's own messages.
    lockCommand
        ->add_option("--page-language", lock.pageLanguage,
                     "The language of what the visitor reads, and of the pages' comments: ja "
                     "or en")
        ->check(CLI::IsMember({"ja", "en"}))
        ->capture_default_str();
    // What the visitor's browser may remember: the strong form keeps the key
    // in the browser's web storage, the classic form in a cookie.
    lockCommand
        ->add_option("--remember-name", lock.publication.cookieKey,
                     "The name under which the visitor's browser remembers the key: part of "
                     "the web-storage entry's name (strong form), the cookie's name (classic "
                     "form); pages that share it share the remembered key")
        ->capture_default_str();
    // This shares its field with the hidden former name --no-cookie.
    lockCommand->add_flag("--no-remember", lock.noCookie,
                          "The browser never remembers the key: the password is asked at every "
                          "visit");
    // The option is kept so a bad value can be reported under the name the user typed.
    CLI::Option* rememberDays =
        lockCommand
            ->add_option("--remember-days", lock.cookieDays,
                         "How long the browser remembers the key: days (0.0001 to 36500), session "
                         "(until the browser closes) or unlimited; in web storage that never goes "
                         "to the server, and only when the visitor ticks \"Remember me on this "
                         "device\" (strong form), or in a cookie (classic form)")
            ->capture_default_str();
    // Only the classic form reads this; the strong page asks whatever this flag says.
    lockCommand->add_flag("--confirm", lock.publication.confirm,
                          "Classic form: ask the visitor before the browser remembers the key "
                          "(not with --remember-days session). The strong page always asks: "
                          "the key is kept only when the visitor ticks its box");
    // The former names, kept working for scripts and left out of the help.
    lockCommand->add_option("--cookie-key", lock.publication.cookieKey)->group("");
    // An empty group hides these from the help but still parses them, into the same fields as the
    // new names.
    lockCommand->add_flag("--no-cookie", lock.noCookie)->group("");
    // Kept for the same reason as rememberDays: to name the option in a message about its value.
    CLI::Option* formerDays = lockCommand->add_option("--cookie-days", lock.cookieDays)->group("");
    lockCommand->add_flag("--no-comment", lock.noComment,
                          "Leave the explanatory comments out of the classic form's pages (the "
                          "strong form's page has none)");
    // The default is the auto word, which TakeEncoding passes through unchanged.
    lockCommand
        ->add_option("--encoding", lock.encoding,
                     "The pages' character encoding. auto finds each page's own, as a browser "
                     "does: a byte order mark, <meta charset> or <meta http-equiv=Content-Type> "
                     "in its first 1024 bytes, or an XML declaration; else UTF-8 for a page "
                     "whose bytes are UTF-8, else shift_jis. A name wins over it: the classic "
                     "form reads shift_jis, iso-8859-1, iso-2022-jp, cseucpkdfmtjapanese and "
                     "UTF8 (or their other names, such as utf-8 or euc-jp), the strong form any "
                     "encoding browsers know")
        ->capture_default_str();
    // With this flag the pages positional has to hold the site's one folder, as its help says.
    lockCommand->add_flag("-r,--recursive", lock.recursive,
                          "Publish a whole site: the one argument is its folder, mirrored into "
                          "the output folder with its other files. The strong form seals every "
                          "file (stylesheets, images, downloads, the pages' own text) into the "
                          "output's nemora-sealed folder, under names only the key reveals; the "
                          "classic form copies the other files in clear");
    // The bounds are written as unsigned literals so they match the field's type.
    lockCommand
        ->add_option("-j,--jobs", lock.jobs,
                     "With -r: pages locked at once (default: the number of cores)")
        ->check(CLI::Range(1u, 1024u));
    // Repeatable because the target is a list; each use adds one glob.
    lockCommand->add_option("--pages", lock.pageGlobs,
                            "With -r: a glob of the file names that are pages (repeatable; "
                            "default *.html and *.htm in any case)");
    // Repeatable in the same way; refused with --classic.
    lockCommand->add_option("--public", lock.publicGlobs,
                            "With -r, strong form: a glob of the site paths left readable "
                            "without the password (repeatable; * within a folder, ** across "
                            "folders, e.g. robots.txt, favicon.ico, **/*.pdf): copied in clear, "
                            "never sealed; pages it names are copied, not locked");
    lockCommand->add_flag("--include-hidden", lock.includeHidden,
                          "With -r: also files and folders whose names start with a dot");
    lockCommand->add_flag("--no-outside-links", lock.noOutsideLinks,
                          "With -r: skip (and list) links that lead outside the site, in place "
                          "of copying what they point to");
    lockCommand->add_flag("--link", lock.link,
                          "With -r: hard links in place of copies where the file system allows "
                          "(files from outside the site are always copied)");
    // This flag also sets the publication's integrity field after parsing, so pages with integrity
    // checks are made only when a policy is written.
    lockCommand->add_flag("--csp", lock.csp,
                          "Strong form: print the Content-Security-Policy the published files "
                          "need (a sealed site's blob: URLs included) and write it to the "
                          "output folder as _headers, for hosts that read one; an existing "
                          "_headers that --csp did not write is left alone and the run refused. "
                          "A page's own inline scripts and styles need what they needed before");
    lockCommand->add_flag("-q,--quiet", lock.quiet,
                          "No notices or warnings: neither the classic form's notice nor the "
                          "short-password warning (errors, and the lines that say what was "
                          "published, still show)");
    // Without this list, --generate and --ask-name are refused after parsing.
    lockCommand->add_option("--access", lock.accessList,
                            "Strong form: several people, each with a password of their own. "
                            "FILE lists one person a line: a name (an e-mail address or any "
                            "label), then optionally a tab and the path of a file whose first "
                            "line is that person's password; a person without one is asked on "
                            "the terminal. Without --access the run's password is one person, "
                            "\"default\". Change the list later with nemora-cli access");
    lockCommand->add_flag("--generate", lock.generate,
                          "With --access: make up a password (120 random bits) for each person "
                          "without a password file, printed once");
    lockCommand->add_flag("--ask-name", lock.askName,
                          "With --access: the visitor types their name as well as their "
                          "password, and a password opens nothing without its name");
    // This is a separate field from access's --current-name, which is registered by the authority
    // helper below.
    lockCommand->add_option("--current-name", lock.currentName,
                            "The listed person's name, to publish into a folder whose access "
                            "file asks for one (--ask-name) with that person's password");
    AddPasswordOptions(lockCommand, lock.password);

    // Like lock's options, this has to outlive the parse that fills it.
    cli::UnlockOptions unlock;
    CLI::App* unlockCommand = app.add_subcommand(
        "unlock",
        "Read a published page back: a strong page, a classic data file, or a sealed site's "
        "file");
    // One positional; Unlock works out its kind from the bytes read, not from the file's name.
    unlockCommand
        ->add_option("data-file", unlock.dataFile,
                     "A page published in the strong form, a classic data file (.zvk), or a "
                     "sealed site's file (a .js in the output's nemora-sealed folder, left where "
                     "it lies: a page beside it gives the key, the site's manifest its path)")
        ->required();
    unlockCommand->add_option("-o,--output", unlock.output,
                              "Write the page here instead of standard output");
    AddPasswordOptions(unlockCommand, unlock.password);
    unlockCommand->add_option("--name", unlock.name,
                              "The person's name, for pages that ask for one (lock --ask-name)");

    // One options object serves all four access subcommands, which is safe because each run parses
    // only one of them.
    cli::AccessOptions accessOptions;
    CLI::App* accessCommand = app.add_subcommand(
        "access",
        "Who may open a folder published in the strong form: list the people, add one (only "
        "nemora-access.js changes), remove one or change the key (every page and sealed "
        "file "
        "sealed again under a new key, for the people who remain). A change is authorised by "
        "a listed person's current password, or the recovery key the first lock printed");
    accessCommand->require_subcommand(1);
    // This adds the same two options to each access subcommand, all bound to the one authority
    // field, so the name and password file end up in the same place whichever subcommand runs.
    const auto authority = [&accessOptions](CLI::App* command) {
        command->add_option("--current-password-file", accessOptions.authority.passwordFile,
                            "Read the current password (a listed person's, or the recovery "
                            "key) from the first line of FILE; else it is asked on the terminal");
        command->add_option("--current-name", accessOptions.authority.name,
                            "The listed person's name, for a folder whose pages ask for it "
                            "(--ask-name)");
    };
    CLI::App* accessList =
        accessCommand->add_subcommand("list", "Print the people listed, and when each was added");
    accessList->add_option("folder", accessOptions.folder, "The published folder")->required();
    authority(accessList);
    CLI::App* accessAdd = accessCommand->add_subcommand(
        "add", "Add a person: only nemora-access.js is written again");
    accessAdd->add_option("folder", accessOptions.folder, "The published folder")->required();
    accessAdd
        ->add_option("name", accessOptions.name,
                     "The person's name (an e-mail address or any label)")
        ->required();
    // Kept so --generate can exclude it.
    CLI::Option* newPassword = accessAdd->add_option(
        "--password-file", accessOptions.passwordFile,
        "Read the new person's password from the first line of FILE; else it is asked on the "
        "terminal");
    // Giving both --generate and --password-file to add is a parse error.
    accessAdd
        ->add_flag("--generate", accessOptions.generate,
                   "Make up the new person's password (120 random bits), printed once")
        ->excludes(newPassword);
    // The authority options come after the new person's own --password-file, and the two are kept
    // in different fields.
    authority(accessAdd);
    CLI::App* accessRemove = accessCommand->add_subcommand(
        "remove",
        "Remove a person: a new key, every page and sealed file sealed again for the people "
        "who remain. The person keeps whatever they already saw or saved");
    accessRemove->add_option("folder", accessOptions.folder, "The published folder")->required();
    accessRemove->add_option("name", accessOptions.name, "The person's name")->required();
    authority(accessRemove);
    CLI::App* accessRotate = accessCommand->add_subcommand(
        "rotate",
        "Change the key: every page and sealed file sealed again under a new one, for the same "
        "people (a browser that kept a person's key opens the new one without asking)");
    accessRotate->add_option("folder", accessOptions.folder, "The published folder")->required();
    authority(accessRotate);

    cli::AuditOptions audit;
    // Its exit status is 1 when any leak is found, as the description says, so scripts can test
    // it.
    CLI::App* auditCommand = app.add_subcommand(
        "audit",
        "Find text of the protected pages in the files of a published folder that a visitor "
        "without the password can read (feeds, sitemaps, search indexes, sources, .gz files, "
        "<meta> tags): one line a file and page, exit status 1 when there is any");
    auditCommand->add_option("folder", audit.folder, "The published folder")->required();
    // Kept so the password options can exclude it.
    CLI::Option* against = auditCommand->add_option(
        "--against", audit.against,
        "The site the folder was published from, whose pages give the protected text; without "
        "it the password opens the folder's own pages");
    AddPasswordOptions(auditCommand, audit.password);
    // With --against the protected text comes from the source site, so a password file or standard
    // input cannot be given as well. get_option throws for a missing name, so this has to follow
    // AddPasswordOptions.
    for (const char* name : {"--password-file", "--password-stdin"})
        auditCommand->get_option(name)->excludes(against);

    // CLI11 reports --help and --version as parse errors whose exit code is 0. app.exit prints the
    // text and returns that code, which is mapped to the ok status here; every other parse error
    // gets the usage status.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? cli::kExitOk : cli::kExitUsage;
    }
    // Errors shown during parsing are still in the language chosen before parsing. The dereference
    // relies on the member check, which allows only the two names Parse has to accept.
    if (!messageLanguage.empty()) {
        res::StringTable::SetLanguage(*res::LanguageChoice::Parse(messageLanguage));
    }
    // Subcommands are tested in a fixed order. Because exactly one is required, a run that reaches
    // the end must be unlock.
    if (lockCommand->parsed()) {
        // Conflicts are checked before any value is converted, so a refused combination never gets
        // as far as a bad-value message.
        if (ReportConflict(*lockCommand, lock)) return cli::kExitUsage;
        // The form decides which encoding names its decoders read.
        lock.publication.strong = !lock.classic;
        // A page for a server that sends the policy; browsers refuse
        // integrity-checked files from a folder on disk.
        lock.publication.integrity = lock.csp;
        // Read from the parser's count, not from the text, so a prompt given as an empty string
        // still counts as given.
        lock.promptGiven = lockCommand->count("--prompt") > 0;
        // This also parses the default when no days option was given, so the field's starting
        // value must itself be an accepted value.
        const std::optional<std::int32_t> keepTicks = KeepTicks(lock.cookieDays);
        if (!keepTicks) {
            // If the former name --cookie-days was used, the message names that option; otherwise
            // it names --remember-days.
            const CLI::Option& days = formerDays->count() > 0 ? *formerDays : *rememberDays;
            cli::ReportBadValue(cli::GivenName(days, argc, argv), lock.cookieDays,
                                cli::CliText::CookieDaysAccepted);
            return cli::kExitUsage;
        }
        // This call comes after publication.strong is set just above, because TakeEncoding reads
        // the form from that field.
        if (!TakeEncoding(lock)) return cli::kExitUsage;
        // The ticks go in as a separate argument; the days text is not converted again.
        return cli::Lock(lock, *keepTicks);
    }
    if (auditCommand->parsed()) return cli::Audit(audit);
    if (accessCommand->parsed()) {
        using Action = cli::AccessOptions::Action;
        // Add, remove and rotate are tested in turn; when none of them was parsed, the one
        // subcommand required must be list.
        accessOptions.action = accessAdd->parsed()      ? Action::Add
                               : accessRemove->parsed() ? Action::Remove
                               : accessRotate->parsed() ? Action::Rotate
                                                        : Action::List;
        return cli::Access(accessOptions);
    }
    // No other subcommand was parsed, so this is unlock, and its return value is the exit status.
    return cli::Unlock(unlock);
}
