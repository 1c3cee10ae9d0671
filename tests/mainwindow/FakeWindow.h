/*
 * Stands in for the platform main window behind WindowOperations, so MainWindowLogic can be driven
 * with no real window. Each call from the logic either changes plain public fields (controls, menu
 * items, focus, default button) or is appended to a log (messages, dialogs, browser and folder
 * opens, Details calls). Dialogs take their answers from per-dialog deques filled by the test, one
 * answer per call, and an empty deque counts as cancelled. Progress windows hand out a
 * RecordingSink that stops at stopProgressAt and keep its reports after the logic closes it.
 * PathExists and nothing else reaches the real file system.
 */
#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/mainwindow/MainWindowIds.h"
#include "app/mainwindow/WindowOperations.h"
#include "tests/support/RecordingSink.h"

namespace nemora::app::test {

// The main window as the logic sees it, recording what the logic does and
// answering its dialogs from scripts. Controls and menu items start as the
// window's template makes them.
class FakeWindow : public WindowOperations {
public:
    // One control as the logic sees it; limit is the character limit from SetTextLimit and
    // selection is the list index for the lifetime combo.
    struct Control {
        bool enabled = false;
        std::string text;
        int limit = 0;
        bool checked = false;
        int selection = mainwindow::kNoSelection;
    };

    // The arguments of one RunDetails call, kept so tests can check what Details was shown.
    struct DetailsCall {
        std::uint32_t pageSize;
        std::uint32_t dataSize;
        std::string encodeType;
        PageForm form;
    };

    // Controls and menu items are put into the maps here, disabled ones included, so
    // EnabledControls starts out as exactly the path field and the load and logo buttons.
    FakeWindow() {
        using namespace mainwindow;
        for (const int id : {kPathField, kLoadButton, kLogoButton}) controls[id].enabled = true;
        for (const int id : {kPasswordField, kPromptField, kCookieOnBox, kCookieKeyField,
                             kLifetimeCombo, kConfirmBox, kCommentBox, kStrongBox, kSaveButton}) {
            controls[id].enabled = false;
        }
        for (const int id : {kLoadCommand, kExitCommand, kHelpContentsCommand, kAboutCommand}) {
            menuItems[id] = true;
        }
        menuItems[kSaveCommand] = false;
        menuItems[kDetailsCommand] = false;
        menuItems[kOpenInBrowserCommand] = false;
    }

    void EnableControl(int id, bool enable) override { controls[id].enabled = enable; }
    void SetFocus(int id) override { focus = id; }
    void SetText(int id, const std::string& text) override {
        Control& control = controls[id];
        // Text set in the lifetime combo drops any list selection, as typing into a combo box
        // does; text set in any other control leaves its selection alone.
        if (id == mainwindow::kLifetimeCombo) control.selection = mainwindow::kNoSelection;
        control.text = text;
    }
    // Const readers go through At so that asking about an unknown id does not add it to controls.
    std::string Text(int id) const override { return At(id).text; }
    void SetTextLimit(int id, int characters) override { controls[id].limit = characters; }
    void SetCheck(int id, bool checked) override { controls[id].checked = checked; }
    bool Checked(int id) const override { return At(id).checked; }
    void SetSelection(int id, int item) override {
        controls[id].selection = item;
        // A list index copies that item's text from kLifetimeItems, so it has to be 0 or 1; a
        // negative index changes only the selection and keeps the text.
        if (item >= 0) controls[id].text = kLifetimeItems[item];
    }
    int Selection(int id) const override { return At(id).selection; }
    void SetDefaultButton(int id) override { defaultButton = id; }
    void EnableMenuItem(int id, bool enable) override { menuItems[id] = enable; }
    void CheckMenuItem(int id, bool checked) override { menuChecks[id] = checked; }
    void AppendSystemMenuItem(int id, const std::string& text) override {
        systemMenu.emplace_back(id, text);
    }
    void Repaint() override { ++repaints; }

    void ShowMessage(std::uint32_t id) override { messages.push_back(id); }
    void ShowMessage(std::uint32_t id, const std::string& path) override {
        messages.push_back(id);
        messagePaths.push_back(path);
    }
    void ShowFileError(std::uint32_t id, const std::string& file) override {
        messages.push_back(id);
        fileErrors.push_back(file);
    }
    // Logs the message and its folder, then answers with the next scripted choice, or Close when
    // none is left.
    PublishedChoice ShowPublished(std::uint32_t id, const std::string& folder) override {
        messages.push_back(id);
        publishedFolders.push_back(folder);
        if (publishedAnswers.empty()) return PublishedChoice::Close;
        const PublishedChoice answer = publishedAnswers.front();
        publishedAnswers.pop_front();
        return answer;
    }
    bool OpenFolder(const std::string& folder) override {
        openedFolders.push_back(folder);
        // folderOpens sets whether the open succeeds, so a test can make it fail.
        return folderOpens;
    }
    std::uint32_t OpenInBrowser(const std::string& folder, const std::string& page) override {
        browserOpens.emplace_back(folder, page);
        // Returns browserFailure as the message id for a failure; the default 0 means the page
        // opened.
        return browserFailure;
    }
    std::optional<std::string> ChoosePage(const std::string& initialFile) override {
        pageDialogs.push_back(initialFile);
        return Next(pageAnswers);
    }
    std::optional<std::string> ChooseOutputFolder(const std::string& proposed) override {
        folderDialogs.push_back(proposed);
        return Next(folderAnswers);
    }
    // Each progress window gets a new sink, so its reports and its stop point start fresh; the
    // pointer stays good until CloseProgress or the next OpenProgress.
    engine::ProgressSink* OpenProgress(std::uint32_t captionId) override {
        progressCaptions.push_back(captionId);
        sink.emplace(stopProgressAt);
        return &*sink;
    }
    void CloseProgress() override {
        // Reports are copied before the sink goes, so tests can still read them after the logic
        // has closed the window.
        if (sink) lastReports = sink->reports;
        sink.reset();
        ++progressClosed;
    }
    std::optional<std::string> RunDetails(std::uint32_t pageSize, std::uint32_t dataSize,
                                          const std::string& encodeType, PageForm form) override {
        detailsCalls.push_back({pageSize, dataSize, encodeType, form});
        return Next(detailsAnswers);
    }
    std::optional<std::string> AskStrongTitle(const std::string& current) override {
        titleAsked.push_back(current);
        return Next(titleAnswers);
    }
    void RunAbout() override { ++aboutBoxes; }
    void ShowHelpContents() override { ++helpContents; }
    void CloseHelp() override { ++helpClosed; }
    void EndDialog(int result) override { endResult = result; }
    std::string ShortenPath(const std::string& path) override {
        // Keeps the last shortenTo characters after "...": with shortenTo 12, a 40-character path
        // becomes "..." plus its last 12 characters, and a path of 12 characters or fewer is
        // returned unchanged.
        return path.size() <= shortenTo ? path : "..." + path.substr(path.size() - shortenTo);
    }
    bool PathExists(const std::string& path) const override {
        return std::filesystem::exists(path);
    }

    // Built only from ids present in controls, which the constructor fills for every control it
    // sets up.
    std::set<int> EnabledControls() const {
        std::set<int> enabled;
        for (const auto& [id, control] : controls) {
            if (control.enabled) enabled.insert(id);
        }
        return enabled;
    }

    // The two fixed items of the lifetime list, in list order, as SetSelection shows them.
    static constexpr const char* kLifetimeItems[] = {"ブラウザが閉じるまで", "無期限"};

    std::map<int, Control> controls;
    std::map<int, bool> menuItems;
    std::map<int, bool> menuChecks;
    // The load button starts as the default, as the constructor's enabled controls suggest.
    int defaultButton = mainwindow::kLoadButton;
    std::optional<int> focus;
    std::vector<std::pair<int, std::string>> systemMenu;
    int repaints = 0;
    std::vector<std::uint32_t> messages;
    std::vector<std::string> pageDialogs;
    std::deque<std::optional<std::string>> pageAnswers;
    std::vector<std::string> fileErrors;    // the file each file-error message named
    std::vector<std::string> messagePaths;  // the path each message with one named
    // The messages after a save: the folder each named, and the author's
    // answers (none: close).
    std::vector<std::string> publishedFolders;
    std::deque<PublishedChoice> publishedAnswers;
    std::vector<std::string> openedFolders;
    bool folderOpens = true;
    std::vector<std::pair<std::string, std::string>> browserOpens;  // folder, page
    std::uint32_t browserFailure = 0;
    std::vector<std::string> folderDialogs;
    std::deque<std::optional<std::string>> folderAnswers;
    std::vector<std::uint32_t> progressCaptions;
    // Copied into each new sink by OpenProgress, so a change applies to the next progress window.
    std::size_t stopProgressAt = 0;  // the report (1-based) at which the user cancels
    // Holds a value only while a progress window is open.
    std::optional<nemora::test::RecordingSink> sink;
    std::vector<nemora::test::Report> lastReports;
    int progressClosed = 0;
    std::vector<DetailsCall> detailsCalls;
    std::deque<std::optional<std::string>> detailsAnswers;
    std::vector<std::string> titleAsked;
    std::deque<std::optional<std::string>> titleAnswers;
    int aboutBoxes = 0;
    int helpContents = 0;
    int helpClosed = 0;
    std::optional<int> endResult;
    std::size_t shortenTo = 1000;

private:
    // Returns a shared default Control for ids never set, so const lookups do not insert into the
    // map.
    const Control& At(int id) const {
        static const Control none;
        const auto found = controls.find(id);
        return found == controls.end() ? none : found->second;
    }

    // Takes and removes the front answer; an empty deque gives nullopt, the same as a dialog the
    // user cancelled.
    static std::optional<std::string> Next(std::deque<std::optional<std::string>>& answers) {
        if (answers.empty()) return std::nullopt;
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}  // namespace nemora::app::test
