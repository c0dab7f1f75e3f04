// The program's one main window: owns the data buffer, builds itself from its
// form, turns toolbar, menu and view events into commands and runs them.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <memory>
#include <optional>

#include "platform/data/FolderItem.h"
#include "platform/data/MemoryBlock.h"
#include "platform/data/String.h"
#include "platform/data/TextEncoding.h"
#include "platform/ui/Window.h"
#include "workbench/TextBytes.h"
#include "workbench/TextDetection.h"

namespace platform {
class Rectangle;
class ToolItem;
class MenuItem;
class QuitMenuItem;
} // namespace platform

namespace tarnex {

class ContainerTextArea;
class ContainerBinaryData;
class ContainerFooter;
class Toolbar1;
class WindowMainTestAccess;

class WindowMain : public platform::Window {
public:
    WindowMain();
    ~WindowMain() override;

protected:
    void _Layout() override;
    void _CreateControls0() override;
    void AddMenuHandlers() override;
    void Event_Open() override;
    void Event_EnableMenuItems() override;

private:
    friend class WindowMainTestAccess;

    // Control accessors.
    platform::Rectangle& Rectangle1() const;
    tarnex::ContainerTextArea& ContainerTextArea1() const;
    tarnex::Toolbar1& Toolbar11() const;
    tarnex::ContainerBinaryData& ContainerBinaryData1() const;
    tarnex::ContainerFooter& ContainerFooter1() const;
    // Menu-item accessor (the only one the window uses).
    std::shared_ptr<platform::MenuItem> mnuFileOpen() const;

    // Handlers of the controls' events.
    void Rectangle1_Open(platform::Rectangle& sender);
    void ContainerTextArea1_TextChanged(tarnex::ContainerTextArea& sender);
    void ContainerTextArea1_FileDropped(const platform::FolderItem& f);
    void Toolbar11_Action(platform::ToolItem& item);
    void Toolbar11_DropDownMenuAction(platform::ToolItem* item, platform::MenuItem* chosen);
    void ContainerFooter1_TextEncodingChanged(const platform::String& name);

    // Menu handlers.
    bool _FileQuit_Action();
    bool _EditClear_Action();
    bool _mnuFileOpen_Action();
    bool _mnuSaveAs_Action();

    // View commands.
    void ToolBar_Clear();
    void ToolBar_WrapText(bool wrap);
    void ToolBar_About();
    void ToolBar_CloseApp();

    // Encode, decode and hash commands.
    void ToolBar_EncodeData(const platform::String& tag);
    void ToolBar_DecodeData(const platform::String& tag);
    void ToolBar_HashData(const platform::String& tag);

    // Loading and saving.
    void ToolBar_OpenFile();
    void LoadFile(const platform::FolderItem& f);
    void ToolBar_SaveFile();
    std::int64_t ShowMessage(const platform::String& message, const platform::String& actionCaption,
                             bool showCancel, const platform::String& explanation, platform::Window* parent);

    // Undo. UndoStore gives the number of characters of the edited text that
    // `Encoding` cannot hold (kept in the snapshot all the same).
    std::uint64_t UndoStore();
    void UndoRecall();
    void ToolBar_Undo();

    // Status, tool items and the view that shows the buffer.
    void ShowStatus(const platform::String& message);
    void ShowStatus(std::string_view message) { ShowStatus(platform::String::FromUtf8(message)); }
    void HandleToolbarButtons();
    void SelectView();

    // The data buffer and what is detected from it.
    const platform::MemoryBlock& RawData() const { return mRawData; }
    void RawData(platform::MemoryBlock block);
    // The footer's byte count: the buffer's, or after edits that of the shown text's bytes.
    void ShowBufferBytes();
    bool IsBinaryData() const;
    platform::String HandleEncoding(const platform::String& text);
    void DetectBinaryFileType();

    // Shows text that was made from the buffer's own bytes; the buffer then stays
    // the exact source of the shown text until the user edits it.
    void ShowBufferText(const platform::String& text);
    // True while the data is the shown text, not binary data in the binary-data view.
    bool ShowsText() const;
    // The shown text as the byte rule reads it, and the rule: its characters in
    // `Encoding`, the mark the loaded text had (or `Encoding` needs), its own line ends.
    ShownText ShownTextOfView() const;
    TextBytesRule BytesRule() const { return {Encoding, mTextMark}; }
    // Hands the shown text's bytes over in pieces, read from the text as they go;
    // gives the number of characters written as "?" because `Encoding` cannot hold them.
    std::uint64_t WriteShownText(const platform::ByteSink& sink) const {
        return WriteTextBytes(ShownTextOfView(), BytesRule(), sink);
    }
    // The characters of the edited text that `Encoding` cannot hold (0 when the text is not edited).
    std::uint64_t UnheldCharacters() const;
    // Tells that `n` characters became "?"; empty for none.
    std::string UnheldNote(std::uint64_t n) const;
    // Makes the buffer hold the shown text's bytes again after edits.
    void TakeShownTextIntoBuffer();
    // Tells the user that a command failed (the system's reason, if any, goes
    // into the message's explanation) and ends its wait: text view enabled, usual cursor.
    void ReportFailure(const platform::String& what, const platform::String& reason);
    // Runs a command; when memory runs out on the way, the window is put back as
    // the command found it (buffer, undo stack, encoding, views, footer, tool
    // items) and the user is told that `step` needs more memory.
    void WithEnoughMemory(std::string_view step, const std::function<void()>& command);
    // Tells the user, once per buffer, that the file the buffer was read from has changed since.
    void WarnIfSourceChanged();
    const std::uint8_t* mWarnedSource = nullptr;

    platform::TextEncoding Encoding;
    // The encodings of the blocks shown lately: Undo shows one again without reading it through.
    EncodingMemory mEncodings;
    platform::MemoryBlock mRawData;
    platform::String DetectedFileType = platform::String::FromUtf8("Text");
    platform::String DetectedFileTypeExt = platform::String::FromUtf8("txt");

    // The loaded text began with a byte-order mark.
    bool mTextMark = false;
    // The user has edited the text since the buffer last held its bytes: they are
    // made from the text when a command needs them, never on each key press.
    bool mBufferStale = false;
    // A wrap switch moves the same text into the other area; it is no edit.
    bool mSwitchingWrap = false;
};

} // namespace tarnex
