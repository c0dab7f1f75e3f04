// WindowMain: the data buffer and what is detected from it, the undo stack's
// use, the status text, the tool items' state and the choice of view.
#include "main_window/WindowMain.h"

#include <new>
#include <string>

#include "commands/Toolbar1.h"
#include "platform/ui/Application.h"
#include "platform/ui/Toolbar.h"
#include "views/ContainerBinaryData.h"
#include "views/ContainerFooter.h"
#include "views/ContainerTextArea.h"
#include "workbench/FileTypeDetection.h"
#include "workbench/TextDetection.h"
#include "workbench/UndoManager.h"

namespace tarnex {

using platform::MemoryBlock;
using platform::String;

void WindowMain::RawData(MemoryBlock block) {
    mRawData = block.IsPresent() ? std::move(block) : MemoryBlock(0);
    mBufferStale = false;
    ShowBufferBytes();
}

void WindowMain::ShowBufferBytes() {
    // Edited text is counted from the text's own counts; its bytes are not made for this.
    const std::uint64_t bytes = mBufferStale ? TextBytesSize(ShownTextOfView(), BytesRule()) : mRawData.Size();
    ContainerFooter1().BufferBytes(static_cast<std::int64_t>(bytes));
}

bool WindowMain::IsBinaryData() const { return tarnex::IsBinaryData(mRawData); }

String WindowMain::HandleEncoding(const String& text) {
    // Reading a large text through takes longer than a frame: meanwhile the window goes on painting.
    constexpr std::size_t kReadAside = 16u << 20;
    EncodingDetection detected;
    if (text.Bytes().Size() >= kReadAside)
        platform::RunAside([&] { detected = mEncodings.Detect(text); });
    else
        detected = mEncodings.Detect(text);
    Encoding = detected.encoding;
    ContainerFooter1().EncodingText(detected.name);
    return detected.text;
}

void WindowMain::DetectBinaryFileType() {
    DetectedFileTypeInfo detected = tarnex::DetectBinaryFileType(mRawData);
    DetectedFileType = detected.DetectedFileType;
    DetectedFileTypeExt = detected.DetectedFileTypeExt;
}

std::uint64_t WindowMain::UndoStore() {
    // After edits the snapshot is the edited text's bytes, so Undo brings that text back;
    // where `Encoding` cannot hold some of its characters, they are kept in UTF-8.
    const std::uint64_t unheld = UnheldCharacters();
    const MemoryBlock whole = unheld ? TextBytes(ShownTextOfView(), {platform::Encodings::UTF8(), false}) : MemoryBlock();
    TakeShownTextIntoBuffer();
    if (unheld)
        UndoManager::This().Store(whole);
    else if (mRawData.IsPresent())
        UndoManager::This().Store(mRawData);
    HandleToolbarButtons();
    return unheld;
}

std::uint64_t WindowMain::UnheldCharacters() const {
    // Only the single-byte encodings lack characters.
    const auto kind = Encoding.GetKind();
    if (!mBufferStale || (kind != platform::TextEncoding::Kind::ANSI && kind != platform::TextEncoding::Kind::ASCII))
        return 0;
    return WriteShownText([](std::span<const std::uint8_t>) {});
}

std::string WindowMain::UnheldNote(std::uint64_t n) const {
    if (n == 0)
        return {};
    const std::string name = EncodingName(Encoding).ToUtf8();
    return n == 1 ? "1 character became \"?\": " + name + " cannot hold it."
                  : std::to_string(n) + " characters became \"?\": " + name + " cannot hold them.";
}

void WindowMain::UndoRecall() {
    UndoManager& undo = UndoManager::This();
    if (undo.Count() < 1)
        return;
    RawData(undo.GetLast().value_or(MemoryBlock()));
    SelectView();
    HandleToolbarButtons();
}

void WindowMain::ToolBar_Undo() { UndoRecall(); }

void WindowMain::ShowStatus(const String& message) {
    // The label repaints itself at the next pass of the event loop.
    ContainerFooter1().StatusText(message);
}

void WindowMain::HandleToolbarButtons() {
    const bool hasData = (!mBufferStale && mRawData.IsPresent() && mRawData.Size() > 0) ||
                         ContainerTextArea1().TextByteLength() > 0;
    Toolbar1& toolbar = Toolbar11();
    toolbar.tbSaveFile->Enabled(hasData);
    toolbar.tbDecode->Enabled(hasData);
    toolbar.tbEncode->Enabled(hasData);
    toolbar.tbHash->Enabled(hasData);
    toolbar.tbUndo->Enabled(UndoManager::This().HasItems());
}

void WindowMain::SelectView() {
    if (IsBinaryData()) {
        ContainerTextArea1().Visible(false);
        ContainerBinaryData1().Visible(true);
        DetectBinaryFileType();
        ContainerBinaryData1().AssumedFileType(DetectedFileType);
        return;
    }
    ContainerTextArea1().Visible(true);
    ContainerBinaryData1().Visible(false);
    ShowBufferText(HandleEncoding(String(mRawData)));
}

void WindowMain::ShowBufferText(const String& text) {
    ContainerTextArea1().AllText(text);
    mTextMark = StartsWithMark(text.Bytes().Span(), text.Encoding());
    mBufferStale = false;
    // The text control reports the user's edits only; a text set from here is
    // answered as its report would be, so the tool items follow the new text.
    HandleToolbarButtons();
}

bool WindowMain::ShowsText() const { return !(ContainerBinaryData1().Visible() && !ContainerTextArea1().Visible()); }

ShownText WindowMain::ShownTextOfView() const {
    const ContainerTextArea& view = ContainerTextArea1();
    const platform::TextArea::TextSize size = view.TextLength();
    return {size.bytes, size.units, size.characters, view.TextHead(3) == "\xEF\xBB\xBF",
            [&view](const platform::ByteSink& sink) { view.ReadText(sink); }};
}

void WindowMain::TakeShownTextIntoBuffer() {
    if (mBufferStale)
        RawData(TextBytes(ShownTextOfView(), BytesRule()));
}

void WindowMain::WithEnoughMemory(std::string_view step, const std::function<void()>& command) {
    // What a command may change before it fails; blocks and strings are shared, not copied.
    const MemoryBlock buffer = mRawData;
    const bool stale = mBufferStale;
    const platform::TextEncoding encoding = Encoding;
    const bool textMark = mTextMark;
    const String fileType = DetectedFileType;
    const String fileTypeExt = DetectedFileTypeExt;
    const bool textShown = ContainerTextArea1().Visible();
    const bool binaryShown = ContainerBinaryData1().Visible();
    UndoManager::Step undo;
    try {
        command();
        return;
    } catch (const std::bad_alloc&) {
    }
    // Put back without showing the buffer again, which could need the memory
    // that just ran out: no command changes the shown text before its last step.
    undo.TakeBack();
    mRawData = buffer;
    Encoding = encoding;
    mTextMark = textMark;
    mBufferStale = stale;
    if (!(DetectedFileType == fileType))
        ContainerBinaryData1().AssumedFileType(fileType);
    DetectedFileType = fileType;
    DetectedFileTypeExt = fileTypeExt;
    ContainerTextArea1().Visible(textShown);
    ContainerBinaryData1().Visible(binaryShown);
    // The footer's menu and the wrap toggle change themselves before the command runs.
    ContainerFooter1().EncodingText(EncodingName(Encoding));
    Toolbar11().tbWrapText->Pushed(ContainerTextArea1().Wrapped());
    ShowBufferBytes();
    HandleToolbarButtons();
    ReportFailure(String::FromUtf8("There is not enough memory to " + std::string(step) + " that much data"), String());
}

} // namespace tarnex
