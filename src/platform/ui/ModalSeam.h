// Where modal dialogs and modal windows meet the person in front of the
// screen. The program shows the real dialogs; a test installs answerers
// that reply in the person's place.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

class MessageDialog;
class Window;

enum class MessageAnswer { ActionButton, AlternateActionButton, CancelButton, Closed };

struct FileDialogRequest {
    enum class Kind { Open, Save } kind = Kind::Open;
    std::string title;            // UTF-8
    std::string qtFilter;         // as handed to Qt, "All Files (*);;Text Files (*.txt)"
    std::string initialDirectory; // native path
    std::string proposedName;     // save dialog only
};

struct ModalAnswerers {
    // Answers a message box; it sees the dialog as the program set it up.
    std::function<MessageAnswer(const MessageDialog&)> message = {};
    // Answers an open or save dialog with a native path, or none to cancel.
    std::function<std::optional<std::string>(const FileDialogRequest&)> file = {};
    // Called with a window that the program shows modally, while it is open
    // and visible; it acts as the user would (clicks its buttons). A window
    // still open when it returns is closed.
    std::function<void(Window&)> window = {};
};

// Installs the answerers for as long as the object lives, then restores the
// ones before. Kinds left empty go to the real dialogs.
class ScopedModalAnswerers {
public:
    explicit ScopedModalAnswerers(ModalAnswerers answerers);
    ~ScopedModalAnswerers();
    ScopedModalAnswerers(const ScopedModalAnswerers&) = delete;
    ScopedModalAnswerers& operator=(const ScopedModalAnswerers&) = delete;

private:
    ModalAnswerers previous_;
};

const ModalAnswerers& CurrentModalAnswerers();

} // namespace platform
