// File types and filters, the message dialog and the open and save dialogs.
// Every modal dialog goes through the modal seam (ModalSeam.h), so tests can
// answer it without a person.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/FolderItem.h"
#include "platform/data/String.h"

namespace platform {

class Window;

// A file type record. Its text form (ToString) is its Name; the first
// conversion also registers it, so filter texts and drop acceptances can name it.
class FileType {
public:
    String Name, Extensions, MacType, MacCreator, MIMEType, ConformsTo, UTI;
    bool Imported = false;

    String ToString();
    bool IsRegistered() const { return registered_; }

private:
    bool registered_ = false;
};

// Enters the type in the registry under its Name (a later entry of the same name replaces it).
void RuntimeRegisterFileType(const FileType& type);
// The registered extension patterns of the named type ("*" or "*.txt; *.text"), or none.
std::optional<std::string> RegisteredExtensions(std::string_view typeName);
// A filter text ("All Files (*.*);Text Files (*.txt)": registered type names
// separated by ";") in the form Qt's file dialogs take: one entry per name, in
// order, with the type's patterns ("All Files (*);;Text Files (*.txt)"). A
// name that is not registered is passed on as it stands.
std::string QtFileDialogFilter(std::string_view filterText);

class MessageDialogButton {
public:
    String Caption;
    bool Visible = true;
    bool Default = false;
    bool Cancel = false;
};

class MessageDialog {
public:
    MessageDialog();

    // Icon values, as forms and code give them.
    static constexpr std::int64_t kNoteIcon = 0, kCautionIcon = 1, kStopIcon = 2, kQuestionIcon = 3, kNoIcon = -1;
    std::int64_t Icon = kNoteIcon;
    String Title;
    String Message;
    String Explanation;
    MessageDialogButton ActionButton;          // "OK", shown, default
    MessageDialogButton CancelButton;          // "Cancel", hidden
    MessageDialogButton AlternateActionButton; // hidden

    // The button that closed the dialog; none when it was closed otherwise.
    MessageDialogButton* ShowModal();
    MessageDialogButton* ShowModalWithin(Window& parent);
};

class OpenDialog {
public:
    // The folder the dialog starts in (none: the system's choice).
    FolderItem InitialDirectory;
    String Title;
    String Filter;

    // The chosen file or folder; a null item when cancelled.
    FolderItem ShowModal();
    FolderItem ShowModalWithin(Window& parent);
};

// The save dialog: the chosen file; a null item when cancelled. Asks before replacing a file.
FolderItem RuntimeGetSaveFolderItem(const String& filter, const String& proposedName);

// The user's documents folder.
FolderItem DocumentsFolder();

} // namespace platform
