#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/OutputFile.h"
#include "res/StringTable.h"

namespace nemora::publish {

// The page a strong lock publishes under the page's own name: the page
// template (UTF-8) with its four markers replaced. "@NEMORA_TITLE@" takes
// the tab's title and "@NEMORA_PROMPT@" the prompt, as markup;
// "@NEMORA_OPTIONS@" the script's options as JSON, and "@NEMORA_DATA@" the
// container in base64, written in pieces so that a large page is never held
// twice in memory.
class StrongPage {
public:
    // What the visitor's browser may remember, and for how long.
    struct Remember {
        std::string keyword;  // UTF-8
        double days = 0;      // 0: the browser session; below 0: unlimited
        bool ask = false;
        // The folder whose pages share the remembered key, relative to the
        // page ("./": the page's own folder).
        std::string scope = "./";
    };

    // Where a page of a sealed site stands, for its loader to find the
    // site's sealed files: the way from the page's folder up to the site's
    // top ("" at the top, else "../" once a folder) and the page's site path.
    struct SitePlace {
        std::string top;
        std::string path;
    };

    // What fills the page besides its container.
    struct Fill {
        std::string_view prompt{};  // empty: the fallback prompt in `language`
        // The tab's title until the page opens; empty: a generic one in
        // `language` (the page's own title would be text in clear).
        std::string_view title{};
        res::Language language = res::Language::Japanese;  // the page's
        std::optional<Remember> remember{};  // nothing: the browser never keeps the key
        std::optional<SitePlace> site{};     // set for a page of a sealed site
        bool lockButton = false;             // the opened page offers a "Lock" button
        // The template's integrity attributes are kept (else left out, so
        // that the page opens from a folder on disk, where browsers refuse
        // integrity-checked files).
        bool integrity = false;
        // From the page to the run's access file; empty: the page's key
        // comes from the password itself.
        std::string_view access{};
    };

    // False when a write fails, or when the template lacks a marker (the
    // page would not open).
    static bool Write(std::span<const std::uint8_t> templ, const Fill& fill,
                      std::span<const std::uint8_t> container, engine::OutputFile& out);

    // The container a published page carries, decoded from its data
    // element as a browser decodes it; nothing when the bytes are no such
    // page, and no bytes when the element holds no base64 (the page is
    // damaged).
    static std::optional<std::vector<std::uint8_t>> ReadContainer(
        std::span<const std::uint8_t> page);

    // The options element's JSON: every "<", ">" and "&" escaped, so no text
    // can end the element early. A page of a sealed site gains a "site"
    // member, a page with the lock button "lockButton"; others have neither.
    static std::string OptionsJson(const std::optional<Remember>& remember,
                                   const std::optional<SitePlace>& site = std::nullopt,
                                   bool lockButton = false, std::string_view access = {});

    // The published page with another container in its data element, the
    // rest byte for byte; nothing when the bytes are no such page.
    static std::optional<std::string> WithContainer(std::span<const std::uint8_t> page,
                                                    std::span<const std::uint8_t> container);
};

}  // namespace nemora::publish
