/*
 * Tells from a file's first bytes whether it can be locked as a page. Inspect reads up to
 * kInspectedBytes, maps an open error to a Problem, and rejects anything that is not a non-empty
 * regular file. Classify then tests the binary signatures before the program's own markers.
 * Refusal turns a Kind into the Result that rejects it. LoaderDataFile separately reads a loader
 * page's urlSource and urlDecoder strings to build the path of its data file.
 */
#include "publish/InputPage.h"

#include <array>
#include <cerrno>
#include <string_view>
#include <vector>

#include "engine/posix/FileHead.h"

namespace nemora::publish {
namespace {

using namespace std::string_view_literals;
using Kind = InputPage::Kind;

// Where a binary format puts its signature, in one or two pieces.
struct Signature {
    // Compared at `offset`.
    std::string_view bytes;
    std::size_t offset = 0;
    // Left empty when the format needs only one check.
    std::string_view more = {};  // a second piece, when the first is short
    std::size_t moreOffset = 0;
};

// Formats that authors keep beside their pages and could pick by mistake;
// no text page begins so.
constexpr std::array kBinarySignatures = {
    Signature{"\x89PNG\r\n\x1a\n"sv},
    Signature{"GIF87a"sv},
    Signature{"GIF89a"sv},
    Signature{"\xff\xd8\xff"sv},            // JPEG
    Signature{"RIFF"sv},                    // WebP, WAV, AVI
    Signature{"BM"sv, 0, "\0\0\0\0"sv, 6},  // bitmap: its reserved field
    Signature{"\0\0\1\0"sv},                // icon
    Signature{"II*\0"sv},                   // TIFF
    Signature{"MM\0*"sv},                   // TIFF
    Signature{"\0\0"sv, 0, "ftyp"sv, 4},    // MP4, HEIC, AVIF: a short first box
    Signature{"%PDF-"sv},                   // PDF
    Signature{"PK\3\4"sv},                  // ZIP, JAR, office documents
    Signature{"PK\5\6"sv},                  // an empty ZIP
    Signature{"\x1f\x8b"sv},                // gzip
    Signature{"BZh"sv, 0, "1AY&SY"sv, 4},   // bzip2
    Signature{"\xfd\x37zXZ\0"sv},           // xz
    Signature{"7z\xbc\xaf\x27\x1c"sv},      // 7-Zip
    Signature{"\x28\xb5\x2f\xfd"sv},        // zstd
    Signature{"\x7f\x45LF"sv},              // a program
    Signature{"\xca\xfe\xba\xbe"sv},        // a Java class
    Signature{"\0asm"sv},                   // WebAssembly
    Signature{"SQLite format 3\0"sv},       // a database
    Signature{"ID3"sv, 0, "\0"sv, 4},       // MP3: its tag's revision
    Signature{"OggS\0"sv},                  // Ogg
    Signature{"wOFF"sv},                    // web fonts
    Signature{"wOF2"sv},                    // web fonts
};

// The size test comes before substr, so a head shorter than offset plus piece fails the test
// instead of throwing.
bool HasAt(std::string_view text, std::size_t offset, std::string_view piece) {
    return text.size() >= offset + piece.size() && text.substr(offset, piece.size()) == piece;
}

// A two-byte file holding just "BM" passes the first check but not the second, which needs ten
// bytes, so it stays a Page.
bool Matches(std::string_view head, const Signature& signature) {
    return HasAt(head, signature.offset, signature.bytes) &&
           (signature.more.empty() || HasAt(head, signature.moreOffset, signature.more));
}

// Each marker may appear anywhere and in any order; an empty list counts as held.
bool HoldsAll(std::string_view text, std::initializer_list<std::string_view> markers) {
    for (const std::string_view marker : markers) {
        if (text.find(marker) == std::string_view::npos) return false;
    }
    return true;
}

// The program's own files, by statements of their code that no comment
// option or translation changes.
Kind OwnKind(std::string_view head) {
    // The tests run in this order and the first that holds wins, so a head holding both
    // strong-page markers and a strong-script marker is a StrongPage.
    if (HoldsAll(head, {R"(<script id="nemora-options")", R"(<script id="nemora-data")"})) {
        return Kind::StrongPage;
    }
    // Any one of these three markers is enough.
    if (head.starts_with("/*! NemoraCrypto") ||
        head.find("'Nemora strong cipher key v1'") != std::string_view::npos ||
        head.find("#nemora-status.nemora-missing") != std::string_view::npos) {
        return Kind::StrongScript;
    }
    if (HoldsAll(head, {R"(var urlDecoder = ")", R"(var urlSource = ")", "wndDecoder"})) {
        return Kind::LoaderPage;
    }
    if (HoldsAll(head, {"var bScriptDecoderLoading", "appDecoder = FindDecoder()"})) {
        return Kind::DecoderPage;
    }
    return Kind::Page;
}

// The text of `var name = "...";`, or nothing.
std::optional<std::string_view> StringVariable(std::string_view text, std::string_view name) {
    // Matches only this exact spacing, at its first occurrence. The value ends at the next double
    // quote, with no escapes handled: `var urlSource = "a.dat";` gives a.dat.
    const std::string statement = "var " + std::string(name) + " = \"";
    const std::size_t start = text.find(statement);
    if (start == std::string_view::npos) return std::nullopt;
    const std::size_t from = start + statement.size();
    const std::size_t end = text.find('"', from);
    if (end == std::string_view::npos) return std::nullopt;
    return text.substr(from, end - from);
}

// Returns -1 for a character that is not a hex digit, so callers test for >= 0.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// %XX escapes undone; a '%' that starts none stays.
std::string UrlUnescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Needs two hex digits after the '%': "100%" and "%zz" come out unchanged.
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
            HexDigit(text[i + 2]) >= 0) {
            // "%2F" gives 2 * 16 + 15 = 47, a '/'.
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            // Together with the loop's ++i, this moves past all three characters of the escape.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

InputPage::Problem ProblemOf(int error) {
    using Problem = InputPage::Problem;
    switch (error) {
        // ENOENT also covers a missing folder on the path.
        case ENOENT:
            return Problem::Missing;
        case EACCES:
        case EPERM:
            return Problem::NoPermission;
        case EISDIR:
            return Problem::Folder;
        default:
            return Problem::Other;
    }
}

}  // namespace

// The bytes are viewed as characters without copying. Signatures are tested first, so a file that
// starts with one is NotText even if it also holds markers.
InputPage::Kind InputPage::Classify(std::span<const std::uint8_t> head) {
    const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
    for (const Signature& signature : kBinarySignatures) {
        if (Matches(text, signature)) return Kind::NotText;
    }
    return OwnKind(text);
}

InputPage::Inspection InputPage::Inspect(const std::string& path) {
    using engine::posix::FileStatus;
    const engine::posix::FileHead head = engine::posix::FileHead::Read(path, kInspectedBytes);
    // The open error is passed on as systemError.
    if (head.openError != 0) return {ProblemOf(head.openError), head.openError};
    // A read that failed after a successful open reports its errno, under Other.
    if (head.error != 0) return {Problem::Other, head.error};
    // The type checks come before the size check, so an empty folder is a Folder, not Empty.
    if (head.type == FileStatus::Type::Folder) return {Problem::Folder};
    if (head.type != FileStatus::Type::File) return {Problem::NotAFile};
    if (head.size == 0) return {Problem::Empty};
    // Only a non-empty regular file gets classified.
    return {Problem::None, 0, Classify(head.bytes)};
}

engine::Result InputPage::Refusal(Kind kind) {
    switch (kind) {
        case Kind::NotText:
            return engine::Result::NotTextPage;
        case Kind::LoaderPage:
            return engine::Result::IsLoaderPage;
        case Kind::DecoderPage:
            return engine::Result::IsDecoderPage;
        case Kind::StrongPage:
            return engine::Result::IsStrongPage;
        case Kind::StrongScript:
            return engine::Result::IsStrongScript;
        // Page is the only kind that is accepted.
        case Kind::Page:
            break;
    }
    return engine::Result::Ok;
}

std::optional<std::string> InputPage::LoaderDataFile(std::span<const std::uint8_t> page) {
    const std::string_view text(reinterpret_cast<const char*>(page.data()), page.size());
    const std::optional<std::string_view> source = StringVariable(text, "urlSource");
    // An empty urlSource counts as naming no data file.
    if (!source || source->empty()) return std::nullopt;
    // A full address or an absolute path is not relative to the decoder.
    if (source->find(':') != std::string_view::npos || source->starts_with('/')) {
        // Returned unescaped, without the decoder's folder in front.
        return UrlUnescape(*source);
    }
    // Stays empty when urlDecoder is absent or has no slash, so urlSource is read from the page's
    // own folder.
    std::string_view decoderFolder;
    if (const std::optional<std::string_view> decoder = StringVariable(text, "urlDecoder")) {
        // Keeps everything up to and including the last slash: "lib/decoder.htm" gives "lib/".
        if (const std::size_t slash = decoder->rfind('/'); slash != std::string_view::npos) {
            decoderFolder = decoder->substr(0, slash + 1);
        }
    }
    // Escapes are undone after joining, so they are undone in the decoder folder too: "lib/" and
    // "data/p%20q.dat" give "lib/data/p q.dat".
    return UrlUnescape(std::string(decoderFolder) + std::string(*source));
}

}  // namespace nemora::publish
