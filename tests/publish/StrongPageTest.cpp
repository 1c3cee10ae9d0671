/*
 * Checks StrongPage, which fills an HTML template with a title, a prompt, a JSON options block and
 * a base64 data element, and reads that element back out of a finished page. Write streams into an
 * engine::OutputFile, here a MemoryFile that keeps every byte in a string so the test can inspect
 * the page and feed it back to ReadContainer. OptionsJson is tested alone for its exact text.
 * ReadContainer is tested against pages where look-alike text sits where a browser would never
 * find the element.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "publish/StrongPage.h"
#include "tests/support/TestPages.h"

namespace nemora::publish {
namespace {

// Output file that appends each written piece to text and never fails, so the page's full text is
// there once Write returns.
class MemoryFile : public engine::OutputFile {
public:
    bool Write(const std::uint8_t* bytes, std::size_t size) override {
        text.append(reinterpret_cast<const char*>(bytes), size);
        return true;
    }
    // Commit succeeds without doing anything; text already holds every byte written.
    bool Commit() override { return true; }
    std::string text;
};

// Views the string's bytes without copying, so the string must outlive the span; each call here
// passes a string that lives through the call using it.
std::span<const std::uint8_t> Span(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(StrongPageTest, OptionsNeverEndTheirElement) {
    struct Case {
        const char* name;
        std::optional<StrongPage::Remember> remember;
        std::string json;
    };
    const Case cases[] = {
        {"nothing remembered", std::nullopt, R"({"remember":null})"},
        {"a week", StrongPage::Remember{"Key", 7, false},
         R"({"remember":{"keyword":"Key","days":7,"ask":false,"scope":"./"}})"},
        {"a fraction, asking", StrongPage::Remember{"k", 0.0001, true},
         R"({"remember":{"keyword":"k","days":1e-04,"ask":true,"scope":"./"}})"},
        {"unlimited", StrongPage::Remember{"k", -5, false},
         R"({"remember":{"keyword":"k","days":-1,"ask":false,"scope":"./"}})"},
        {"markup and quotes in the keyword",
         StrongPage::Remember{"</script><b>\"&\\\n鍵", 0, false},
         R"({"remember":{"keyword":"\u003c/script\u003e\u003cb\u003e\"\u0026\\\u000a鍵","days":0,"ask":false,"scope":"./"}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StrongPage::OptionsJson(c.remember), c.json);
    }
}

// The site and lockButton keys appear only when a place is given or the button is asked for; with
// neither, the text matches the one-argument call's.
TEST(StrongPageTest, OptionsNameTheSiteAndTheLockButton) {
    const StrongPage::SitePlace place{"../", "guide/a.html"};
    EXPECT_EQ(StrongPage::OptionsJson(std::nullopt, place, true),
              R"({"remember":null,"site":{"top":"../","path":"guide/a.html"},"lockButton":true})");
    EXPECT_EQ(StrongPage::OptionsJson(std::nullopt, std::nullopt, false), R"({"remember":null})");
}

// Each page must begin with the title and prompt HTML-escaped as numeric references (& as &#38;, <
// as &#60;, > as &#62;), keep the template's tail, and give back the container byte for byte.
TEST(StrongPageTest, WritesTheContainerInPiecesThatReadBackWhole) {
    const std::string templ =
        "<title>@NEMORA_TITLE@</title><label>@NEMORA_PROMPT@</label><script "
        "id=\"nemora-options\" type=\"application/json\">@NEMORA_OPTIONS@</script>\n<script "
        "id=\"nemora-data\" type=\"application/octet-stream\">@NEMORA_DATA@</script>end";
    // Sizes around the writer's pieces of 48 KiB, and the smallest.
    for (const std::size_t size : {1u, 2u, 3u, 49151u, 49152u, 49153u, 200000u}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> container = test::RandomBytes(size, 7);
        MemoryFile file;
        ASSERT_TRUE(StrongPage::Write(Span(templ), {.prompt = "<b>鍵</b>", .title = "A & <B>"},
                                      container, file));
        EXPECT_TRUE(file.text.starts_with(
            "<title>A &#38; &#60;B&#62;</title><label>&#60;b&#62;鍵&#60;/b&#62;</label>"));
        EXPECT_TRUE(file.text.ends_with("</script>end"));
        EXPECT_EQ(StrongPage::ReadContainer(Span(file.text)), container);
    }
    struct Case {
        const char* name;
        res::Language language;
        const char* starts;
    };
    // With no prompt or title given, the title follows the language while the label reads
    // "Password" in both.
    const Case defaults[] = {
        {"Japanese", res::Language::Japanese,
         "<title>パスワードで保護されたページ</title><label>Password</label>"},
        {"English", res::Language::English,
         "<title>Password-protected page</title><label>Password</label>"},
    };
    for (const Case& c : defaults) {
        SCOPED_TRACE(c.name);
        MemoryFile file;
        // An empty container is enough here, since only the start of the page is checked.
        ASSERT_TRUE(StrongPage::Write(Span(templ), {.language = c.language}, {}, file));
        EXPECT_TRUE(file.text.starts_with(c.starts)) << file.text.substr(0, 80);
    }
}

// The container is read from the element a browser's getElementById finds,
// never from text that only looks like it ("QUJD" is "ABC", "REVG" "DEF").
TEST(StrongPageTest, ReadsTheDataElementTheBrowserFinds) {
    // Every decoy below carries REVG, so picking a decoy shows up as a wrong container rather than
    // a missing one.
    const std::string real =
        "<script id=\"nemora-data\" type=\"application/octet-stream\">QUJD</script>";
    const std::string decoy = "<script id=\"nemora-data\">REVG</script>";
    struct Case {
        const char* name;
        std::string page;
        std::optional<std::string> container;
    };
    // In the script-text case, dropping the decoy's last 9 characters removes its "</script>", and
    // the escaped "<\/script>" in the string literal leaves the outer script open until its own
    // end tag. "<!-->" is already a whole comment, a repeated id attribute counts only in its
    // first spelling, and a div holding the id first is what getElementById returns, so no
    // container is read.
    const Case cases[] = {
        {"the element alone", real, "ABC"},
        {"a commented-out decoy before it", "<!-- <p>old:</p> " + decoy + " -->\n" + real, "ABC"},
        {"a comment that ends at once", "<!-->" + real + "<!-- -->", "ABC"},
        {"a decoy in another script's text",
         "<script>var old = '" + decoy.substr(0, decoy.size() - 9) + "<\\/script>';</script>" +
             real,
         "ABC"},
        {"a decoy in a textarea", "<textarea>" + decoy + "</textarea>" + real, "ABC"},
        {"a decoy in a style element", "<STYLE>/* " + decoy + " */</STYLE >" + real, "ABC"},
        {"a decoy in an attribute's value", "<div title='" + decoy + "'></div>" + real, "ABC"},
        {"a decoy in a template's contents",
         "<template><template></template>" + decoy + "</template>" + real, "ABC"},
        {"another id first", "<script id=\"nemora-data-old\">REVG</script>" + real, "ABC"},
        {"its attributes in another order, case and quoting",
         "<SCRIPT type=application/octet-stream ID='nemora-data' id=\"other\">QUJD</SCRIPT>",
         "ABC"},
        {"the first element with the id is no script", "<div id=\"nemora-data\">QUJD</div>" + real,
         std::nullopt},
        {"an id written with a character reference",
         "<script id=\"nemora&#45;data\">REVG</script>" + real, std::nullopt},
        {"the element inside a comment that never ends", "<!-- <p>old:</p> " + real, std::nullopt},
        {"the element inside a script that never ends", "<script>" + real, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto container = StrongPage::ReadContainer(Span(c.page));
        // Presence is compared first; contents only when both sides hold one, so a missing
        // container fails once instead of being dereferenced.
        EXPECT_EQ(container.has_value(), c.container.has_value());
        if (container && c.container) {
            EXPECT_EQ(std::string(container->begin(), container->end()), *c.container);
        }
    }
}

// The build wraps each integrity attribute; a page for a server keeps it,
// any other leaves it out (browsers refuse such files from a disk).
TEST(StrongPageTest, KeepsIntegrityAttributesOnlyWhenAsked) {
    // Each @NEMORA_INTEGRITY[...]@ wraps attribute text; with integrity on, the text inside the
    // brackets is kept in both places, otherwise the whole marked span is dropped.
    const std::string templ =
        "<link href=\"s.css\"@NEMORA_INTEGRITY[ "
        "integrity=\"sha384-A\"]@>@NEMORA_TITLE@@NEMORA_PROMPT@"
        "@NEMORA_OPTIONS@@NEMORA_DATA@<script src=\"s.js\"@NEMORA_INTEGRITY[ "
        "integrity=\"sha384-B\"]@></script>";
    const struct {
        bool integrity;
        const char* head;
        const char* tail;
    } cases[] = {
        {true, "<link href=\"s.css\" integrity=\"sha384-A\">",
         "<script src=\"s.js\" integrity=\"sha384-B\"></script>"},
        {false, "<link href=\"s.css\">", "<script src=\"s.js\"></script>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.integrity);
        MemoryFile file;
        ASSERT_TRUE(
            StrongPage::Write(Span(templ), {.prompt = "p", .integrity = c.integrity}, {}, file));
        EXPECT_TRUE(file.text.starts_with(c.head)) << file.text;
        EXPECT_TRUE(file.text.ends_with(c.tail)) << file.text;
        // No marker may survive in either case.
        EXPECT_EQ(file.text.find("NEMORA_INTEGRITY"), std::string::npos);
    }
}

// The refused templates either lack a placeholder (options in the first, title in the second) or
// hold them out of the order title, prompt, options, data that the accepted templates use.
TEST(StrongPageTest, RefusesTemplatesAndPagesItCannotUse) {
    // One file serves every refused write; its text is never checked.
    MemoryFile file;
    for (const std::string_view templ :
         {"@NEMORA_TITLE@ @NEMORA_PROMPT@ @NEMORA_DATA@",
          "@NEMORA_PROMPT@ @NEMORA_OPTIONS@ @NEMORA_DATA@",
          "@NEMORA_TITLE@ @NEMORA_DATA@ @NEMORA_OPTIONS@ @NEMORA_PROMPT@",
          "@NEMORA_PROMPT@ @NEMORA_TITLE@ @NEMORA_OPTIONS@ @NEMORA_DATA@"}) {
        SCOPED_TRACE(templ);
        EXPECT_FALSE(StrongPage::Write(Span(templ), {.prompt = "p"}, {}, file));
    }
    // A page with no data element, or one whose script never closes, gives no container at all.
    for (const std::string_view page :
         {"<html>no data here</html>", "<script id=\"nemora-data\">QUJD"}) {
        SCOPED_TRACE(page);
        EXPECT_FALSE(StrongPage::ReadContainer(Span(page)));
    }
}

// The data element is read as a browser reads base64 (atob and
// Uint8Array.fromBase64 agree on these): ASCII whitespace skipped, padding
// optional, bits past the last byte dropped. What a browser refuses is a
// damaged page, an empty container, never "no strong page".
TEST(StrongPageTest, ReadsTheBase64AsABrowserDoes) {
    struct Case {
        const char* name;
        std::string text;
        std::string container;  // empty: refused
    };
    // "QUJ" has leftover bits after its second byte that are dropped, not refused. "QUJDR" leaves
    // a lone letter that cannot make a byte, and "QQ=" has one pad where a two-letter quantum
    // needs two or none. A no-break space is not ASCII whitespace, so it is refused like any stray
    // character.
    const Case cases[] = {
        {"whole quanta", "QUJD", "ABC"},
        {"with padding", "QUI=", "AB"},
        {"padding left out", "QUI", "AB"},
        {"two letters", "QQ", "A"},
        {"spare bits set", "QUJ", "AB"},
        {"ASCII whitespace anywhere", " Q\tU\nJ\fD\r\n", "ABC"},
        {"whitespace inside the padding", "QQ= =", "A"},
        {"one letter too many", "QUJDR", ""},
        {"too much padding", "QUI==", ""},
        {"padding in a partial quantum", "QQ=", ""},
        {"a letter of another alphabet", "QU-D", ""},
        {"a no-break space", "QU\xc2\xa0JD", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string page = "<script id=\"nemora-data\">" + c.text + "</script>";
        const auto container = StrongPage::ReadContainer(Span(page));
        // Every page here has the element, so a container always comes back; refused base64 shows
        // only as an empty one.
        ASSERT_TRUE(container);
        EXPECT_EQ(std::string(container->begin(), container->end()), c.container);
    }
}

}  // namespace
}  // namespace nemora::publish
