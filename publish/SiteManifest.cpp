/*
 * Builds and reads back a sealed site's manifest. Add collects entries, and Text sorts them by
 * path and writes one fixed layout. Entries parses only that layout, not JSON in general: it needs
 * the exact opening, takes each key as a string followed directly by ":{", and skips the members
 * to the closing brace. It reads the page and public marks by text match, leaving type and size
 * empty. Paths keeps only the paths of Entries.
 */
#include "publish/SiteManifest.h"

#include <algorithm>
#include <utility>

#include "publish/ValueFormat.h"

namespace nemora::publish {
namespace {

// Must match byte for byte, so any whitespace or another version number makes the text unreadable.
constexpr std::string_view kOpening = R"({"version":1,"files":{)";

// Appends the UTF-8 form of `code` (below 0x10000: Text writes no other).
void AppendUtf8(unsigned code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The JSON string that starts at text[at] ('"'), unescaped; `at` goes past
// its closing quote. Nothing when it is not one.
std::optional<std::string> ReadString(std::string_view text, std::size_t& at) {
    if (at >= text.size() || text[at] != '"') return std::nullopt;
    std::string value;
    for (++at; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"') {
            ++at;
            return value;
        }
        if (c != '\\') {
            value += c;
            continue;
        }
        if (++at >= text.size()) return std::nullopt;
        const char escaped = text[at];
        if (escaped == 'u') {
            // `at` is on the 'u'. The digits lie at at+1..at+4, and at least one character, the
            // closing quote, must follow.
            if (at + 4 >= text.size()) return std::nullopt;
            unsigned code = 0;
            for (std::size_t i = 1; i <= 4; ++i) {
                const char digit = text[at + i];
                const int value4 = digit >= '0' && digit <= '9'   ? digit - '0'
                                   : digit >= 'a' && digit <= 'f' ? digit - 'a' + 10
                                                                  : -1;
                if (value4 < 0) return std::nullopt;
                code = code << 4 | static_cast<unsigned>(value4);
            }
            AppendUtf8(code, value);
            // Together with the loop's ++at, this moves past the last digit.
            at += 4;
        } else if (escaped == '"' || escaped == '\\') {
            value += escaped;
        } else {
            return std::nullopt;
        }
    }
    // The text ended before a closing quote.
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> SiteManifest::Paths(std::string_view text) {
    const std::optional<std::vector<Entry>> entries = Entries(text);
    if (!entries) return std::nullopt;
    std::vector<std::string> paths;
    for (const Entry& entry : *entries) paths.push_back(entry.path);
    return paths;
}

std::optional<std::vector<SiteManifest::Entry>> SiteManifest::Entries(std::string_view text) {
    if (!text.starts_with(kOpening)) return std::nullopt;
    std::vector<Entry> paths;
    std::size_t at = kOpening.size();
    // An empty list is exactly "}}" with nothing after it.
    if (text.substr(at) == "}}") return paths;
    for (;;) {
        std::optional<std::string> path = ReadString(text, at);
        if (!path || text.substr(at, 2) != ":{") return std::nullopt;
        Entry& entry = paths.emplace_back();
        entry.path = std::move(*path);
        const std::size_t members = at + 2;
        // The entry's members: strings, numbers and true; no object inside.
        for (at += 2; at < text.size() && text[at] != '}';) {
            if (text[at] == '"') {
                if (!ReadString(text, at)) return std::nullopt;
            } else {
                ++at;
            }
        }
        if (at >= text.size()) return std::nullopt;
        // The marks are the last members, as Text writes them.
        const std::string_view member = text.substr(members, at - members);
        // "page" may appear anywhere among the members, but "public" must be the last one, which
        // holds because Text writes it after "page".
        entry.page = member.find(R"(,"page":true)") != std::string_view::npos;
        entry.isPublic = member.ends_with(R"(,"public":true)");
        ++at;
        // After the last entry the text must end in exactly "}}"; anything else needs a comma
        // before the next entry.
        if (text.substr(at) == "}}") return paths;
        if (at >= text.size() || text[at] != ',') return std::nullopt;
        ++at;
    }
}

std::string SiteManifest::Text() {
    // Sorting changes entries_ in place. Equal paths keep no fixed order relative to each other.
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.path < b.path; });
    std::string text(kOpening);
    bool first = true;
    for (const Entry& entry : entries_) {
        if (!first) text += ',';
        first = false;
        text += JsonString(entry.path);
        text += R"(:{"type":)";
        text += JsonString(entry.type);
        text += R"(,"size":)";
        // Written in decimal; Entries skips it as plain characters.
        text += std::to_string(entry.size);
        if (entry.page) text += R"(,"page":true)";
        if (entry.isPublic) text += R"(,"public":true)";
        text += '}';
    }
    return text + "}}";
}

}  // namespace nemora::publish
