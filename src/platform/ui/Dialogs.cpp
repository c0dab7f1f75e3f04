/*
 * Registers named file types and turns them into Qt file-dialog filters, and runs message boxes
 * and open/save dialogs. A FileType registers its patterns the first time it is turned into a
 * string. QtFileDialogFilter later looks those names up to build "words (patterns)" entries. Each
 * dialog runner first checks CurrentModalAnswerers(): when an answerer is installed, its reply is
 * used and no window opens. Otherwise a QMessageBox or QFileDialog runs modally, and the result
 * maps back to a button or a FolderItem.
 */
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>

#include <map>

#include "platform/ui/Internal.h"
#include "platform/ui/ModalSeam.h"
#include "platform/ui/Window.h"

namespace platform {

// ---- file types ----------------------------------------------------------------

namespace {
std::map<std::string, std::string>& Registry() {
    // A function-local static, so it exists before any FileType first registers.
    static std::map<std::string, std::string> types; // name -> patterns, blank separated
    return types;
}

// "*", "*.txt", ".txt", "txt", separated by ";", "," or blanks -> "*.txt" patterns.
std::string Patterns(const String& extensions) {
    // Example: "txt; .csv,*.md *.*" gives "*.txt *.csv *.md *". A repeated pattern is kept only
    // once.
    QStringList patterns;
    for (QString part : ToQString(extensions).split(QRegularExpression(QStringLiteral("[;,\\s]+")), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("*") || part == QLatin1String("*.*"))
            part = QStringLiteral("*");
        else if (part.startsWith(QLatin1Char('.')))
            part.prepend(QLatin1Char('*'));
        else if (!part.contains(QLatin1Char('*')))
            part.prepend(QLatin1String("*."));
        if (!patterns.contains(part))
            patterns << part;
    }
    return Utf8(patterns.join(QLatin1Char(' ')));
}
} // namespace

String FileType::ToString() {
    // Registers once per object, so later changes to Extensions on the same FileType are not
    // picked up.
    if (!registered_) {
        RuntimeRegisterFileType(*this);
        registered_ = true;
    }
    return Name;
}

// A second type with the same name replaces the first one's patterns.
void RuntimeRegisterFileType(const FileType& type) { Registry()[type.Name.ToStdString()] = Patterns(type.Extensions); }

std::optional<std::string> RegisteredExtensions(std::string_view typeName) {
    auto it = Registry().find(std::string(typeName));
    if (it == Registry().end())
        return std::nullopt;
    return it->second;
}

std::string QtFileDialogFilter(std::string_view filterText) {
    QStringList entries;
    // Example: with Text registered as "*.txt", "Text;All Files (*.*)" gives "Text (*.txt);;All
    // Files (*.*)" if the second name is not registered. It gives "All Files (*)" when that name
    // is registered with "*". A name that is not registered passes through unchanged.
    for (const QString& name : QStringFromUtf8(filterText).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const auto patterns = RegisteredExtensions(Utf8(name));
        if (!patterns) {
            entries << name;
            continue;
        }
        // The registered name carries its own pattern text ("All Files (*.*)"), which
        // Qt would take literally: the entry keeps the words and shows the real patterns.
        QString words = name;
        // The words are cut only when '(' is not the first character and the name ends in ')'.
        if (const qsizetype open = words.lastIndexOf(QLatin1Char('(')); open > 0 && words.endsWith(QLatin1Char(')')))
            words = words.left(open).trimmed();
        entries << words + QStringLiteral(" (") + QStringFromUtf8(*patterns) + QLatin1Char(')');
    }
    return Utf8(entries.join(QStringLiteral(";;")));
}

// ---- message dialog ---------------------------------------------------------------

MessageDialog::MessageDialog() {
    ActionButton.Caption = String::FromUtf8("OK");
    ActionButton.Default = true;
    CancelButton.Caption = String::FromUtf8("Cancel");
    // Only the action button shows by default. Cancel and the alternate button must be made
    // visible.
    CancelButton.Visible = false;
    CancelButton.Cancel = true;
    AlternateActionButton.Caption = String::FromUtf8("Don't Save");
    AlternateActionButton.Visible = false;
}

namespace {
MessageDialogButton* RunMessage(MessageDialog& dialog, QWidget* parent) {
    // Installed answerers take the place of the box, and any answer outside the four known ones
    // counts as closed.
    if (const auto& answer = CurrentModalAnswerers().message) {
        switch (answer(dialog)) {
        case MessageAnswer::ActionButton: return &dialog.ActionButton;
        case MessageAnswer::AlternateActionButton: return &dialog.AlternateActionButton;
        case MessageAnswer::CancelButton: return &dialog.CancelButton;
        case MessageAnswer::Closed: return nullptr;
        }
        return nullptr;
    }
    QMessageBox box(parent);
    switch (dialog.Icon) {
    case MessageDialog::kNoteIcon: box.setIcon(QMessageBox::Information); break;
    case MessageDialog::kCautionIcon: box.setIcon(QMessageBox::Warning); break;
    case MessageDialog::kStopIcon: box.setIcon(QMessageBox::Critical); break;
    case MessageDialog::kQuestionIcon: box.setIcon(QMessageBox::Question); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    // Untitled boxes carry the program's name, not the executable's.
    box.setWindowTitle(dialog.Title.IsEmpty() ? QStringLiteral(TARNEX_PROGRAM_NAME) : ToQString(dialog.Title));
    box.setText(ToQString(dialog.Message));
    if (!dialog.Explanation.IsEmpty())
        box.setInformativeText(ToQString(dialog.Explanation));
    QPushButton* action = box.addButton(ToQString(dialog.ActionButton.Caption), QMessageBox::AcceptRole);
    QPushButton* alternate = nullptr;
    QPushButton* cancel = nullptr;
    // Hidden buttons are never added, so their pointers stay null.
    if (dialog.AlternateActionButton.Visible)
        alternate = box.addButton(ToQString(dialog.AlternateActionButton.Caption), QMessageBox::DestructiveRole);
    if (dialog.CancelButton.Visible) {
        cancel = box.addButton(ToQString(dialog.CancelButton.Caption), QMessageBox::RejectRole);
        // Esc maps to Cancel only when Cancel is shown.
        box.setEscapeButton(cancel);
    }
    box.setDefaultButton(action);
    if (parent)
        box.setWindowModality(Qt::WindowModal);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // The null checks matter because alternate and cancel may be null. A box closed without a
    // click would otherwise match a missing button.
    if (clicked && clicked == action)
        return &dialog.ActionButton;
    if (clicked && clicked == alternate)
        return &dialog.AlternateActionButton;
    if (clicked && clicked == cancel)
        return &dialog.CancelButton;
    return nullptr;
}
} // namespace

MessageDialogButton* MessageDialog::ShowModal() { return RunMessage(*this, nullptr); }
MessageDialogButton* MessageDialog::ShowModalWithin(Window& parent) { return RunMessage(*this, parent.Widget()); }

// ---- file dialogs -----------------------------------------------------------------

namespace {
// The nearest folder that exists: a documents folder that was never made would
// otherwise be taken by the dialog as a file name.
QString ExistingFolder(QString path) {
    // Walks up through parent folders until one exists. When the parent equals the path, the loop
    // has reached the root and stops.
    while (!path.isEmpty() && !QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    // Falls back to the home folder when no ancestor exists.
    return QFileInfo(path).isDir() ? path : QDir::homePath();
}

FolderItem RunFileDialog(const FileDialogRequest& request, QWidget* parent) {
    std::optional<std::string> chosen;
    if (const auto& answer = CurrentModalAnswerers().file) {
        chosen = answer(request);
    } else {
        const QString title = QStringFromUtf8(request.title);
        const QString filter = QStringFromUtf8(request.qtFilter);
        // An empty start lets QFileDialog pick its own folder.
        QString start = request.initialDirectory.empty() ? QString()
                                                         : ExistingFolder(QStringFromUtf8(request.initialDirectory));
        QString path;
        if (request.kind == FileDialogRequest::Kind::Open) {
            path = QFileDialog::getOpenFileName(parent, title, start, filter);
        } else {
            if (!request.proposedName.empty())
                start = (start.isEmpty() ? QString() : start + QLatin1Char('/')) + QStringFromUtf8(request.proposedName);
            path = QFileDialog::getSaveFileName(parent, title, start, filter);
        }
        if (!path.isEmpty())
            chosen = Utf8(path);
    }
    // A cancelled dialog or an empty answer gives a default FolderItem.
    if (!chosen || chosen->empty())
        return FolderItem();
    return FolderItem(QStringFromUtf8(*chosen));
}
} // namespace

namespace {
FileDialogRequest OpenRequest(const OpenDialog& dialog) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = dialog.Title.ToUtf8();
    request.qtFilter = QtFileDialogFilter(dialog.Filter.ToUtf8());
    request.initialDirectory =
        dialog.InitialDirectory.IsNull() ? std::string() : Utf8(dialog.InitialDirectory.NativePath());
    return request;
}
} // namespace

FolderItem OpenDialog::ShowModal() { return RunFileDialog(OpenRequest(*this), nullptr); }
FolderItem OpenDialog::ShowModalWithin(Window& parent) { return RunFileDialog(OpenRequest(*this), parent.Widget()); }

FolderItem RuntimeGetSaveFolderItem(const String& filter, const String& proposedName) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.qtFilter = QtFileDialogFilter(filter.ToUtf8());
    // Save dialogs always start in the documents folder, corrected by ExistingFolder if it does
    // not exist, and have no title.
    request.initialDirectory = Utf8(DocumentsFolder().NativePath());
    request.proposedName = proposedName.ToUtf8();
    return RunFileDialog(request, nullptr);
}

FolderItem DocumentsFolder() {
    return FolderItem(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

} // namespace platform
