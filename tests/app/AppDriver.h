// Drives the real main window on Qt's offscreen platform as a user would:
// clicks on tool items and drop-down entries, menu shortcuts, typed and pasted
// text, drops, and dialogs answered through the modal seam.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtCore/qnamespace.h>

#include "main_window/WindowMain.h"
#include "platform/data/MemoryBlock.h"
#include "platform/ui/ModalSeam.h"

class QWidget;
class QToolButton;

namespace tarnex {

class Toolbar1;
class ContainerTextArea;
class ContainerBinaryData;
class ContainerFooter;

// Reads what the window holds; the tests change it only through the user's ways.
class WindowMainTestAccess {
public:
    // The data the commands work on: the buffer, or after edits the bytes made from the shown text.
    static platform::MemoryBlock RawData(const WindowMain& w) {
        return w.mBufferStale ? TextBytes(w.ShownTextOfView(), w.BytesRule()) : w.mRawData;
    }
    static const platform::TextEncoding& Encoding(const WindowMain& w) { return w.Encoding; }
    static Toolbar1& Toolbar(const WindowMain& w) { return w.Toolbar11(); }
    static ContainerTextArea& TextView(const WindowMain& w) { return w.ContainerTextArea1(); }
    static ContainerBinaryData& BinaryView(const WindowMain& w) { return w.ContainerBinaryData1(); }
    static ContainerFooter& Footer(const WindowMain& w) { return w.ContainerFooter1(); }
    static platform::Rectangle& Background(const WindowMain& w) { return w.Rectangle1(); }
};

namespace test {

std::string Bytes(const platform::MemoryBlock& block);
// Paths are UTF-8.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class AppDriver {
public:
    // Opens a new main window with an empty undo stack, as start-up would
    // (file types registered).
    AppDriver();
    // A window of its own beside the open one (benchmarks compare two texts side by side).
    struct SecondWindow {};
    explicit AppDriver(SecondWindow);
    ~AppDriver();
    AppDriver(const AppDriver&) = delete;
    AppDriver& operator=(const AppDriver&) = delete;

    WindowMain& Window() const { return *window_; }
    QWidget* WindowWidget() const;

    // Tool items, by caption.
    QToolButton* ToolButton(const std::string& caption) const;
    bool Enabled(const std::string& caption) const;
    void Click(const std::string& caption);
    // Chooses an entry of a tool item's drop-down menu.
    void Choose(const std::string& caption, const std::string& entry);
    // The data items (Save, Encode, Decode, Hash) all enabled / all disabled.
    bool DataItemsEnabled() const;
    bool DataItemsDisabled() const;

    // Key presses on the active window (menu shortcuts).
    void Shortcut(int key, int modifiers);
    // A key typed on whatever has the focus, with the window active.
    void Key(int key, int modifiers = 0);
    // The name of what has the focus: a tool item's or a label's name, else empty.
    std::string Focused() const;
    // Types the keys into the next popup menu once it is open with an entry selected.
    void KeysInNextMenu(const std::vector<int>& keys);

    // Chooses a digest in the Hash button's menu and gives what the hash-value dialog shows.
    std::string HashShown(const std::string& entry);

    // Footer.
    std::string Status() const;
    std::string ByteCount() const;
    std::string EncodingName() const;
    // Right-click on the encoding name and choose `entry`.
    void ChooseFooterEncoding(const std::string& entry);

    // Views.
    bool TextViewShown() const;
    bool BinaryViewShown() const;
    std::string PresumedType() const;
    std::string Text() const;  // the text view's text, UTF-8
    // The shown text's bytes read piece by piece: reading it whole would make an
    // edited text one block, which changes what a command has to copy.
    std::string TextPieces() const;
    QWidget* Editor() const;   // the shown text area's editing widget
    void Type(const std::string& text);
    void Paste(const std::string& text);

    // The buffer's bytes.
    std::string Buffer() const { return Bytes(WindowMainTestAccess::RawData(*window_)); }

    // Files through the dialogs: File > Open (Ctrl+O), File > Save As (Ctrl+Shift+S).
    void Open(const std::string& path);
    void Save(const std::string& path);
    // A drop of `path` from a source that offers `offered` and proposes `proposed`;
    // gives the action the window took (IgnoreAction when it refused the drop).
    Qt::DropAction Drop(const std::string& path, bool onBinaryView = false, Qt::DropActions offered = Qt::CopyAction,
                        Qt::DropAction proposed = Qt::CopyAction);

    // The requests the file dialogs saw, and the message boxes shown.
    std::vector<platform::FileDialogRequest> fileRequests;
    std::vector<std::string> messages;      // message text of each box
    std::vector<std::string> explanations;  // its explanation

    // Runs `body` with the file dialogs answering `path` (none cancels) and
    // message boxes answered with their action button.
    void WithAnswers(std::optional<std::string> path, const std::function<void()>& body);
    // Runs `body`; a modal window it shows is handed to `onWindow` while open.
    void WithWindow(const std::function<void(platform::Window&)>& onWindow, const std::function<void()>& body);

private:
    explicit AppDriver(bool second);
    // Answers whatever the test did not expect: file dialogs cancelled, message boxes recorded.
    std::unique_ptr<platform::ScopedModalAnswerers> defaultAnswers_;
    std::shared_ptr<WindowMain> window_;
};

// Lets queued events run.
void Settle();

// References computed with Qt: the MD5 as lower-case hexadecimal, Base64 in
// lines of 76 characters with CR LF between them.
std::string Md5Hex(const std::string& bytes);
std::string WrappedBase64(const std::string& bytes);

} // namespace test
} // namespace tarnex
