/*
 * Builds the main window from its template and joins it to MainWindowLogic in both directions:
 * widget signals, menu actions, drops and focus changes become calls on the logic, and the
 * WindowOperations overrides let the logic drive the widgets, menus, message boxes and the
 * program's dialogs. Controls are found by their template ids, so every step that touches one must
 * come after Build in the constructor. The window keeps only three pieces of state of its own: the
 * lifetime list's selection, the running progress dialog and the preview server. The logic reads
 * the controls when the window is destroyed, so the controls must still exist at that point.
 */
#include "app/mainwindow/MainDialog.h"

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "app/dialogs/AboutDialog.h"
#include "app/dialogs/Attachments.h"
#include "app/dialogs/CFileDialogWithHelp.h"
#include "app/dialogs/DetailsDialog.h"
#include "app/dialogs/ProgressDialog.h"
#include "app/help/ContextHelp.h"
#include "app/help/HelpTable.h"
#include "app/mainwindow/MainWindowIds.h"
#include "app/mainwindow/PathEllipsis.h"
#include "app/preview/PreviewServer.h"
#include "app/resources/MenuTemplate.h"
#include "app/resources/MessageBox.h"
#include "app/resources/Pictures.h"
#include "app/resources/ResourceText.h"

namespace nemora::app {
namespace {

using namespace mainwindow;

// A line edit keeps this much room on each side of its text.
constexpr int kEditTextMargin = 2;

// Paths travel as bytes in the local file-name encoding and convert through QFile, while display
// text (FromUtf8) is treated as UTF-8.
QString FromPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string ToPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// A cancelled dialog and an accepted one with no chosen path both give nullopt, so callers see a
// single "nothing chosen" case.
std::optional<std::string> RunFileDialog(CFileDialogWithHelp& dialog) {
    if (dialog.exec() != QDialog::Accepted || dialog.ChosenPath().isEmpty()) return std::nullopt;
    return ToPath(dialog.ChosenPath());
}

// Visits only the direct items of each top-level menu. Deeper submenus are not walked, and items
// whose command id is 0 are skipped.
void ForEachCommand(QMenuBar* menuBar, const std::function<void(QAction*, int)>& visit) {
    if (!menuBar) return;
    for (QAction* menuAction : menuBar->actions()) {
        QMenu* menu = menuAction->menu();
        if (!menu) continue;
        for (QAction* action : menu->actions()) {
            if (const int id = MenuTemplate::CommandId(action); id != 0) visit(action, id);
        }
    }
}

}  // namespace

// writer_ is declared before logic_, so it is built before the logic takes a reference to it.
// services_ comes first too, so files is read after the move. The logic only stores the window
// reference at this point.
MainDialog::MainDialog(Services services)
    : TemplateDialog(nullptr),
      services_(std::move(services)),
      logic_(std::make_unique<MainWindowLogic>(
          static_cast<WindowOperations&>(*this), writer_,
          services_.files ? *services_.files : engine::posix::DurableFileLayer::Instance())) {
    // Build has to come first: the reveal setup, the signal connections and the help lookups all
    // find controls by id.
    Build(kTemplate, {{kLogoButton, LogoButtonAttachment()}});
    if (QWidget* strong = Control(kStrongBox)) strong->setToolTip(ResourceText(kStrongBoxTip));
    setWindowIcon(Pictures::WindowIcon(Pictures::kProgramIcon));
    SetUpReveal();
    ConnectSignals();
    setAcceptDrops(true);
    auto* help = new ContextHelp(this, kMainWindowHelp, services_.showHelp);
    help->WatchMenus(MenuBar());
}

// The progress dialog goes first. OnDestroy then reads the fields and writes the settings, which
// works because the base class has not yet torn down the controls.
MainDialog::~MainDialog() {
    progress_.reset();
    logic_->OnDestroy();
    // Qt frees the field's copy of the password without wiping it; emptying
    // the field at least leaves no widget holding it.
    if (QLineEdit* password = Edit(kPasswordField)) password->clear();
}

void MainDialog::Initialise(const std::optional<std::string>& startupFile) {
    logic_->Initialise(startupFile);
}

void MainDialog::ConnectSignals() {
    // Menu actions go straight to the logic and skip MainDialog::OnCommand, so the cookie box's
    // special case never applies to them.
    ForEachCommand(MenuBar(), [this](QAction* action, int id) {
        connect(action, &QAction::triggered, this, [this, id] { logic_->OnCommand(id); });
    });
    if (QLineEdit* password = Edit(kPasswordField)) {
        connect(password, &QLineEdit::textChanged, this, [this] { logic_->OnPasswordEdited(); });
    }
    QComboBox* combo = Combo();
    if (!combo) return;
    connect(combo, &QComboBox::activated, this, [this, combo](int item) {
        // activated fires on every choice, including a repeat of the same item.
        lifetimeSelection_ = item;
        // A choice from the list replaces whatever was typed.
        combo->setEditText(combo->itemText(item));
        logic_->OnLifetimeSelected();
    });
    if (QLineEdit* field = combo->lineEdit()) {
        // textEdited comes only from the user's typing, not from setEditText. Because of that,
        // SetText and SetSelection do not clear the selection through this path.
        connect(field, &QLineEdit::textEdited, this, [this] {
            lifetimeSelection_ = kNoSelection;
            logic_->OnLifetimeEdited();
        });
        // The filter goes on both the field and the box because focus can leave from either of
        // them.
        field->installEventFilter(this);
    }
    combo->installEventFilter(this);
}

// The icon names what a click does: the open eye shows, the struck-through
// one hides. Drawn for screens of one to three device pixels a point.
void MainDialog::SetUpReveal() {
    auto* reveal = ControlAs<QPushButton>(kRevealButton);
    if (!reveal) return;
    // Unchecked shows the open eye (Off) and checked shows the struck eye (On). QIcon picks the
    // pixmap that matches the screen's pixel ratio.
    reveal->setCheckable(true);
    const QColor ink = reveal->palette().color(QPalette::Active, QPalette::ButtonText);
    const int size = reveal->iconSize().height();
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0, 3.0}) {
        icon.addPixmap(Pictures::Vector(QStringLiteral("eye"), size, ratio, ink), QIcon::Normal,
                       QIcon::Off);
        icon.addPixmap(Pictures::Vector(QStringLiteral("eye-crossed"), size, ratio, ink),
                       QIcon::Normal, QIcon::On);
    }
    reveal->setIcon(icon);
    connect(reveal, &QPushButton::toggled, this, &MainDialog::ShowPassword);
    // toggled is not emitted for the initial state, so this call sets the echo mode and the
    // button's name once by hand.
    ShowPassword(false);
}

// shown=true gives plain echo and names the button after hiding, which is what the next click will
// do.
void MainDialog::ShowPassword(bool shown) {
    if (QLineEdit* password = Edit(kPasswordField)) {
        password->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    }
    if (auto* reveal = ControlAs<QPushButton>(kRevealButton)) {
        const QString name = ResourceText(shown ? kHidePasswordText : kShowPasswordText);
        reveal->setAccessibleName(name);
        reveal->setToolTip(name);
    }
}

namespace {

// Only local-file URLs count. Remote URLs are dropped, and null data gives an empty list.
QStringList LocalPaths(const QMimeData* data) {
    QStringList paths;
    if (data == nullptr) return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    }
    return paths;
}

}  // namespace

void MainDialog::dragEnterEvent(QDragEnterEvent* event) {
    // A drag with no local path is left unaccepted, so Qt does not deliver a drop for it.
    if (!LocalPaths(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainDialog::dropEvent(QDropEvent* event) {
    // For example, dropping folder A together with file b.html leaves files=[b.html]. The
    // "several" message names b.html, and then b.html loads. Dropping A alone shows the folder
    // message and loads nothing.
    const QStringList paths = LocalPaths(event->mimeData());
    if (paths.isEmpty()) return;
    event->acceptProposedAction();
    QStringList files;
    for (const QString& path : paths) {
        if (!QFileInfo(path).isDir()) files.append(path);
    }
    if (files.isEmpty()) {
        MessageBox::Show(this, kDropFolderText, QMessageBox::Information,
                         {QDir::toNativeSeparators(paths.front())});
        return;
    }
    // This counts every dropped path, folders included, not only files.
    if (paths.size() > 1) {
        MessageBox::Show(this, kDropSeveralText, QMessageBox::Information,
                         {QDir::toNativeSeparators(files.front())});
    }
    // The same path as the Load command's dialog would hand over: the load
    // brings its own messages and progress.
    static_cast<void>(logic_->LoadPage(ToPath(files.front())));
}

bool MainDialog::eventFilter(QObject* watched, QEvent* event) {
    QComboBox* combo = Combo();
    // The FocusOut check above makes the cast to QFocusEvent valid.
    if (event->type() == QEvent::FocusOut && combo &&
        (watched == combo || watched == combo->lineEdit())) {
        const auto* focus = static_cast<QFocusEvent*>(event);
        // Opening the list, or focus moving between the box and its field,
        // does not leave the field.
        QWidget* next = QApplication::focusWidget();
        const bool staysInside = next == combo || next == combo->lineEdit();
        if (focus->reason() != Qt::PopupFocusReason && !staysInside) {
            logic_->OnLifetimeFocusLost();
        }
    }
    // The event is always passed on and never consumed here.
    return TemplateDialog::eventFilter(watched, event);
}

void MainDialog::OnCommand(int id) {
    // The cookie check box reports its clicks under its control id. The logic ignores any id it
    // does not know.
    if (id == kCookieOnBox) {
        logic_->OnCookieOnClicked();
    } else {
        logic_->OnCommand(id);
    }
}

// Enter becomes the OK command, which the logic treats as a save. The window stays open.
void MainDialog::accept() {
    logic_->OnCommand(kOkCommand);
}

void MainDialog::reject() {
    logic_->OnCommand(kCancelCommand);
}

QLineEdit* MainDialog::Edit(int id) const {
    return ControlAs<QLineEdit>(id);
}

QComboBox* MainDialog::Combo() const {
    return ControlAs<QComboBox>(kLifetimeCombo);
}

void MainDialog::EnableControl(int id, bool enable) {
    if (QWidget* control = Control(id)) control->setEnabled(enable);
    // The reveal button belongs to the password field.
    if (id == kPasswordField) EnableControl(kRevealButton, enable);
}

void MainDialog::SetFocus(int id) {
    if (QWidget* control = Control(id)) control->setFocus(Qt::OtherFocusReason);
}

void MainDialog::SetText(int id, const std::string& text) {
    const QString shown = FromUtf8(text);
    if (id == kLifetimeCombo) {
        // Text that is set directly is not a list item, so the recorded selection is dropped.
        lifetimeSelection_ = kNoSelection;
        if (QComboBox* combo = Combo()) combo->setEditText(shown);
        return;
    }
    QLineEdit* edit = Edit(id);
    // Setting the same text again is no change of the password.
    if (!edit || edit->text() == shown) return;
    edit->setText(shown);
    // Long text shows its beginning.
    edit->setCursorPosition(0);
}

std::string MainDialog::Text(int id) const {
    if (id == kLifetimeCombo) {
        const QComboBox* combo = Combo();
        return combo ? combo->currentText().toStdString() : std::string();
    }
    const QLineEdit* edit = Edit(id);
    return edit ? edit->text().toStdString() : std::string();
}

void MainDialog::SetTextLimit(int id, int characters) {
    // A limit of 0 or less falls back to 32767, QLineEdit's own default.
    if (QLineEdit* edit = Edit(id)) edit->setMaxLength(characters > 0 ? characters : 32767);
}

void MainDialog::SetCheck(int id, bool checked) {
    if (auto* box = ControlAs<QCheckBox>(id)) box->setChecked(checked);
}

bool MainDialog::Checked(int id) const {
    const auto* box = ControlAs<QCheckBox>(id);
    return box && box->isChecked();
}

void MainDialog::SetSelection(int id, int item) {
    QComboBox* combo = id == kLifetimeCombo ? Combo() : nullptr;
    if (!combo) return;
    // A negative item is still recorded, but leaves the combo box untouched.
    lifetimeSelection_ = item;
    if (item < 0) return;
    combo->setCurrentIndex(item);
    // The index may not have changed while the field was typed over.
    combo->setEditText(combo->itemText(item));
}

int MainDialog::Selection(int id) const {
    // Any other id answers -1.
    return id == kLifetimeCombo ? lifetimeSelection_ : -1;
}

void MainDialog::SetDefaultButton(int id) {
    // Only the Load and Save buttons take part. Any other id clears the default from both.
    for (const int button : {kLoadButton, kSaveButton}) {
        if (auto* push = ControlAs<QPushButton>(button)) push->setDefault(button == id);
    }
}

void MainDialog::EnableMenuItem(int id, bool enable) {
    // Every item carrying the id is changed, in whichever menu it sits.
    ForEachCommand(MenuBar(), [id, enable](QAction* action, int command) {
        if (command == id) action->setEnabled(enable);
    });
}

void MainDialog::CheckMenuItem(int id, bool checked) {
    ForEachCommand(MenuBar(), [id, checked](QAction* action, int command) {
        if (command == id) action->setChecked(checked);
    });
}

// The platform offers no system menu of the program's own: the item goes
// into the menu that a right click on the window's face opens.
void MainDialog::AppendSystemMenuItem(int id, const std::string& text) {
    QWidget* face = Client();
    if (!face) return;
    // Each call adds another item. ActionsContextMenu makes a right click list the face's actions.
    auto* action = new QAction(FromUtf8(text), face);
    connect(action, &QAction::triggered, this, [this, id] { logic_->OnSystemCommand(id); });
    face->addAction(action);
    face->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void MainDialog::Repaint() {
    update();
}

void MainDialog::ShowMessage(std::uint32_t id) {
    MessageBox::Show(this, id);
}

void MainDialog::ShowMessage(std::uint32_t id, const std::string& path) {
    // IconFor picks the icon from the message id. The path is shown with native separators.
    MessageBox::Show(this, id, MessageBox::IconFor(id), {QDir::toNativeSeparators(FromPath(path))});
}

PublishedChoice MainDialog::ShowPublished(std::uint32_t id, const std::string& folder) {
    const QString details =
        MessageBox::Text(kPublishedFolderText, {QDir::toNativeSeparators(FromPath(folder))});
    // Offer gives the index of the chosen button: 0 opens the folder, 1 opens the browser, and
    // anything else, such as closing the box, counts as Close.
    switch (MessageBox::Offer(this, id, details, {kOpenFolderText, kOpenInBrowserText})) {
        case 0:
            return PublishedChoice::OpenFolder;
        case 1:
            return PublishedChoice::OpenInBrowser;
        default:
            return PublishedChoice::Close;
    }
}

bool MainDialog::OpenFolder(const std::string& folder) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(FromPath(folder)));
}

std::uint32_t MainDialog::OpenInBrowser(const std::string& folder, const std::string& page) {
    const QString served = FromPath(folder);
    // Saving to /a and then to /b replaces the /a server on the next browser request. A second
    // request for /a reuses its running server.
    if (!preview_ || preview_->Folder() != served) {
        // The folder served before goes: one folder at a time.
        preview_.reset();
        preview_ = PreviewServer::Start(served);
        if (!preview_) return kCannotServePage;
    }
    // Returns 0 on success; otherwise it returns the id of the failure message.
    return QDesktopServices::openUrl(preview_->Url(FromPath(page))) ? 0 : kCannotStartBrowser;
}

void MainDialog::ShowFileError(std::uint32_t id, const std::string& file) {
    // The name is converted as UTF-8 text, not through the file-name encoding.
    MessageBox::Show(this, id, QMessageBox::Warning, {QString::fromStdString(file)});
}

std::optional<std::string> MainDialog::ChoosePage(const std::string& initialFile) {
    const auto dialog =
        CFileDialogWithHelp::ForPage(FromPath(initialFile), this, services_.showHelp);
    return RunFileDialog(*dialog);
}

std::optional<std::string> MainDialog::ChooseOutputFolder(const std::string& proposed) {
    const auto dialog =
        CFileDialogWithHelp::ForOutputFolder(FromPath(proposed), this, services_.showHelp);
    return RunFileDialog(*dialog);
}

engine::ProgressSink* MainDialog::OpenProgress(std::uint32_t captionId) {
    // This replaces any earlier progress dialog.
    progress_ = std::make_unique<ProgressDialog>(this);
    // Without its window the job still runs, unreported.
    if (!progress_->Create()) {
        progress_.reset();
        // The logic passes a null sink on to the job.
        return nullptr;
    }
    progress_->SetTitle(captionId);
    return progress_.get();
}

void MainDialog::CloseProgress() {
    progress_.reset();
}

std::optional<std::string> MainDialog::RunDetails(std::uint32_t pageSize, std::uint32_t dataSize,
                                                  const std::string& encodeType, PageForm form) {
    DetailsDialog details(this, services_.showHelp);
    details.SetValues(pageSize, dataSize, FromUtf8(encodeType));
    details.SetForm(form);
    // A cancel gives nullopt, and the logic keeps its encoding.
    if (details.exec() != QDialog::Accepted) return std::nullopt;
    return details.EncodeType().toStdString();
}

std::optional<std::string> MainDialog::AskStrongTitle(const std::string& current) {
    QInputDialog ask(this);
    ask.setWindowTitle(ResourceText(kStrongTitleCaption));
    ask.setLabelText(ResourceText(kStrongTitleLabel));
    ask.setTextValue(FromUtf8(current));
    ask.setInputMode(QInputDialog::TextInput);
    if (ask.exec() != QDialog::Accepted) return std::nullopt;
    // A title that is empty after trimming comes back as an empty string, not as nullopt.
    return ask.textValue().trimmed().toStdString();
}

void MainDialog::RunAbout() {
    AboutDialog about(this, services_.showHelp);
    about.exec();
}

void MainDialog::ShowHelpContents() {
    if (services_.showHelp) services_.showHelp(kHelpContents, HelpKind::Topic);
}

void MainDialog::CloseHelp() {
    if (services_.closeHelp) services_.closeHelp();
}

void MainDialog::EndDialog(int result) {
    // QDialog::done is called directly because accept() and reject() are overridden to go back
    // into the logic. Only kResultOk counts as accepted.
    QDialog::done(result == kResultOk ? QDialog::Accepted : QDialog::Rejected);
}

std::string MainDialog::ShortenPath(const std::string& path) {
    const std::string shown = FromPath(path).toStdString();
    const QLineEdit* field = Edit(kPathField);
    // Without the field, the whole path is returned.
    if (!field) return shown;
    const QFontMetrics metrics(field->font());
    const QMargins margins = field->textMargins();
    // For example, a field 300 pixels wide with zero text margins leaves 300 - 2*2 = 296 pixels
    // for the path, measured in the field's own font.
    const int width = field->width() - 2 * kEditTextMargin - margins.left() - margins.right();
    return PathEllipsis::Shorten(shown, width, [&metrics](const std::string& text) {
        return metrics.horizontalAdvance(FromUtf8(text));
    });
}

bool MainDialog::PathExists(const std::string& path) const {
    std::error_code error;
    // The error_code overload does not throw, so an error counts as "does not exist".
    return std::filesystem::exists(std::filesystem::path(path), error);
}

}  // namespace nemora::app
