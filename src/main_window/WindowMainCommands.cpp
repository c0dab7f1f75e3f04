// WindowMain: the encode, decode and hash commands, opening, loading and
// saving files, and the message box.
#include "main_window/WindowMain.h"

#include <string>

#include "commands/FileTypes.h"
#include "dialogs/WindowShowHash.h"
#include "platform/data/BinaryStream.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "views/ContainerBinaryData.h"
#include "views/ContainerFooter.h"
#include "views/ContainerTextArea.h"
#include "workbench/Transforms.h"
#include "workbench/UndoManager.h"

namespace tarnex {

using platform::Cursor;
using platform::MemoryBlock;
using platform::String;

namespace {

String Text(const std::string& utf8) { return String::FromUtf8(utf8); }

std::string Joined(const std::string& done, const std::string& note) { return note.empty() ? done : done + " " + note; }

std::string Quoted(const platform::FolderItem& f) { return "'" + String::FromQString(f.NativePath()).ToUtf8() + "'"; }

} // namespace

void WindowMain::ToolBar_EncodeData(const String& tag) {
    WarnIfSourceChanged();
    const std::string unheld = UnheldNote(UndoStore());  // named before the encoded text is detected
    platform::SetApplicationCursor(Cursor::Wait);
    ShowStatus("Encoding data, please wait...");
    platform::DoEvents();

    // The snapshot made the buffer hold the shown text's bytes; they are the input.
    if (mRawData.IsPresent()) {
        RawData(EncodeData(tag.View(), mRawData));
        ShowBufferText(HandleEncoding(String(mRawData)));
    }
    ContainerTextArea1().Visible(true);
    ContainerBinaryData1().Visible(false);

    platform::SetApplicationCursor(Cursor::StandardPointer);
    ShowStatus(Text(Joined("Data successfully encoded.", unheld)));
}

void WindowMain::ToolBar_DecodeData(const String& tag) {
    platform::SetApplicationCursor(Cursor::Wait);
    ShowStatus("Decoding data, please wait...");
    platform::DoEvents();

    // The input is always the shown text, also while the binary-data view shows.
    const String text = ContainerTextArea1().AllText();
    const platform::codecs::DecodeResult decoded = DecodeData(tag.View(), text);
    if (!decoded.Ok()) {
        // Text the decoder cannot read changes nothing: buffer, views and undo stack stay.
        platform::SetApplicationCursor(Cursor::StandardPointer);
        ShowStatus(Text("Decoding failed: " + DecodeErrorMessage(decoded.Error(), text) + "."));
        return;
    }

    UndoStore();
    RawData(decoded.Bytes());
    SelectView();

    platform::SetApplicationCursor(Cursor::StandardPointer);
    ShowStatus("Data successfully decoded.");
}

void WindowMain::ToolBar_HashData(const String& tag) {
    WarnIfSourceChanged();
    platform::DoEvents();

    // Edited text is hashed as it is read, piece by piece; the buffer stays as it is.
    if (!mBufferStale && mRawData.IsAbsent())
        return;
    std::uint64_t unheld = 0;
    const MemoryBlock digest =
        mBufferStale ? HashData(tag.View(), [&](const platform::ByteSink& sink) { unheld = WriteShownText(sink); })
                     : HashData(tag.View(), mRawData);
    if (digest.IsAbsent())
        return; // not a digest's tag: nothing to show
    if (unheld)
        ShowStatus(Text(UnheldNote(unheld)));
    platform::ImplicitInstance<WindowShowHash>()->ShowModalWithin(*this, String(digest));
}

void WindowMain::ToolBar_OpenFile() {
    platform::OpenDialog dialog;
    dialog.InitialDirectory = platform::DocumentsFolder();
    dialog.Title = String::FromUtf8("Select a file");
    dialog.Filter = FileTypeGroup::AllTypesFilter();
    const platform::FolderItem f = dialog.ShowModal();

    if (f.IsNull() || !f.Exists())
        return;
    if (f.IsFolder()) {
        ShowMessage(String::FromUtf8("Selected file is a directory and cannot be handled by this application."),
                    String::FromUtf8("OK"), false, String(), this);
        return;
    }
    LoadFile(f);
}

void WindowMain::LoadFile(const platform::FolderItem& f) {
    ShowStatus(Text("Loading " + Quoted(f) + " ..."));
    ContainerTextArea1().Enabled(false);
    platform::SetApplicationCursor(Cursor::Wait);
    platform::DoEvents();

    // Nothing changes before the read succeeds: a failed one leaves buffer, view and undo stack.
    platform::ReadResult read = platform::BinaryStream::ReadAll(f);
    if (!read.Ok()) {
        using Step = platform::FileError::Step;
        if (read.error->step == Step::NotRegularFile)
            ReportFailure(Text(Quoted(f) + " is not a regular file and cannot be opened"), {});
        else if (read.error->step == Step::Changed)
            ReportFailure(Text(Quoted(f) + " changed while it was read"), {});
        else
            ReportFailure(Text("Reading file " + Quoted(f) + " failed"), String::FromQString(read.error->reason));
        return;
    }

    UndoStore();
    RawData(read.data);
    // Binary data leaves the text view empty; a text replaces it only once it can be shown.
    if (IsBinaryData())
        ShowBufferText(String());
    SelectView();
    HandleToolbarButtons();
    ContainerTextArea1().Enabled(true);
    ShowStatus(Text("File " + Quoted(f) + " loaded."));
    platform::SetApplicationCursor(Cursor::StandardPointer);
}

void WindowMain::ToolBar_SaveFile() {
    const String extension = ShowsText() ? String::FromUtf8("txt") : DetectedFileTypeExt;
    const String proposed = Text("Untitled." + extension.ToUtf8());
    const platform::FolderItem f = platform::RuntimeGetSaveFolderItem(FileTypeGroup::AllTypesFilter(), proposed);
    if (f.IsNull())
        return;

    WarnIfSourceChanged();
    platform::SetApplicationCursor(Cursor::Wait);
    ShowStatus("Writing data to file, please wait...");
    // Written through a temporary file that replaces the target only when complete.
    // Edited text is written as it is read, piece by piece; the buffer stays as it is.
    std::uint64_t unheld = 0;
    const auto error =
        mBufferStale
            ? platform::BinaryStream::WriteAll(f, [&](const platform::ByteSink& sink) { unheld = WriteShownText(sink); })
            : platform::BinaryStream::WriteAll(f, mRawData);
    platform::SetApplicationCursor(Cursor::StandardPointer);
    if (error) {
        if (error->step == platform::FileError::Step::NotRegularFile)
            ReportFailure(Text(Quoted(f) + " is not a regular file and cannot be written"), {});
        else
            ReportFailure(Text("Writing file " + Quoted(f) + " failed"), String::FromQString(error->reason));
        return;
    }
    ShowStatus(Text(Joined("File successfully written.", UnheldNote(unheld))));
}

std::int64_t WindowMain::ShowMessage(const String& message, const String& actionCaption, bool showCancel,
                                     const String& explanation, platform::Window* parent) {
    platform::MessageDialog box;
    box.Icon = platform::MessageDialog::kCautionIcon;
    box.ActionButton.Caption = actionCaption;
    box.CancelButton.Visible = showCancel;
    box.Message = message;
    box.Explanation = explanation;
    platform::MessageDialogButton* pressed = parent ? box.ShowModalWithin(*parent) : box.ShowModal();
    if (pressed == &box.ActionButton)
        return 1;
    if (pressed == &box.AlternateActionButton)
        return 2;
    return 0;
}

void WindowMain::WarnIfSourceChanged() {
    // A large file is read where it lies on disk; another program may change it meanwhile.
    if (!mRawData.SourceChanged() || mRawData.Data() == mWarnedSource)
        return;
    mWarnedSource = mRawData.Data();
    const std::string what = "'" + mRawData.SourceName() + "' changed on disk after it was opened; the data may not be what was loaded";
    ShowStatus(Text(what + "."));
    ShowMessage(Text(what + "."), String::FromUtf8("OK"), false, String(), this);
}

void WindowMain::ReportFailure(const String& what, const String& reason) {
    ContainerTextArea1().Enabled(true);
    platform::SetApplicationCursor(Cursor::StandardPointer);
    ShowStatus(Text(what.ToUtf8() + (reason.IsEmpty() ? "" : ": " + reason.ToUtf8()) + "."));
    ShowMessage(Text(what.ToUtf8() + "."), String::FromUtf8("OK"), false, reason, this);
}

} // namespace tarnex
