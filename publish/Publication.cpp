/*
 * Checks an author's entries and turns them into a Publication that publishes pages in one of two
 * forms: classic, where the document enciphers itself under the code page 932 password and a
 * loader page is written beside the data file, or strong, where the document's plain stream is
 * sealed under a derived key and the container goes into the page. Make runs CheckEntries, wipes
 * the password out of the options and keeps the converted one behind a shared pointer. DeriveKey
 * or UseKey must set the key before any strong page is published. PublishPage and PublishSitePage
 * both go through Publish, which picks the form, and every file is written by the
 * PublicationWriter held by value.
 */
#include "publish/Publication.h"

#include <optional>
#include <utility>
#include <vector>

#include "engine/strong/StrongSealer.h"
#include "publish/FolderMaker.h"
#include "publish/OutputGuard.h"
#include "publish/PathNames.h"
#include "publish/SitePageStub.h"
#include "publish/SitePaths.h"
#include "publish/TextCodec.h"

namespace nemora::publish {
namespace {

using engine::Result;

// The password as the form keys its cipher from it, or the check that failed.
Result CheckEntries(const PublicationOptions& options,
                    std::optional<engine::SecretString>& password) {
    // A run with an access file is keyed by it: each person's password
    // was taken for their slot.
    const bool keyedByAccess = options.strong && options.access;
    // The password is checked before the cookie key, so a run that lacks both reports NoPassword.
    if (!keyedByAccess && options.password.empty()) return Result::NoPassword;
    if (options.cookieOn && options.cookieKey.empty()) return Result::NoCookieKey;
    // A run keyed by its access file keeps an empty password and skips every conversion, but it
    // still passes the cookie key check above.
    if (keyedByAccess) {
        password = engine::SecretString();
        return Result::Ok;
    }
    // The strong lock takes the password as UTF-8: any character will do.
    if (options.strong) {
        // The password is copied as typed, with no conversion and so no way to fail.
        password = engine::SecretString(options.password.View());
        return Result::Ok;
    }
    // A character that code page 932 lacks would silently become another key.
    password = TextCodec::PasswordToCp932(options.password.View());
    return password ? Result::Ok : Result::PasswordNotShiftJis;
}

// The document's plain stream sealed under `key`.
Result SealStream(const std::vector<std::uint8_t>& plain, const engine::strong::StrongKey& key,
                  std::vector<std::uint8_t>& container) {
    // A new sealer is built from the key on each call, so nothing is shared between pages sealed
    // at the same time.
    return engine::strong::StrongSealer(key).Seal(plain.data(), plain.size(), container);
}

// If the document cannot give its plain stream, that failure is returned and nothing is sealed.
Result Seal(const engine::LockedDocument& document, const engine::strong::StrongKey& key,
            std::vector<std::uint8_t>& container) {
    std::vector<std::uint8_t> plain;
    const Result result = document.PlainStream(plain);
    if (result != Result::Ok) return result;
    return SealStream(plain, key, container);
}

}  // namespace

Publication::Made Publication::Make(PublicationOptions options, const PublicationWriter& writer) {
    std::optional<engine::SecretString> password;
    // On failure the Made carries a null publication, and the caller must test the result before
    // using it.
    if (const Result checked = CheckEntries(options, password); checked != Result::Ok) {
        return {checked, nullptr};
    }
    // Only the converted copy is kept. `options_` never holds the password, and copies of the
    // options made later carry none.
    options.password.Wipe();
    // Dereferencing is sound because every path of CheckEntries that returns Ok also sets
    // `password`.
    auto kept = std::make_shared<const engine::SecretString>(std::move(*password));
    // The constructor is private, so `new` is used here in place of make_shared.
    return {Result::Ok,
            std::shared_ptr<Publication>(new Publication(std::move(options), kept, writer))};
}

Publication::Publication(PublicationOptions options,
                         std::shared_ptr<const engine::SecretString> password,
                         const PublicationWriter& writer)
    : options_(std::move(options)), password_(std::move(password)), writer_(writer) {}

// The copy shares the password and the key as they stand now. DeriveKey or UseKey on the original
// later replaces its own pointer, so the copy keeps the old key or none.
Publication Publication::WritingWith(const PublicationWriter& writer) const {
    Publication copy(options_, password_, writer);
    copy.key_ = key_;
    return copy;
}

Result Publication::DeriveKey(engine::ProgressSink* sink) {
    using engine::strong::StrongKey;
    // Because of this guard, the derivation and its fresh salt happen at most once per
    // publication. That is how every page shares one salt.
    if (!options_.strong || key_) return Result::Ok;
    // This is reached only while UseKey has not yet supplied the key.
    if (options_.access) return Result::KeyNotDerived;  // UseKey gives it
    // A refusal from the sink stops the run before derivation starts. Once started, derivation
    // cannot be stopped.
    if (!engine::ReportTo(sink, 1, engine::StringId(engine::TextId::DerivingKey)))
        return Result::EncryptStopped;
    std::optional<StrongKey> derived =
        StrongKey::Derive(password_->View(), StrongKey::NewSalt(), options_.kdf);
    if (!derived) return Result::KeyNotDerived;
    key_ = std::make_shared<const StrongKey>(std::move(*derived));
    // If the sink refuses the closing report, EncryptStopped is returned, yet `key_` is already
    // kept, so a later call returns Ok at once.
    return engine::ReportTo(sink, 1, 0) ? Result::Ok : Result::EncryptStopped;
}

// The key is copied and replaces any earlier one, whether derived or given.
void Publication::UseKey(const engine::strong::StrongKey& key) {
    key_ = std::make_shared<const engine::strong::StrongKey>(key);
}

std::string Publication::ProposedFolder(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    // rfind searches the whole path: "docs/page.html" gives "docs/page", while ".htm" (dot at 0)
    // and "readme" are returned whole.
    return dot != std::string::npos && dot >= 1 ? path.substr(0, dot) : path;
}

std::string Publication::CharCodeName(const std::string& encodeType) {
    const auto converted = TextCodec::ToCp932(encodeType, TextCodec::Unmappable::Refuse);
    return converted ? *converted : encodeType;
}

bool Publication::HasExtension(const std::string& folder) {
    std::string trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    return LastComponent(trimmed).find('.') != std::string::npos;
}

PublicationOutcome Publication::PrepareFolder(const std::string& pagePath,
                                              std::string& folder) const {
    // The checks run before anything is made, so a refused folder is never created.
    if (HasExtension(folder)) return {Result::FolderHasExtension};
    // Nothing may be written over the page itself, and nothing twice.
    if (const auto clash = OutputGuard::Check({pagePath}, folder, options_.strong)) {
        return {OutputGuard::Refusal(*clash)};
    }
    if (auto refused = OutputGuard::UnwritableFolder(folder)) {
        return {Result::FileAccessDenied, std::move(refused->folder)};
    }
    if (!FolderMaker::EnsureFolder(folder)) return {Result::CannotMakeFolder};
    // The slash is added so that callers can append file names directly.
    if (folder.back() != '/') folder += '/';
    return {Result::Ok};
}

PublicationOutcome Publication::PublishPage(const PublicationPage& page, const std::string& folder,
                                            engine::ProgressSink* sink) const {
    // A lone page has no site folder and writes its shared files beside itself.
    return Publish(page, folder, "", true, sink);
}

PublicationOutcome Publication::PublishSitePage(
    const PublicationPage& page, const std::string& folder, const std::string& siteFolder,
    const std::optional<StrongPage::SitePlace>& site) const {
    // A site page gets no progress sink and never writes shared files, since the site writes them
    // apart.
    return Publish(page, folder, siteFolder, false, nullptr, site);
}

std::optional<engine::strong::SealedKeys> Publication::SiteKeys() const {
    if (!options_.strong || !key_) return std::nullopt;
    return engine::strong::SealedKeys(*key_);
}

PublicationOutcome Publication::WriteSharedFiles(const std::string& folder) const {
    return writer_.WriteSharedFiles(options_, folder);
}

PublicationOutcome Publication::Publish(const PublicationPage& page, const std::string& folder,
                                        const std::string& siteFolder, bool sharedFiles,
                                        engine::ProgressSink* sink,
                                        const std::optional<StrongPage::SitePlace>& site) const {
    if (options_.strong) {
        return PublishStrong(page, folder, UpToTop(siteFolder), sharedFiles, sink, site);
    }
    // A site's pages all use the decoder at its top: the cookie that
    // carries the key belongs to the decoder's folder, so one password
    // opens every page of the site.
    TemplateValues::DecoderPlace decoder;
    // A lone page keeps the default decoder place, which is the decoder beside it.
    if (!siteFolder.empty()) decoder = {UpToTop(siteFolder), siteFolder + "/"};
    return PublishClassic(page, folder, decoder, sharedFiles, sink);
}

PublicationOutcome Publication::PublishClassic(const PublicationPage& page,
                                               const std::string& folder,
                                               const TemplateValues::DecoderPlace& decoder,
                                               bool sharedFiles, engine::ProgressSink* sink) const {
    // The data file comes first. If enciphering or writing it fails, no loader page is written.
    PublicationOutcome outcome = writer_.WriteDataFile(page, password_->View(), folder, sink);
    if (outcome.result != Result::Ok) return outcome;
    const std::string pageFileName = LastComponent(page.path);
    outcome.Then(sharedFiles ? writer_.WritePages(pageFileName, options_, folder)
                             : writer_.WriteLoader(pageFileName, options_, folder, decoder));
    return outcome;
}

PublicationOutcome Publication::PublishStrong(
    const PublicationPage& page, const std::string& folder, const std::string& siteTop,
    bool sharedFiles, engine::ProgressSink* sink,
    const std::optional<StrongPage::SitePlace>& site) const {
    // A strong page needs the key from DeriveKey or UseKey.
    if (!key_) return {Result::KeyNotDerived};
    if (!engine::ReportTo(sink, 1, engine::StringId(engine::TextId::Writing)))
        return {Result::EncryptStopped};
    std::vector<std::uint8_t> container;
    // A sealed site's page carries its path alone: its text is in its
    // sealed file.
    const Result sealed = site ? SealStream(SitePageStub::Stream(site->path), *key_, container)
                               : Seal(page.document, *key_, container);
    // The early returns skip the closing progress report below.
    if (sealed != Result::Ok) return {sealed};
    PublicationOutcome outcome = writer_.WriteStrongPage(LastComponent(page.path), options_,
                                                         container, folder, siteTop, site);
    // Shared files are written only once the page itself succeeded.
    if (outcome.result == Result::Ok && sharedFiles) outcome.Then(WriteSharedFiles(folder));
    if (outcome.result == Result::Ok) outcome.result = Result::Published;
    // The sink's answer is ignored here because the writing is already done.
    engine::ReportTo(sink, 1, 0);
    return outcome;
}

}  // namespace nemora::publish
