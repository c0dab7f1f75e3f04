/*
 * Test helpers and a driver that runs the real main window as a user would. The constructor
 * installs default modal answerers, which record file requests and message boxes, before it shows
 * the window. Clicks, menu choices, keys, typing and drops go through QTest or hand-made events,
 * and each is followed by Settle so that queued work has run before the test reads the state back
 * through WindowMainTestAccess. WithAnswers and WithWindow install answerers for the length of one
 * body, on top of the defaults.
 */
#include "AppDriver.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "commands/FileTypes.h"
#include "commands/Toolbar1.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/Toolbar.h"
#include "views/ContainerBinaryData.h"
#include "views/ContainerFooter.h"
#include "views/ContainerTextArea.h"
#include "workbench/UndoManager.h"

namespace tarnex::test {

// An absent block gives the same empty string as an empty one.
std::string Bytes(const platform::MemoryBlock& block) { return std::string(block.IsPresent() ? block.View() : ""); }

// Through Qt, whose file names are Unicode on every system.
std::string ReadFile(const std::string& path) {
    QFile in(QString::fromStdString(path));
    // A failure is thrown rather than returned as empty text, so an empty file stays
    // distinguishable from an unreadable one.
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path);
    return in.readAll().toStdString();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    QFile out(QString::fromStdString(path));
    // Open, short write and flush failures all throw, so a test never goes on with a partly
    // written file.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || out.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) || !out.flush())
        throw std::runtime_error("cannot write " + path);
}

TempFolder::TempFolder() {
    // Qt replaces the XXXXXX in the template, so each driver gets a folder no other one uses.
    QTemporaryDir dir(QDir::tempPath() + "/tarnex-app-XXXXXX");
    if (!dir.isValid())
        throw std::runtime_error("cannot make a temporary folder");
    // The destructor removes the folder itself, with std::filesystem.
    dir.setAutoRemove(false);
    path_ = dir.path().toStdString();
}

TempFolder::~TempFolder() {
    // path_ is UTF-8, as toStdString gives it, so the path is built from a u8string, which keeps
    // non-ASCII names right on Windows as well.
    const std::filesystem::path folder(std::u8string(path_.begin(), path_.end()));
    std::error_code ec;
    // Owner rights are added back before the removal, in case a test took them away. Errors go
    // into ec, so the destructor never throws.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(folder, ec);
}

std::string Md5Hex(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Md5).toHex().toStdString();
}

std::string WrappedBase64(const std::string& bytes) {
    const std::string b = QByteArray::fromStdString(bytes).toBase64().toStdString();
    std::string out;
    // Example: 100 Base64 characters give 76, then CR LF, then 24, with no CR LF after the last
    // line.
    for (std::size_t i = 0; i < b.size(); i += 76)
        out += (i ? "\r\n" : "") + b.substr(i, 76);
    return out;
}

void Settle() {
    // Events posted while one pass runs are handled in a later pass.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

AppDriver::AppDriver() : AppDriver(false) {}

AppDriver::AppDriver(SecondWindow) : AppDriver(true) {}

AppDriver::AppDriver(bool second) {
    // Runtime, file types and an empty undo stack are all set up before the window exists, so
    // every driver starts as start-up would.
    platform::Runtime::Ensure();
    FileTypeGroup::RegisterFileTypes();
    UndoManager::ResetForTests();
    platform::ModalAnswerers answers;
    // By default a file dialog is recorded and cancelled.
    answers.file = [this](const platform::FileDialogRequest& request) -> std::optional<std::string> {
        fileRequests.push_back(request);
        return std::nullopt;
    };
    // Each box is recorded in two parallel lists and answered with its action button.
    answers.message = [this](const platform::MessageDialog& box) {
        messages.push_back(box.Message.ToUtf8());
        explanations.push_back(box.Explanation.ToUtf8());
        return platform::MessageAnswer::ActionButton;
    };
    answers.window = [](platform::Window&) {};
    // Installed before Build and Show, so dialogs shown while the window is being made are
    // answered as well.
    defaultAnswers_ = std::make_unique<platform::ScopedModalAnswerers>(std::move(answers));
    if (second) {
        window_ = std::make_shared<WindowMain>();
        window_->Build();
    } else {
        window_ = platform::ImplicitInstance<WindowMain>();
    }
    window_->Show();
    QWidget* w = WindowWidget();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    (void)QTest::qWaitForWindowActive(w, 2000);
    Settle();
}

AppDriver::~AppDriver() {
    // The window is closed while the default answerers are still installed, so prompts shown on
    // closing are answered. The answerers go last.
    if (!window_->IsClosed())
        window_->Close();
    Settle();
    window_.reset();
    defaultAnswers_.reset();
}

QWidget* AppDriver::WindowWidget() const { return window_->Widget(); }

QToolButton* AppDriver::ToolButton(const std::string& name) const {
    auto* button = WindowWidget()->findChild<QToolButton*>(QString::fromStdString(name));
    if (!button)
        throw std::runtime_error("no tool button " + name);
    return button;
}

bool AppDriver::Enabled(const std::string& name) const { return ToolButton(name)->isEnabled(); }

void AppDriver::Click(const std::string& name) {
    QToolButton* button = ToolButton(name);
    // A drop-down button's own part lies left of its arrow.
    const QPoint at = button->popupMode() == QToolButton::MenuButtonPopup ? QPoint(4, button->height() / 2)
                                                                          : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, at);
    Settle();
}

namespace {

// Clicks `entry` in the popup menu that the next pass of the event loop finds
// open; the flag tells whether it was there.
std::shared_ptr<bool> PickFromNextPopup(const std::string& entry) {
    // Shared, so that the timer's lambda can still set the flag after this function has returned.
    auto picked = std::make_shared<bool>(false);
    // The zero-delay timer is queued before the menu opens, so it runs once the event loop turns
    // with the popup shown.
    QTimer::singleShot(0, [entry, picked] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            if (action->text() == QString::fromStdString(entry)) {
                *picked = true;
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                return;
            }
        // When no entry matches, the menu is closed so that no popup stays open. The flag stays
        // false, and the caller throws.
        menu->close();
    });
    return picked;
}

} // namespace

void AppDriver::Choose(const std::string& name, const std::string& entry) {
    QToolButton* button = ToolButton(name);
    auto picked = PickFromNextPopup(entry);
    button->showMenu();
    Settle();
    if (!*picked)
        throw std::runtime_error("no entry " + entry + " in the menu of " + name);
}

std::string AppDriver::HashShown(const std::string& entry) {
    std::string shown;
    WithWindow(
        [&](platform::Window& dialog) {
            // When the dialog has no text area by that name, `shown` stays empty.
            if (auto* area = dynamic_cast<platform::TextArea*>(dialog._ControlByName("tbHashValue")))
                shown = area->Text().ToUtf8();
        },
        [&] { Choose("tbHash", entry); });
    return shown;
}

bool AppDriver::DataItemsEnabled() const {
    // Each of the two checks needs all four items in one state. A mixed state makes both false.
    return Enabled("tbSaveFile") && Enabled("tbEncode") && Enabled("tbDecode") && Enabled("tbHash");
}
bool AppDriver::DataItemsDisabled() const {
    return !Enabled("tbSaveFile") && !Enabled("tbEncode") && !Enabled("tbDecode") && !Enabled("tbHash");
}

void AppDriver::Shortcut(int key, int modifiers) {
    // Shortcuts go to the active window: make it ours, as a click on it would.
    QWidget* w = WindowWidget();
    // The window is activated only when it is not already active.
    if (QApplication::activeWindow() != w) {
        w->activateWindow();
        QApplication::setActiveWindow(w);
    }
    QTest::keyClick(w, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    Settle();
}

void AppDriver::Key(int key, int modifiers) {
    QWidget* w = WindowWidget();
    if (QApplication::activeWindow() != w) {
        w->activateWindow();
        QApplication::setActiveWindow(w);
    }
    QWidget* focus = QApplication::focusWidget();
    // Without a focus widget, the key goes to the window itself.
    QTest::keyClick(focus ? focus : w, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    Settle();
}

std::string AppDriver::Focused() const {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : std::string();
}

namespace {
void TypeIntoMenu(const std::vector<int>& keys, QDeadlineTimer deadline) {
    QTimer::singleShot(10, [keys, deadline] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Checks again every 10 ms until a popup with a selected entry shows or the deadline
        // passes. After the deadline, a menu that is open still gets the keys.
        if (!(menu && menu->activeAction()) && !deadline.hasExpired())
            return TypeIntoMenu(keys, deadline);
        if (!menu)
            return;
        for (int key : keys)
            QTest::keyClick(menu, static_cast<Qt::Key>(key));
        // The menu is closed when the keys left it open, so it does not linger.
        if (menu->isVisible())
            menu->close();
    });
}
} // namespace

// The keys are typed only if a menu opens within 5 s.
void AppDriver::KeysInNextMenu(const std::vector<int>& keys) { TypeIntoMenu(keys, QDeadlineTimer(5000)); }

namespace {

std::string LabelText(ContainerFooter& footer, const char* name) {
    auto* label = dynamic_cast<platform::Label*>(footer._ControlByName(name));
    // "<no label>" tells a missing label apart from an empty one.
    return label ? label->Text().ToUtf8() : std::string("<no label>");
}

} // namespace

std::string AppDriver::Status() const { return WindowMainTestAccess::Footer(*window_).StatusText().ToUtf8(); }
std::string AppDriver::ByteCount() const { return LabelText(WindowMainTestAccess::Footer(*window_), "lbBytes"); }
std::string AppDriver::EncodingName() const {
    return WindowMainTestAccess::Footer(*window_).EncodingText().ToUtf8();
}

void AppDriver::ChooseFooterEncoding(const std::string& entry) {
    auto* label = dynamic_cast<platform::Label*>(WindowMainTestAccess::Footer(*window_)._ControlByName("lbEncoding"));
    if (!label)
        throw std::runtime_error("no encoding label");
    auto picked = PickFromNextPopup(entry);
    QWidget* w = label->Widget();
    const QPoint at = w->rect().center();
    // The same event a right-click sends: the mouse reason, at the label's centre, with the
    // matching global position.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &event);
    Settle();
    if (!*picked)
        throw std::runtime_error("no entry " + entry + " in the encoding menu");
}

bool AppDriver::TextViewShown() const {
    return WindowMainTestAccess::TextView(*window_).Widget()->isVisible();
}
bool AppDriver::BinaryViewShown() const {
    return WindowMainTestAccess::BinaryView(*window_).Widget()->isVisible();
}
std::string AppDriver::PresumedType() const {
    auto* label =
        dynamic_cast<platform::Label*>(WindowMainTestAccess::BinaryView(*window_)._ControlByName("lbAssumedFileType"));
    return label ? label->Text().ToUtf8() : std::string();
}

std::string AppDriver::Text() const { return WindowMainTestAccess::TextView(*window_).AllText().ToUtf8(); }

std::string AppDriver::TextPieces() const {
    std::string text;
    WindowMainTestAccess::TextView(*window_).ReadText([&](std::span<const std::uint8_t> piece) {
        // Each piece is appended as raw bytes, in the order the view hands them over.
        text.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    });
    return text;
}

QWidget* AppDriver::Editor() const {
    auto& view = WindowMainTestAccess::TextView(*window_);
    // Whichever of the two text areas is visible is used. Its focus proxy, when it has one, is the
    // widget that takes the keys.
    for (const char* name : {"TextArea1h", "TextArea1nh"}) {
        auto* area = dynamic_cast<platform::TextArea*>(view._ControlByName(name));
        if (area && area->Visible()) {
            QWidget* frame = area->Widget();
            return frame->focusProxy() ? frame->focusProxy() : frame;
        }
    }
    throw std::runtime_error("no text area shows");
}

void AppDriver::Type(const std::string& text) {
    QWidget* editor = Editor();
    editor->setFocus();
    // Ctrl+End puts the caret at the end, so typed text is appended.
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    // One key press per character, as a keyboard layout would deliver it (also beyond ASCII).
    for (const QChar c : QString::fromStdString(text)) {
        // The iteration is over UTF-16 units, so a character beyond U+FFFF arrives as two events,
        // one per surrogate.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &release);
    }
    Settle();
}

void AppDriver::Paste(const std::string& text) {
    // The system clipboard's text is replaced.
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    QWidget* editor = Editor();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    Settle();
}

void AppDriver::WithAnswers(std::optional<std::string> path, const std::function<void()>& body) {
    platform::ModalAnswerers answers;
    // A null path makes the dialog count as cancelled. Every request is recorded either way.
    answers.file = [this, path](const platform::FileDialogRequest& request) {
        fileRequests.push_back(request);
        return path;
    };
    answers.message = [this](const platform::MessageDialog& box) {
        messages.push_back(box.Message.ToUtf8());
        explanations.push_back(box.Explanation.ToUtf8());
        return platform::MessageAnswer::ActionButton;
    };
    // The answerers hold while `scope` lives, that is, for the run of `body`.
    platform::ScopedModalAnswerers scope(std::move(answers));
    body();
}

void AppDriver::WithWindow(const std::function<void(platform::Window&)>& onWindow,
                           const std::function<void()>& body) {
    // Starts from the answerers in force, so the file and message answers of an enclosing
    // WithAnswers still apply. Only the window answer is replaced.
    platform::ModalAnswerers answers = platform::CurrentModalAnswerers();
    answers.window = onWindow;
    platform::ScopedModalAnswerers scope(std::move(answers));
    body();
}

void AppDriver::Open(const std::string& path) {
    // The open dialog is answered with `path`.
    WithAnswers(path, [&] { Shortcut(Qt::Key_O, Qt::ControlModifier); });
}

void AppDriver::Save(const std::string& path) {
    // Save As with Ctrl+Shift+S, answered with `path`.
    WithAnswers(path, [&] { Shortcut(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); });
}

Qt::DropAction AppDriver::Drop(const std::string& path, bool onBinaryView, Qt::DropActions offered,
                               Qt::DropAction proposed) {
    QWidget* target = onBinaryView ? WindowMainTestAccess::BinaryView(*window_).Widget() : Editor();
    // A scroll area takes drops on its viewport, not on its frame.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(target))
        target = area->viewport();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    // Enter, move, then drop, as a real drag delivers them, each proposing the same action at the
    // target's centre.
    QDragEnterEvent enter(at.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(proposed);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(proposed);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(proposed);
    QApplication::sendEvent(target, &drop);
    Settle();
    // A refused drop gives IgnoreAction; an accepted one gives the action the window set on the
    // event.
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

} // namespace tarnex::test
