// The main window with its real widgets and dialogs: the wiring of buttons,
// menu, fields and the lifetime box to the window's logic, and whole runs
// from start to settings file. The logic's rules themselves are tested
// against a recording fake (tests/main).
#include <clocale>
#include <deque>
#include <filesystem>
#include <optional>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "app/Application.h"
#include "app/controls/LogoButton.h"
#include "app/dialogs/CFileDialogWithHelp.h"
#include "app/dialogs/DetailsDialog.h"
#include "app/dialogs/ProgressDialog.h"
#include "app/mainwindow/MainDialog.h"
#include "app/mainwindow/MainWindowIds.h"
#include "app/resources/MenuTemplate.h"
#include "engine/Key.h"
#include "engine/StreamReader.h"
#include "engine/strong/StrongReader.h"
#include "publish/StrongPage.h"
#include "res/StringTable.h"
#include "tests/app/RecordingHelp.h"
#include "tests/support/ConfigHome.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPages.h"

// Lets res::Language serve as a data column type for the language-driven slot.
Q_DECLARE_METATYPE(nemora::res::Language)

namespace nemora::app {
namespace {

using namespace mainwindow;

// One recorded message box; its informative text is kept as details.
struct Message {
    QString text;
    QMessageBox::Icon icon;
    QString details;
};

// Stands in for the desktop's file manager and browser: records the
// addresses the program asks it to open.
class Desktop : public QObject {
    Q_OBJECT

public:
    // openUrl calls for http and file addresses go to Open, named by the slot's name, instead of
    // the desktop, so no browser or file manager starts.
    Desktop() {
        for (const QString& scheme : {QStringLiteral("http"), QStringLiteral("file")}) {
            QDesktopServices::setUrlHandler(scheme, this, "Open");
        }
    }
    // Removes the handlers, so a later openUrl cannot reach a destroyed object.
    ~Desktop() override {
        for (const QString& scheme : {QStringLiteral("http"), QStringLiteral("file")}) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
    }

    // Kept in the order they were asked for.
    std::vector<QUrl> opened;

public slots:
    // Must stay a slot, because setUrlHandler calls it by the name "Open".
    void Open(const QUrl& url) { opened.push_back(url); }
};

// What the address answers: status, type and body.
struct Fetched {
    int status = 0;
    QByteArray type;
    QByteArray body;
};

// Gets one address and waits at most ten seconds. A timeout gives the default Fetched with status
// 0, and so does a connection that no server answers, whose reply carries no HTTP status.
Fetched Fetch(const QUrl& url) {
    QNetworkAccessManager network;
    // The reply is declared after the manager, so it is deleted first.
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!finished.wait(10000)) return {};
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
}

// Answers the modal windows that a command opens, as a user would: file
// dialogs from a list of answers (none: cancel), message boxes with OK
// (recording them), the Details dialog with a chosen list entry (recording
// the form it names), and the progress dialog with a click on Cancel when
// asked to.
class ModalAnswerer : public QObject {
public:
    // Polls every millisecond. A modal dialog runs its own event loop, so the timer still fires
    // while a command waits on one.
    ModalAnswerer() {
        timer_.setInterval(1);
        connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::Poll);
        timer_.start();
    }

    // One answer per file dialog, in order: a path to choose, or nothing to cancel; an empty queue
    // also cancels.
    std::deque<std::optional<QString>> files;
    // What each file dialog had selected when it opened; empty when nothing was selected.
    std::vector<QString> initialFiles;
    std::vector<Message> messages;
    // The buttons to click in the next message boxes, by text (none: OK).
    std::deque<QString> buttons;
    // The index to choose in the encode-type list, or nothing to leave the list as it is.
    std::optional<int> detailsEntry;
    std::vector<QString> detailsForms;
    // Cancels only the next progress dialog, because Poll clears the flag when it acts.
    bool cancelProgress = false;

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        // Each message box uses up one queued button text, whether or not a button matches it. No
        // match, or no queued text, accepts the box.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages.push_back({box->text(), box->icon(), box->informativeText()});
            QAbstractButton* chosen = nullptr;
            if (!buttons.empty()) {
                for (QAbstractButton* button : box->buttons()) {
                    // When several buttons share the text, the last one wins.
                    if (button->text() == buttons.front()) chosen = button;
                }
                buttons.pop_front();
            }
            if (chosen) {
                chosen->click();
            } else {
                box->accept();
            }
        } else if (auto* dialog = qobject_cast<CFileDialogWithHelp*>(modal)) {
            AnswerFileDialog(*dialog);
        } else if (auto* details = qobject_cast<DetailsDialog*>(modal)) {
            // Recorded as the dialog opens, before any entry is chosen.
            detailsForms.push_back(details->ControlAs<QLabel>(DetailsDialog::kFormControl)->text());
            if (detailsEntry) {
                details->ControlAs<QComboBox>(DetailsDialog::kEncodeTypeControl)
                    ->setCurrentIndex(*detailsEntry);
            }
            details->ControlAs<QPushButton>(DetailsDialog::kOkControl)->click();
        } else if (auto* progress = qobject_cast<ProgressDialog*>(modal);
                   progress && cancelProgress) {
            cancelProgress = false;
            progress->ControlAs<QPushButton>(ProgressDialog::kCancelControl)->click();
        }
    }

    void AnswerFileDialog(CFileDialogWithHelp& dialog) {
        const QStringList selected = dialog.selectedFiles();
        // Recorded before the answer is set, so it shows what the program offered.
        initialFiles.push_back(selected.isEmpty() ? QString() : selected.front());
        std::optional<QString> answer;
        if (!files.empty()) {
            answer = files.front();
            files.pop_front();
        }
        // Covers both an empty queue and an explicit nothing.
        if (!answer) {
            dialog.reject();
            return;
        }
        dialog.selectFile(*answer);
        dialog.accept();
    }

    QTimer timer_;
};

// Converts a UTF-8 std::string to a QString.
QString Qs(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

class MainDialogTest : public QObject {
    Q_OBJECT

private:
    // One main window per test, with control and menu lookups. helpClosed counts the calls of the
    // close-help function handed to the dialog.
    struct Window {
        // helpClosed is declared before dialog, so it already exists when the lambda is given and
        // still exists while the dialog is destroyed, which calls the lambda.
        explicit Window(test::RecordingHelp& help)
            : dialog({help.Function(), [this] { ++helpClosed; }}) {}

        QPushButton* Button(int id) { return dialog.ControlAs<QPushButton>(id); }
        QLineEdit* Edit(int id) { return dialog.ControlAs<QLineEdit>(id); }
        QCheckBox* Box(int id) { return dialog.ControlAs<QCheckBox>(id); }
        QComboBox* Combo() { return dialog.ControlAs<QComboBox>(kLifetimeCombo); }
        // Returns the first item with the command id in any top-level menu, or nullptr when none
        // has it.
        QAction* MenuItem(int id) {
            for (QAction* menu : dialog.MenuBar()->actions()) {
                for (QAction* item : menu->menu()->actions()) {
                    if (MenuTemplate::CommandId(item) == id) return item;
                }
            }
            return nullptr;
        }
        const app::MainWindowMembers& State() { return dialog.Logic().State(); }
        bool Enabled(int id) { return dialog.Control(id)->isEnabled(); }

        int helpClosed = 0;
        MainDialog dialog;
    };

    // The keyboard and focus checks need an active window. A failed wait marks the test failed but
    // returns only from Show.
    static void Show(Window& window) {
        window.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window.dialog));
        window.dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window.dialog));
    }

    static std::vector<std::uint8_t> Read(const std::string& path) {
        return nemora::test::ReadAll(path);
    }

private slots:
    void initTestCase() {
        // Set once, before any window is built.
        LogoButton::SetLogoBitmaps(Application::kLogoBitmaps);
        // The run under a user's locale must really have a decimal comma,
        // which QApplication took from the environment.
        if (qEnvironmentVariableIsSet("NEMORA_EXPECT_DECIMAL_COMMA")) {
            QCOMPARE(std::string(std::localeconv()->decimal_point), std::string(","));
        }
    }

    // From an empty configuration folder: load a page, type a password,
    // save, look at the details, save again into the same folder, close;
    // then the settings file, and a second start that reads it.
    void wholeRun() {
        // An empty configuration folder for the settings, and a temporary folder for the pages and
        // the output.
        nemora::test::ConfigHome home;
        nemora::test::TempDir dir;
        const std::string page = dir.Write("index.html", nemora::test::HtmlPage(20000, 3));
        // Not created here; the first save makes it.
        const std::string folder = dir.File("site/locked");
        test::RecordingHelp help;
        ModalAnswerer answers;
        {
            Window window(help);
            // No start file, so the window opens without a page.
            window.dialog.Initialise(std::nullopt);
            Show(window);
            QCOMPARE(window.Edit(kPromptField)->text(),
                     QStringLiteral("パスワードを入力して下さい。"));
            QCOMPARE(window.Combo()->currentText(), QStringLiteral("7.0"));
            // Before a page is loaded, only Load can act.
            for (const int id : {kPasswordField, kPromptField, kCookieOnBox, kSaveButton}) {
                QVERIFY(!window.Enabled(id));
            }
            QVERIFY(window.Button(kLoadButton)->isDefault());
            QVERIFY(!window.MenuItem(kSaveCommand)->isEnabled());
            // The logo is a tab stop, as its template says.
            QVERIFY(window.dialog.Control(kLogoButton)->focusPolicy() & Qt::TabFocus);
            window.dialog.grab().save(QStringLiteral(NEMORA_TEST_OUTPUT "/main-no-page.png"));

            answers.files = {Qs(page)};
            window.Button(kLoadButton)->click();
            QVERIFY(window.State().PageLoaded);
            // Empty, because the first start has no remembered path.
            QCOMPARE(answers.initialFiles.back(), QString());  // nothing remembered yet
            QVERIFY(window.Button(kSaveButton)->isDefault());
            QVERIFY(window.MenuItem(kSaveCommand)->isEnabled());
            QVERIFY(window.MenuItem(kDetailsCommand)->isEnabled());
            // Loading enables every control that shapes the published page.
            for (const int id : {kPasswordField, kPromptField, kCookieOnBox, kCookieKeyField,
                                 kLifetimeCombo, kConfirmBox, kCommentBox, kSaveButton}) {
                QVERIFY2(window.Enabled(id), qPrintable(QString::number(id)));
            }
            QCOMPARE(window.dialog.focusWidget(), window.Edit(kPasswordField));
            QVERIFY(window.Edit(kPathField)->text().endsWith(QStringLiteral("/index.html")));
            window.dialog.grab().save(QStringLiteral(NEMORA_TEST_OUTPUT "/main-page-ready.png"));

            QTest::keyClicks(window.Edit(kPasswordField), QStringLiteral("secret pass"));
            QVERIFY(window.State().PasswordChanged);
            answers.files = {Qs(folder)};
            window.Button(kSaveButton)->click();
            QCOMPARE(answers.messages.size(), std::size_t{1});
            QCOMPARE(answers.messages.back().text, QStringLiteral("ファイルを作成しました"));
            QCOMPARE(answers.messages.back().icon, QMessageBox::Information);
            QVERIFY(window.Button(kLoadButton)->isDefault());
            // The save dialog offered the page's own name without its extension, in the page's
            // folder.
            QCOMPARE(answers.initialFiles.back(), Qs(dir.File("index")));

            answers.detailsEntry = 4;  // UTF8
            window.MenuItem(kDetailsCommand)->trigger();
            // The chosen entry reaches the logic when OK is clicked.
            QCOMPARE(Qs(window.State().EncodeType), QStringLiteral("UTF8"));

            // The dialog's OK action saves (here into the folder that now
            // exists) and never closes the window.
            answers.files = {Qs(folder)};
            window.dialog.accept();
            QCOMPARE(answers.messages.size(), std::size_t{2});
            QCOMPARE(answers.messages.back().text, QStringLiteral("ファイルを作成しました"));
            QVERIFY(window.dialog.isVisible());

            // Escape closes the window as a rejection, and closing it does not call the close-help
            // function.
            QTest::keyClick(&window.dialog, Qt::Key_Escape);
            QVERIFY(!window.dialog.isVisible());
            QCOMPARE(window.dialog.result(), int(QDialog::Rejected));
            QCOMPARE(window.helpClosed, 0);
        }

        // A standard save writes the loader page, the decoder page, the decoder archive and the
        // data file.
        QCOMPARE(
            nemora::test::Entries(folder),
            (std::vector<std::string>{"decoder.htm", "decoder.jar", "index.html", "index.zvk"}));
        // Script literals whatever the user's locale: "7,0" would end the statement.
        const std::vector<std::uint8_t> loader = Read(folder + "/index.html");
        // 7.0 days is written as 7, followed by the template's CR LF.
        QVERIFY(std::string(loader.begin(), loader.end()).find("var fCookieKeepDays = 7;\r\n") !=
                std::string::npos);
        const std::vector<std::uint8_t> data = Read(folder + "/index.zvk");
        // The data file opens with the key derived from the typed password, and it carries the
        // encoding chosen in Details and the page byte for byte.
        const engine::UnlockedPage unlocked =
            engine::StreamReader(engine::DeriveKey("secret pass")).Read(data.data(), data.size());
        QCOMPARE(unlocked.status, engine::Result::Ok);
        QCOMPARE(unlocked.encodingName, std::string("UTF8"));
        QVERIFY(unlocked.page == Read(page));

        const std::string settings = home.ReadRegistry();
        QVERIFY(settings.find("\"Path\"=\"" + page + "\"") != std::string::npos);
        QVERIFY(settings.find("\"EncodeType\"=\"UTF8\"") != std::string::npos);
        // The password never reaches the settings file.
        QVERIFY(settings.find("secret") == std::string::npos);

        // A new window over the same configuration folder reads the settings back, but not the
        // password.
        Window again(help);
        again.dialog.Initialise(std::nullopt);
        QCOMPARE(Qs(again.State().Path), Qs(page));
        QCOMPARE(Qs(again.State().EncodeType), QStringLiteral("UTF8"));
        QCOMPARE(again.Edit(kPasswordField)->text(), QString());
        // The file dialog is cancelled: it opened on the remembered page, and nothing loads.
        answers.files = {std::nullopt};
        again.MenuItem(kLoadCommand)->trigger();
        QCOMPARE(answers.initialFiles.back(), Qs(page));
        QVERIFY(!again.State().PageLoaded);
    }

    // The strong box: Details name the form it chooses, and a save writes
    // the page and the shared script only, under a password that code page
    // 932 cannot hold; the box is remembered.
    void strongBoxSavesThePageAndItsScript() {
        nemora::test::ConfigHome home;
        nemora::test::TempDir dir;
        const std::string page = dir.Write("index.html", nemora::test::HtmlPage(20000, 3));
        const std::string folder = dir.File("strong");
        const QString password = QStringLiteral("鍵🔑 für alle");
        test::RecordingHelp help;
        ModalAnswerer answers;
        {
            Window window(help);
            // The page is loaded at start, so the strong box is enabled at once.
            window.dialog.Initialise(page);
            Show(window);
            QCheckBox* box = window.Box(kStrongBox);
            QVERIFY(box);
            QCOMPARE(box->text(), QStringLiteral("強力な保護"));
            QCOMPARE(box->toolTip(),
                     QStringLiteral("強力な保護で保存する (Argon2id + XChaCha20-Poly1305)"));
            // The label's preferred width fits within the width the template gives the box.
            QVERIFY(box->sizeHint().width() <= box->width());  // the label is not cut off
            QVERIFY(box->isEnabled());
            QVERIFY(!box->isChecked());

            // Details opened before and after checking the box record the two form labels, in that
            // order.
            window.MenuItem(kDetailsCommand)->trigger();
            QTest::mouseClick(box, Qt::LeftButton);
            QVERIFY(box->isChecked());
            window.MenuItem(kDetailsCommand)->trigger();
            QCOMPARE(answers.detailsForms,
                     (std::vector<QString>{
                         QStringLiteral("保存形式: 標準"),
                         QStringLiteral("保存形式: 強力 (Argon2id + XChaCha20-Poly1305)")}));

            window.Edit(kPasswordField)->setText(password);
            answers.files = {Qs(folder)};
            window.Button(kSaveButton)->click();
            QCOMPARE(answers.messages.size(), std::size_t{1});
            QCOMPARE(answers.messages.back().text, QStringLiteral("ファイルを作成しました"));
            QCOMPARE(answers.messages.back().icon, QMessageBox::Information);
            QVERIFY(window.Button(kLoadButton)->isDefault());
        }
        // A strong save writes the page with its style and script files, and no decoder or data
        // file.
        QCOMPARE(nemora::test::Entries(folder),
                 (std::vector<std::string>{"index.html", "nemora-strong.css", "nemora-strong.js"}));
        const std::optional<std::vector<std::uint8_t>> container =
            publish::StrongPage::ReadContainer(Read(folder + "/index.html"));
        QVERIFY(container);
        // The container comes out of the page's data element and opens with the password's UTF-8
        // bytes.
        const engine::UnlockedPage unlocked = engine::strong::StrongReader::Read(
            container->data(), container->size(), password.toStdString());
        QCOMPARE(unlocked.status, engine::Result::Ok);
        QVERIFY(unlocked.page == Read(page));
        // The checked box is saved as a binary 1.
        QVERIFY(home.ReadRegistry().find("\"StrongLock\"=hex:01") != std::string::npos);
    }

    void passwordShowsAsDotsUntilRevealed_data() {
        QTest::addColumn<res::Language>("language");
        QTest::addColumn<QString>("show");
        QTest::addColumn<QString>("hide");
        QTest::newRow("Japanese") << res::Language::Japanese << QStringLiteral("パスワードを表示")
                                  << QStringLiteral("パスワードを隠す");
        QTest::newRow("English") << res::Language::English << QStringLiteral("Show password")
                                 << QStringLiteral("Hide password");
    }

    // The password field shows dots; the button beside it, which belongs to
    // the field (enabled with it, next in the tab order), shows and hides the
    // characters and is named after what a click does.
    void passwordShowsAsDotsUntilRevealed() {
        QFETCH(res::Language, language);
        QFETCH(QString, show);
        QFETCH(QString, hide);
        res::StringTable::SetLanguage(language);
        const auto japaneseAgain =
            qScopeGuard([] { res::StringTable::SetLanguage(res::Language::Japanese); });
        nemora::test::ConfigHome home;
        nemora::test::TempDir dir;
        test::RecordingHelp help;
        Window window(help);
        window.dialog.Initialise(std::nullopt);
        Show(window);
        QLineEdit* password = window.Edit(kPasswordField);
        QPushButton* reveal = window.Button(kRevealButton);
        QVERIFY(reveal);
        // The button stays disabled, like the password field, until a page is loaded.
        QVERIFY(!reveal->isEnabled());
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(reveal->accessibleName(), show);
        QCOMPARE(reveal->toolTip(), show);
        QVERIFY(!reveal->icon().isNull());
        // The button sits to the right of the field.
        QVERIFY(reveal->geometry().left() >= password->geometry().right());

        // Loads through the logic directly, with no file dialog, so no answerer is needed; the
        // result is not checked here.
        static_cast<void>(window.dialog.Logic().LoadPage(
            dir.Write("page.html", nemora::test::HtmlPage(3000, 1))));
        QVERIFY(reveal->isEnabled());
        QCOMPARE(password->nextInFocusChain(), reveal);
        QTest::keyClicks(password, QStringLiteral("secret pass"));
        // While the characters are hidden, the shown text differs from the typed text.
        QVERIFY(password->displayText() != password->text());

        // Each click flips the echo mode and renames the button after what the next click will do.
        QTest::mouseClick(reveal, Qt::LeftButton);
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QCOMPARE(password->displayText(), QStringLiteral("secret pass"));
        QCOMPARE(reveal->accessibleName(), hide);
        QCOMPARE(reveal->toolTip(), hide);
        window.dialog.grab().save(QStringLiteral(NEMORA_TEST_OUTPUT "/main-password-shown.png"));
        QTest::mouseClick(reveal, Qt::LeftButton);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(reveal->accessibleName(), show);
    }

    // After a save the message names the folder and offers it in the file
    // manager, and the page in the browser from the program's own server,
    // which answers as a visitor's server would; the menu offers the page
    // again. Another folder gets a server of its own; the first one goes.
    void publishedPageOpensInTheBrowser() {
        nemora::test::ConfigHome home;
        nemora::test::TempDir dir;
        const std::string page = dir.Write("index.html", nemora::test::HtmlPage(20000, 3));
        const std::string folder = dir.File("site");
        test::RecordingHelp help;
        ModalAnswerer answers;
        Desktop desktop;
        Window window(help);
        window.dialog.Initialise(page);
        Show(window);
        // Offered only after a save.
        QVERIFY(!window.MenuItem(kOpenInBrowserCommand)->isEnabled());
        window.Edit(kPasswordField)->setText(QStringLiteral("pw"));

        answers.files = {Qs(folder)};
        // The message box's button is picked by its text and asks for the folder in the file
        // manager.
        answers.buttons = {QStringLiteral("フォルダを開く")};
        window.Button(kSaveButton)->click();
        QCOMPARE(answers.messages.size(), std::size_t{1});
        QCOMPARE(answers.messages.back().text, QStringLiteral("ファイルを作成しました"));
        // The informative text names the output folder.
        QCOMPARE(answers.messages.back().details, QStringLiteral("保存先: ") + Qs(folder));
        QCOMPARE(answers.messages.back().icon, QMessageBox::Information);
        // The request arrives as a file URL, caught by Desktop.
        QCOMPARE(desktop.opened, std::vector<QUrl>{QUrl::fromLocalFile(Qs(folder))});
        QVERIFY(window.MenuItem(kOpenInBrowserCommand)->isEnabled());

        answers.files = {Qs(folder)};
        answers.buttons = {QStringLiteral("ブラウザで開く")};
        window.Button(kSaveButton)->click();
        QCOMPARE(desktop.opened.size(), std::size_t{2});
        const QUrl url = desktop.opened.back();
        // The browser is asked for the page on a local HTTP server, not as a file URL.
        QCOMPARE(url.scheme(), QStringLiteral("http"));
        QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(url.path(), QStringLiteral("/index.html"));
        const Fetched loader = Fetch(url);
        QCOMPARE(loader.status, 200);
        QCOMPARE(loader.type, QByteArray("text/html"));
        const std::vector<std::uint8_t> written = Read(folder + "/index.html");
        // The server sends the written file unchanged.
        QCOMPARE(loader.body, QByteArray(reinterpret_cast<const char*>(written.data()),
                                         static_cast<qsizetype>(written.size())));
        // The data file is resolved relative to the page's address and served as binary.
        QCOMPARE(Fetch(url.resolved(QUrl(QStringLiteral("index.zvk")))).type,
                 QByteArray("application/octet-stream"));

        window.MenuItem(kOpenInBrowserCommand)->trigger();
        QCOMPARE(desktop.opened.back(), url);  // the same folder, the same server

        const std::string other = dir.File("other");
        answers.files = {Qs(other)};
        answers.buttons = {QStringLiteral("ブラウザで開く")};
        window.Button(kSaveButton)->click();
        // Saving into another folder starts a server on another port.
        QVERIFY(desktop.opened.back().port() != url.port());
        QCOMPARE(Fetch(desktop.opened.back()).status, 200);
        QCOMPARE(Fetch(url).status, 0);  // the first folder's server is gone
    }

    void destroyingTheWindowClosesHelp() {
        nemora::test::ConfigHome home;
        test::RecordingHelp help;
        int closed = 0;
        {
            // The dialog gets only the help functions and is never shown.
            MainDialog dialog({help.Function(), [&closed] { ++closed; }});
            dialog.Initialise(std::nullopt);
        }
        // Destruction calls the close-help function exactly once.
        QCOMPARE(closed, 1);
    }

    void loadAndSaveCancelledFromTheProgressDialog() {
        nemora::test::ConfigHome home;
        nemora::test::TempDir dir;
        const std::string page = dir.Write("big.html", nemora::test::HtmlPage(3 << 20, 5));
        test::RecordingHelp help;
        ModalAnswerer answers;
        Window window(help);
        window.dialog.Initialise(std::nullopt);
        Show(window);

        answers.files = {Qs(page)};
        // The answerer clicks Cancel on the load's progress dialog.
        answers.cancelProgress = true;
        window.Button(kLoadButton)->click();
        QCOMPARE(answers.messages.size(), std::size_t{1});
        QCOMPARE(answers.messages.back().text, QStringLiteral("読込みを中止しました"));
        QCOMPARE(answers.messages.back().icon, QMessageBox::Information);
        QVERIFY(!window.State().PageLoaded);
        QVERIFY(!window.Enabled(kPasswordField));
        // The progress dialog is gone after the cancel.
        QVERIFY(window.dialog.Progress() == nullptr);

        answers.files = {Qs(page)};
        // The first cancel cleared cancelProgress, so this load runs to the end.
        window.MenuItem(kLoadCommand)->trigger();
        QVERIFY(window.State().PageLoaded);
        window.Edit(kPasswordField)->setText(QStringLiteral("pw"));
        answers.files = {Qs(dir.File("out"))};
        // Armed again, this time for the save.
        answers.cancelProgress = true;
        window.MenuItem(kSaveCommand)->trigger();
        QCOMPARE(answers.messages.size(), std::size_t{2});
        QCOMPARE(answers.messages.back().text, QStringLiteral("ファイルの暗号化を中止しました"));
        QCOMPARE(answers.messages.back().icon, QMessageBox::Information);
        // The page stays loaded, so Save stays the default button.
        QVERIFY(window.Button(kSaveButton)->isDefault());
        // The cancelled save leaves nothing in the output folder.
        QVERIFY(nemora::test::Entries(dir.File("out")).empty());
    }

    void startupFileThatCannotBeOpened() {
        nemora::test::ConfigHome home;
        test::RecordingHelp help;
        ModalAnswerer answers;
        Window window(help);
        // The window is not shown; the answerer still accepts the message box from within the
        // box's own event loop.
        window.dialog.Initialise(std::string("/nonexistent/page.html"));
        QCOMPARE(answers.messages.size(), std::size_t{1});
        QCOMPARE(answers.messages.back().text, QStringLiteral("ファイルを開けません"));
        QCOMPARE(answers.messages.back().icon, QMessageBox::Critical);
        QVERIFY(!window.State().PageLoaded);
        // A start file that cannot be opened is not kept as the path.
        QVERIFY(window.State().Path.empty());
    }

    void lifetimeBoxFollowsTypingSelectionAndFocus() {
        nemora::test::ConfigHome home;
        nemora::test::TempDir dir;
        test::RecordingHelp help;
        ModalAnswerer answers;
        Window window(help);
        window.dialog.Initialise(dir.Write("page.html", nemora::test::HtmlPage(3000, 1)));
        Show(window);
        QComboBox* combo = window.Combo();
        QLineEdit* prompt = window.Edit(kPromptField);

        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("0.05"));
        prompt->setFocus();
        // Leaving the field reformats the typed number, and 0.05 days is held as 500 in
        // CookieKeepDays.
        QCOMPARE(combo->currentText(), QStringLiteral("5.e-002"));
        QCOMPARE(window.State().CookieKeepDays, 500);
        // A limited lifetime enables the confirm box.
        QVERIFY(window.Enabled(kConfirmBox));

        // Emitted directly, as a pick of the list's first entry: the session lifetime, held as 0,
        // which has nothing to confirm.
        emit combo->activated(0);
        QCOMPARE(combo->currentText(), QStringLiteral("ブラウザが閉じるまで"));
        QCOMPARE(window.State().CookieKeepDays, 0);
        QVERIFY(!window.Enabled(kConfirmBox));

        // Typing over the list choice offers the confirm box at once; text
        // that is no number gives the list choice back when the field is left.
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("x"));
        QVERIFY(window.Enabled(kConfirmBox));
        prompt->setFocus();
        QCOMPARE(combo->currentText(), QStringLiteral("ブラウザが閉じるまで"));
        QVERIFY(!window.Enabled(kConfirmBox));

        // The cookie box: its click reaches the logic.
        window.Box(kCookieOnBox)->click();
        // Cookies start on, so one click turns them off and disables the key and lifetime
        // controls. The comment box does not depend on cookies.
        QVERIFY(!window.State().CookieOn);
        QVERIFY(!window.Enabled(kCookieKeyField));
        QVERIFY(!window.Enabled(kLifetimeCombo));
        QVERIFY(window.Enabled(kCommentBox));
    }

    // Files dropped on the window: one page loads as Load would; several
    // load the first, saying so; a folder loads nothing, saying why.
    void dropLoadsAPage() {
        nemora::test::ConfigHome home;
        nemora::test::TempDir dir;
        const std::string first = dir.Write("first.html", nemora::test::HtmlPage(3000, 5));
        const std::string second = dir.Write("second.html", nemora::test::HtmlPage(3000, 6));
        const std::string folder = dir.File("folder");
        std::filesystem::create_directories(folder);
        test::RecordingHelp help;
        ModalAnswerer answers;
        Window window(help);
        window.dialog.Initialise(std::nullopt);
        Show(window);

        // Sends a drag-enter and then a drop of the paths as file URLs at (10, 10). A failing
        // QVERIFY inside leaves only the lambda.
        auto drop = [&](const std::vector<std::string>& paths) {
            QMimeData data;
            QList<QUrl> urls;
            for (const auto& path : paths) urls.append(QUrl::fromLocalFile(Qs(path)));
            data.setUrls(urls);
            const QPointF at(10, 10);
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(&window.dialog, &enter);
            // The window accepts the drag whatever it carries, even a folder.
            QVERIFY(enter.isAccepted());
            QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(&window.dialog, &dropped);
        };

        // A folder loads nothing, and the message names the command-line "lock -r" command.
        drop({folder});
        QVERIFY(!window.State().PageLoaded);
        QCOMPARE(answers.messages.size(), std::size_t{1});
        QVERIFY(answers.messages.back().text.contains(QStringLiteral("nemora-cli lock -r")));

        drop({first});
        QVERIFY(window.State().PageLoaded);
        QVERIFY(window.Edit(kPathField)->text().endsWith(QStringLiteral("/first.html")));
        // A single page drops with no message, as Load would.
        QCOMPARE(answers.messages.size(), std::size_t{1});
        QCOMPARE(window.dialog.focusWidget(), window.Edit(kPasswordField));

        // The first listed path, second.html, loads, and the message names it.
        drop({second, first});
        QCOMPARE(answers.messages.size(), std::size_t{2});
        QVERIFY(answers.messages.back().text.contains(QStringLiteral("second.html")));
        QVERIFY(window.Edit(kPathField)->text().endsWith(QStringLiteral("/second.html")));
    }
};

}  // namespace nemora::app

QTEST_MAIN(nemora::app::MainDialogTest)
#include "MainDialogTest.moc"
