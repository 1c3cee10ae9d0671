/*
 * Writes the files of one publication by loading embedded resources and writing them through the
 * file layer. WritePage loads a resource, creates its target with CreateReplacing, and writes it
 * either byte for byte or expanded through TemplateExpander. A CountingFile records the size, and
 * the file is committed. WriteStrongPage follows the same steps with StrongPage::Write and the
 * sealed container, and WriteDataFile leaves the writing to the document itself. WriteLoader and
 * WriteSharedFiles turn Ok into Published, and WritePages chains the two. Only references are
 * held, so the file layer and both sources must outlive the writer.
 */
#include "publish/PublicationWriter.h"

#include <vector>

#include "engine/strong/AccessFile.h"
#include "publish/CountingFile.h"
#include "publish/PathNames.h"
#include "publish/RememberRule.h"
#include "publish/StrongPage.h"
#include "publish/TemplateExpander.h"
#include "publish/TemplateValues.h"
#include "publish/ValueFormat.h"

namespace nemora::publish {
namespace {

using engine::Result;

// The decoder page's name comes from TemplateValues, so both places use one constant.
constexpr const char* kDecoderPage = TemplateValues::kDecoderPage;
constexpr const char* kDecoderArchive = "decoder.jar";
constexpr const char* kStrongScript = "nemora-strong.js";
constexpr const char* kStrongStyle = "nemora-strong.css";

// The templates the visitor reads, in the page language; the decoder
// archive and the strong lock's script serve both languages.
std::uint32_t LoaderTemplate(res::Language language) {
    // Any language other than English gets the default template, and the same holds for the two
    // selectors below.
    return language == res::Language::English ? res::kLoaderTemplateEnglish : res::kLoaderTemplate;
}

std::uint32_t DecoderTemplate(res::Language language) {
    return language == res::Language::English ? res::kDecoderTemplateEnglish
                                              : res::kDecoderTemplate;
}

std::uint32_t StrongPageTemplate(res::Language language) {
    return language == res::Language::English ? res::kStrongPageTemplateEnglish
                                              : res::kStrongPageTemplate;
}

TemplateExpander::Comments CommentsOf(const PublicationOptions& options) {
    return options.comment ? TemplateExpander::Comments::Keep : TemplateExpander::Comments::Drop;
}

// The page's options for the strong page: nothing when the browser may not
// remember the key.
std::optional<StrongPage::Remember> RememberOf(const PublicationOptions& options,
                                               const std::string& siteTop) {
    // When the rule turns remembering off, the page gets no Remember at all rather than one with
    // zero days.
    const RememberRule rule = RememberRule::From(options);
    if (!rule.on) return std::nullopt;
    return StrongPage::Remember{options.cookieKey, rule.Days(), rule.ask, siteTop};
}

}  // namespace

PublicationWriter::PublicationWriter(engine::FileLayer& files, ResourceSource& resources,
                                     IdentifierSource& identifiers)
    : files_(files), resources_(resources), identifiers_(identifiers) {}

PublicationOutcome PublicationWriter::WriteDataFile(const PublicationPage& page,
                                                    std::string_view password,
                                                    const std::string& folder,
                                                    engine::ProgressSink* sink) const {
    engine::LockedDocument& document = page.document;
    // Enciphering comes first, so a stopped or failed encipherment returns before any file is
    // created.
    const Result encrypted = document.Encrypt(sink, password, page.passwordChanged);
    if (encrypted != Result::Ok) return {encrypted};
    const std::string path = folder + DataFileName(LastComponent(page.path));
    PublicationOutcome outcome{document.WriteDataFile(sink, path)};
    // This is set whatever the write's result, once enciphering has succeeded.
    outcome.passwordTaken = true;
    // Enciphered, the name block keeps its length: the file's size.
    if (outcome.result == Result::Ok) outcome.written.push_back({path, document.DataSize()});
    return outcome;
}

PublicationOutcome PublicationWriter::WriteStrongPage(
    const std::string& pageFileName, const PublicationOptions& options,
    const std::vector<std::uint8_t>& container, const std::string& folder,
    const std::string& siteTop, const std::optional<StrongPage::SitePlace>& site) const {
    std::vector<std::uint8_t> templ;
    // The template is loaded before the file is created, so a missing or broken resource leaves no
    // file behind.
    if (const Result loaded = resources_.Load(res::ResourceType::Html,
                                              StrongPageTemplate(options.pageLanguage), templ);
        loaded != Result::Ok) {
        return {loaded};
    }
    const std::string path = folder + pageFileName;
    const std::unique_ptr<engine::OutputFile> file = files_.CreateReplacing(path);
    if (!file) return {Result::CannotCreate};
    CountingFile counted(*file);
    const std::string prompt = options.Prompt();
    // The access path is empty when access is off, so the page names no access file.
    const std::string access =
        options.access ? siteTop + std::string(engine::strong::AccessFile::kFileName) : "";
    const StrongPage::Fill fill{
        prompt, options.title,      options.pageLanguage, RememberOf(options, siteTop),
        site,   options.lockButton, options.integrity,    access};
    // Both writing and committing must succeed. Only then is the size the counting file saw
    // reported.
    if (StrongPage::Write(templ, fill, container, counted) && counted.Commit()) {
        PublicationOutcome outcome{Result::Ok};
        outcome.written.push_back({path, counted.Count()});
        return outcome;
    }
    // The file was created, so the failure comes from the file itself and carries the path for the
    // user.
    return {file->Failure(), path};
}

PublicationOutcome PublicationWriter::WritePages(const std::string& pageFileName,
                                                 const PublicationOptions& options,
                                                 const std::string& folder) const {
    PublicationOutcome outcome = WriteLoader(pageFileName, options, folder);
    // WriteLoader reports success as Published, not Ok, so this is the value tested here.
    if (outcome.result == Result::Published) outcome.Then(WriteSharedFiles(options, folder));
    return outcome;
}

PublicationOutcome PublicationWriter::WriteLoader(const std::string& pageFileName,
                                                  const PublicationOptions& options,
                                                  const std::string& folder,
                                                  const TemplateValues::DecoderPlace& place) const {
    // The loader's values come from the page file name, the options, the identifier source and the
    // decoder place.
    const TemplateValues values = TemplateValues::From(pageFileName, options, identifiers_, place);
    PublicationOutcome outcome = WritePage(
        res::ResourceType::Html, LoaderTemplate(options.pageLanguage), folder + pageFileName,
        Expansion{&values, CommentsOf(options), TemplateExpander::ValueMarkers::Active});
    if (outcome.result == Result::Ok) outcome.result = Result::Published;
    return outcome;
}

PublicationOutcome PublicationWriter::WriteSharedFiles(const PublicationOptions& options,
                                                       const std::string& folder) const {
    PublicationOutcome outcome;
    if (options.strong) {
        outcome = WritePage(res::ResourceType::Script, res::kStrongScript, folder + kStrongScript,
                            Expansion{});
        // The stylesheet is written only after the script succeeds. The same order holds for the
        // decoder page and the archive below.
        if (outcome.result == Result::Ok) {
            outcome.Then(WritePage(res::ResourceType::Style, res::kStrongStyle,
                                   folder + kStrongStyle, Expansion{}));
        }
    } else {
        // The decoder page's value markers are inactive: its values are
        // those of no page in particular.
        const TemplateValues values = TemplateValues::From("", options, identifiers_);
        outcome = WritePage(
            res::ResourceType::Html, DecoderTemplate(options.pageLanguage), folder + kDecoderPage,
            Expansion{&values, CommentsOf(options), TemplateExpander::ValueMarkers::Inactive});
        if (outcome.result == Result::Ok) {
            outcome.Then(WritePage(res::ResourceType::Jar, res::kDecoderArchive,
                                   folder + kDecoderArchive, Expansion{}));
        }
    }
    // An Ok from the last step becomes Published, the same success value WriteLoader gives.
    if (outcome.result == Result::Ok) outcome.result = Result::Published;
    return outcome;
}

PublicationOutcome PublicationWriter::WritePage(res::ResourceType type, std::uint32_t id,
                                                const std::string& path,
                                                const Expansion& expansion) const {
    std::vector<std::uint8_t> bytes;
    // The resource is loaded before the target is created, so a load failure creates no file.
    if (const Result loaded = resources_.Load(type, id, bytes); loaded != Result::Ok) {
        return {loaded};
    }
    const std::unique_ptr<engine::OutputFile> file = files_.CreateReplacing(path);
    if (!file) return {Result::CannotCreate};
    CountingFile counted(*file);
    // Script, stylesheet and archive pass an empty Expansion, with null values, and are copied
    // unchanged.
    const bool written =
        expansion.values != nullptr
            ? TemplateExpander::Expand(bytes, *expansion.values, expansion.comments,
                                       expansion.markers, counted)
            : counted.Write(bytes.data(), bytes.size());
    if (written && counted.Commit()) {
        PublicationOutcome outcome{Result::Ok};
        outcome.written.push_back({path, counted.Count()});
        return outcome;
    }
    // The file was created: what failed is the writing (a full disk...),
    // which the user is told with the file's name.
    return {file->Failure(), path};
}

}  // namespace nemora::publish
