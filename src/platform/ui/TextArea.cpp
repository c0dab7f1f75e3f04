/*
 * Implements the multi-line text control on top of one of two interchangeable editors: a plain one
 * that keeps the bytes exactly at any size, and a styled QTextEdit that adds paragraph alignment
 * and line height. TextArea owns a frame widget whose layout holds the current editor's widget.
 * AllowStyledText builds the editor, wires its user events back to the control's events through
 * EditorCallbacks, and re-applies the stored settings after a swap. The other members forward to
 * the Editor interface, so text crosses it as UTF-8 bytes.
 */
#include "platform/ui/TextArea.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QRegularExpression>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>

#include "platform/data/TextEncoding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DragItem.h"
#include "platform/ui/Internal.h"
#include "platform/ui/Menu.h"
#include "platform/ui/UnhandledException.h"

#include "platform/ui/textedit/BigTextEdit.h"
#include "platform/textedit/TextDocument.h"

namespace platform {

namespace {

// Every member must be set before an editor is built, since both editors call them directly.
struct EditorCallbacks {
    std::function<void()> edited;
    std::function<void(QPoint global, QPoint local)> contextMenu;
    std::function<void(QStringList paths)> filesDropped;
    std::function<void()> mouseEntered;
};

// What TextArea needs of the widget that holds the text.
class Editor {
public:
    virtual ~Editor() = default;
    virtual QWidget* widget() = 0;
    virtual void setText(MemoryBlock utf8) = 0;
    virtual MemoryBlock text() const = 0;
    virtual TextArea::TextSize textSize() const = 0;
    virtual std::uint64_t byteLength() const = 0;
    // Hands the text to the sink, possibly in several pieces; the plain editor makes one call per
    // stored chunk.
    virtual void readText(const ByteSink& sink) const = 0;
    // At most the first n bytes of the UTF-8 text.
    virtual std::string textHead(std::size_t n) const = 0;
    virtual MemoryBlock selectedText() const = 0;
    // asUserEdit decides whether the change counts as an edit; the styled editor mutes it
    // otherwise.
    virtual void replaceSelection(std::string_view utf8, bool asUserEdit) = 0;
    virtual void selectAll() = 0;
    virtual void setWordWrap(bool wrap) = 0;
    virtual void setReadOnly(bool readOnly) = 0;
    virtual void cut() = 0;
    virtual void copy() = 0;
    virtual void paste() = 0;
    virtual void undo() = 0;
    // Paragraph formats; only the styled editor has them.
    virtual void setAlignment(Qt::Alignment, bool /*wholeText*/) {}
    virtual void setLineHeight(double /*points*/) {}
};

// The plain editor: keeps the bytes exactly, any size.
class PlainEditor : public Editor {
public:
    // Each connection copies the callbacks and uses the widget as context, so the connections end
    // when the widget is deleted.
    explicit PlainEditor(const EditorCallbacks& cb) : edit_(new textedit::BigTextEdit) {
        QObject::connect(edit_, &textedit::BigTextEdit::textEdited, edit_, [cb] { cb.edited(); });
        QObject::connect(edit_, &textedit::BigTextEdit::contextMenuWanted, edit_,
                         [cb](QPoint global, QPoint local) { cb.contextMenu(global, local); });
        QObject::connect(edit_, &textedit::BigTextEdit::filesDropped, edit_,
                         [cb](QStringList paths) { cb.filesDropped(paths); });
        QObject::connect(edit_, &textedit::BigTextEdit::mouseEntered, edit_, [cb] { cb.mouseEntered(); });
    }
    QWidget* widget() override { return edit_; }
    void setText(MemoryBlock utf8) override { edit_->setText(std::move(utf8)); }
    MemoryBlock text() const override { return edit_->text(); }
    TextArea::TextSize textSize() const override {
        const textedit::TextDocument& d = edit_->document();
        // Bytes, UTF-16 code units and characters, in the order TextArea::TextSize is initialised
        // from.
        return {d.size(), d.utf16Length(), d.characterCount()};
    }
    std::uint64_t byteLength() const override { return edit_->document().size(); }
    void readText(const ByteSink& sink) const override {
        edit_->document().forEachChunk([&](const std::uint8_t* p, std::size_t n) { sink({p, n}); });
    }
    std::string textHead(std::size_t n) const override { return edit_->document().read(0, n); }
    MemoryBlock selectedText() const override { return edit_->selectedText(); }
    void replaceSelection(std::string_view utf8, bool asUserEdit) override { edit_->replaceSelection(utf8, asUserEdit); }
    void selectAll() override { edit_->selectAll(); }
    void setWordWrap(bool wrap) override { edit_->setWordWrap(wrap); }
    void setReadOnly(bool readOnly) override { edit_->setReadOnly(readOnly); }
    void cut() override { edit_->cut(); }
    void copy() override { edit_->copy(); }
    void paste() override { edit_->paste(); }
    void undo() override { edit_->undo(); }

private:
    textedit::BigTextEdit* edit_;
};

class RichTextWidget : public QTextEdit {
public:
    // Pasted rich text is taken as plain text, and a word too long for a line breaks anywhere.
    explicit RichTextWidget(const EditorCallbacks& cb) : cb_(cb) {
        setAcceptRichText(false);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Changes made while programmatic_ is set are not reported as edits.
        connect(this, &QTextEdit::textChanged, this, [this] {
            if (!programmatic_)
                cb_.edited();
        });
    }
    // True while RichEditor changes the text or its formats itself.
    bool programmatic_ = false;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override { cb_.contextMenu(event->globalPos(), event->pos()); }
    void enterEvent(QEnterEvent* event) override {
        QTextEdit::enterEvent(event);
        cb_.mouseEntered();
    }
    // Accepting URLs lets file drags be dropped here, where insertFromMimeData reports them.
    bool canInsertFromMimeData(const QMimeData* source) const override {
        return source->hasUrls() || QTextEdit::canInsertFromMimeData(source);
    }
    void insertFromMimeData(const QMimeData* source) override {
        if (source->hasUrls()) {
            // Dropped files are reported, never inserted as text.
            QStringList paths;
            // Only local files are kept; if none remain, the drop does nothing.
            for (const QUrl& url : source->urls())
                if (url.isLocalFile())
                    paths << url.toLocalFile();
            if (!paths.isEmpty())
                cb_.filesDropped(paths);
            return;
        }
        QTextEdit::insertFromMimeData(source);
    }

private:
    EditorCallbacks cb_;
};

// The styled editor: paragraph alignment and line height (the hash value's
// centred display); also stands in where the plain editor is not built.
class RichEditor : public Editor {
public:
    explicit RichEditor(const EditorCallbacks& cb) : edit_(new RichTextWidget(cb)) {}
    QWidget* widget() override { return edit_; }
    // setPlainText resets paragraph formats, so the cursor's format (alignment, line height) is
    // saved first and merged back over the whole new text. Quiet keeps this from raising
    // TextChange.
    void setText(MemoryBlock utf8) override {
        Quiet quiet(edit_);
        const QTextBlockFormat format = edit_->textCursor().blockFormat();
        edit_->setPlainText(QStringFromUtf8(utf8.View()));
        QTextCursor cursor(edit_->document());
        cursor.select(QTextCursor::Document);
        cursor.mergeBlockFormat(format);
    }
    MemoryBlock text() const override { return Block(edit_->toPlainText()); }
    // Counted from the plain text: "é" followed by U+1F600 gives 6 UTF-8 bytes, 3 UTF-16 units and
    // 2 characters.
    TextArea::TextSize textSize() const override {
        const QString t = edit_->toPlainText();
        return {static_cast<std::uint64_t>(t.toUtf8().size()), static_cast<std::uint64_t>(t.size()),
                static_cast<std::uint64_t>(t.toUcs4().size())};
    }
    // Converts the whole text to count its bytes, as text() and textHead() also do.
    std::uint64_t byteLength() const override { return static_cast<std::uint64_t>(edit_->toPlainText().toUtf8().size()); }
    void readText(const ByteSink& sink) const override { sink(text().Span()); }
    std::string textHead(std::size_t n) const override { return std::string(text().View().substr(0, n)); }
    MemoryBlock selectedText() const override {
        // QTextCursor separates the paragraphs of a selection with U+2029; they become '\n' to
        // match text().
        return Block(edit_->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
    }
    void replaceSelection(std::string_view utf8, bool asUserEdit) override {
        // Muted only when the change is not a user edit; Quiet restores the previous state on
        // return.
        Quiet quiet(edit_, !asUserEdit);
        edit_->textCursor().insertText(QStringFromUtf8(utf8));
        // A read-only value is read from its start, not scrolled to the end of the insertion.
        if (edit_->isReadOnly())
            edit_->moveCursor(QTextCursor::Start);
    }
    void selectAll() override { edit_->selectAll(); }
    void setWordWrap(bool wrap) override {
        edit_->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    }
    // A read-only text can still be selected, by keyboard as well as by mouse.
    void setReadOnly(bool readOnly) override {
        edit_->setReadOnly(readOnly);
        if (readOnly)
            edit_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    void cut() override { edit_->cut(); }
    void copy() override { edit_->copy(); }
    void paste() override { edit_->paste(); }
    void undo() override { edit_->undo(); }
    // Works on a copy of the cursor: with wholeText the document is selected only in the copy, so
    // the user's selection stays. Otherwise the paragraphs under the cursor or selection take the
    // alignment and the copy is set back.
    void setAlignment(Qt::Alignment alignment, bool wholeText) override {
        Quiet quiet(edit_);
        QTextCursor cursor = edit_->textCursor();
        if (wholeText)
            cursor.select(QTextCursor::Document);
        QTextBlockFormat format;
        format.setAlignment(alignment);
        cursor.mergeBlockFormat(format);
        if (!wholeText)
            edit_->setTextCursor(cursor);
    }
    // Applies to the paragraphs under the cursor. Points become pixels at the widget's vertical
    // DPI as a minimum height: 12 pt at 96 DPI gives 16 px. Zero or less returns to the normal
    // 100% proportional height.
    void setLineHeight(double points) override {
        Quiet quiet(edit_);
        QTextCursor cursor = edit_->textCursor();
        QTextBlockFormat format;
        if (points > 0)
            format.setLineHeight(points * edit_->logicalDpiY() / 72.0, QTextBlockFormat::MinimumHeight);
        else
            format.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
        cursor.mergeBlockFormat(format);
        edit_->setTextCursor(cursor);
    }

private:
    // Copies the UTF-8 bytes into a new MemoryBlock.
    static MemoryBlock Block(const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        return MemoryBlock::FromBytes(utf8.constData(), std::size_t(utf8.size()));
    }
    // Sets programmatic_ for its lifetime and restores the earlier value, so an inner Quiet leaves
    // the outer one's setting in place. With on false it changes nothing but still restores.
    struct Quiet {
        Quiet(RichTextWidget* edit, bool on = true) : edit_(edit), before_(edit->programmatic_) {
            if (on)
                edit_->programmatic_ = true;
        }
        ~Quiet() { edit_->programmatic_ = before_; }
        RichTextWidget* edit_;
        bool before_;
    };
    RichTextWidget* edit_;
};

// Text with no stated encoding, or already in UTF-8, passes through as its bytes; text in any
// other encoding is converted first.
MemoryBlock Utf8Block(const String& text) {
    const TextEncoding& encoding = text.Encoding();
    if (encoding.IsAbsent() || encoding == Encodings::UTF8())
        return text.ToMemoryBlock();
    return text.ConvertEncoding(Encodings::UTF8()).ToMemoryBlock();
}

// Matches only the file name after the last '/'. "*" and "*.*" accept every name, even one without
// a dot. Other patterns are shell wildcards matched case-insensitively against the whole name, so
// "*.txt" matches "Notes.TXT" but not "Notes.txt.bak". An empty list matches nothing.
bool MatchesPatterns(const QString& path, const QStringList& patterns) {
    const QString name = path.section(QLatin1Char('/'), -1);
    for (const QString& pattern : patterns) {
        if (pattern == QLatin1String("*") || pattern == QLatin1String("*.*"))
            return true;
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(name).hasMatch())
            return true;
    }
    return false;
}

} // namespace

// frame is the control's own widget, and its layout holds the current editor's widget. styled
// tells which editor is built; acceptFiles and filePatterns filter dropped files.
struct TextArea::Impl {
    QWidget* frame = nullptr;
    QVBoxLayout* layout = nullptr;
    std::unique_ptr<Editor> editor;
    bool styled = false;
    bool acceptFiles = false;
    QStringList filePatterns;
};

// The frame stores a pointer back to this area under platformTextArea; the destructor clears it.
// AllowStyledText(false) then builds the first editor, a plain one.
TextArea::TextArea() : TextControl(new QWidget), impl_(std::make_unique<Impl>()) {
    impl_->frame = Widget();
    impl_->frame->setProperty("platformTextArea", QVariant::fromValue(static_cast<void*>(this)));
    impl_->layout = new QVBoxLayout(impl_->frame);
    impl_->layout->setContentsMargins(0, 0, 0, 0);
    AllowStyledText(false);
}

TextArea::~TextArea() {
    if (QWidget* w = Widget())
        w->setProperty("platformTextArea", QVariant());
}

void TextArea::AllowStyledText(bool value) {
    allowStyledText_ = value;
    // Returns early only when an editor exists and is already of the wanted kind; allowStyledText_
    // is recorded either way.
    if (impl_->editor && value == impl_->styled)
        return;
    // Swap the editor, keeping the text and the settings made so far.
    MemoryBlock text = impl_->editor ? impl_->editor->text() : MemoryBlock::FromString("");
    EditorCallbacks cb;
    cb.edited = [this] {
        // The edit is made: its handler runs even when there is no memory left to name it.
        std::string named;
        // Building the name can throw when memory runs out; the exception is swallowed and a fixed
        // description used instead.
        try {
            named = "handling the TextChange event of " + Name();
        } catch (...) {
        }
        Guarded(named.empty() ? std::string_view("handling the TextChange event of a text area") : std::string_view(named),
                [&] { TextChange.Raise(*this); });
    };
    cb.contextMenu = [this](QPoint global, QPoint local) {
        // Starts with an empty menu for ConstructContextualMenu handlers to fill, given
        // widget-relative coordinates; a menu left empty is not shown.
        auto base = std::make_shared<MenuItem>();
        Guarded("building the context menu of " + Name(), [&] {
            ConstructContextualMenu.Raise(*this, *base, local.x(), local.y());
        });
        if (base->Count() == 0)
            return;
        // The menu opens at the global position; ContextualMenuAction is raised only when an item
        // is chosen.
        if (MenuItem* chosen = ExecContextMenu(*base, global, impl_->editor->widget()))
            Guarded("handling the context menu of " + Name(), [&] { ContextualMenuAction.Raise(*this, *chosen); });
    };
    cb.filesDropped = [this](QStringList paths) {
        // Drops are ignored until AcceptFileDrop has been called. Files matching none of its
        // patterns are left out, and all remaining paths go to a single DropObject event.
        if (!impl_->acceptFiles)
            return;
        std::vector<std::string> accepted;
        for (const QString& path : paths)
            if (MatchesPatterns(path, impl_->filePatterns))
                accepted.push_back(Utf8(path));
        if (accepted.empty())
            return;
        DragItem item(std::move(accepted));
        Guarded("handling a drop on " + Name(), [&] { DropObject.Raise(*this, item, 1); });
    };
    cb.mouseEntered = [this] {
        Guarded("handling the MouseEnter event of " + Name(), [&] { MouseEnter.Raise(*this); });
    };
    // The new editor is built before the old widget is deleted; deleting that widget also takes it
    // out of the layout and ends its connections.
    std::unique_ptr<Editor> editor;
    if (value)
        editor = std::make_unique<RichEditor>(cb);
    else
        editor = std::make_unique<PlainEditor>(cb);
    if (impl_->editor)
        delete impl_->editor->widget();
    impl_->editor = std::move(editor);
    impl_->styled = value;
    QWidget* w = impl_->editor->widget();
    impl_->layout->addWidget(w);
    // Focus given to the frame passes on to the editor.
    impl_->frame->setFocusProxy(w);
    w->setAccessibleName(ToQString(AccessibleName()));
    // The new editor starts with defaults, so the settings are re-applied from the stored fields;
    // the text carried over from the old editor goes in first.
    impl_->editor->setText(std::move(text));
    impl_->editor->setReadOnly(readOnly_);
    impl_->editor->setWordWrap(!hasHorizontalScrollbar_);
    HasVerticalScrollbar(hasVerticalScrollbar_);
    HasBorder(hasBorder_);
    BackgroundColor(backgroundColor_);
    // Re-sets the stored text colour through TextControl's own setter.
    TextControl::TextColor(TextControl::TextColor());
    ApplyFont();
}

const PropertyTable& TextArea::ClassProperties() {
    using P = Props<TextArea>;
    // Built once, chained to TextControl's table so its properties are found too; Find matches
    // names in any letter case.
    static const PropertyTable table(&TextControl::ClassProperties(), {
        P::String("Text", [](TextArea& c, const String& v) { c.Text(v); }),
        P::Boolean("ReadOnly", [](TextArea& c, bool v) { c.ReadOnly(v); }),
        P::Boolean("Multiline", [](TextArea& c, bool v) { c.Multiline(v); }),
        P::Boolean("HasHorizontalScrollbar", [](TextArea& c, bool v) { c.HasHorizontalScrollbar(v); }),
        P::Boolean("HasVerticalScrollbar", [](TextArea& c, bool v) { c.HasVerticalScrollbar(v); }),
        P::Boolean("HasBorder", [](TextArea& c, bool v) { c.HasBorder(v); }),
        P::Color("BackgroundColor", [](TextArea& c, Color v) { c.BackgroundColor(v); }),
        P::Double("LineHeight", [](TextArea& c, double v) { c.LineHeight(v); }),
        P::Double("LineSpacing", [](TextArea& c, double v) { c.LineSpacing(v); }),
        P::Boolean("AllowStyledText", [](TextArea& c, bool v) { c.AllowStyledText(v); }),
        P::String("Format", [](TextArea& c, const String& v) { c.Format(v); }),
        P::Boolean("HideSelection", [](TextArea& c, bool v) { c.HideSelection(v); }),
        P::Boolean("AllowTabs", [](TextArea& c, bool v) { c.AllowTabs(v); }),
        P::Boolean("AllowSpellChecking", [](TextArea& c, bool v) { c.AllowSpellChecking(v); }),
        P::Integer("MaximumCharactersAllowed", [](TextArea& c, std::int64_t v) { c.MaximumCharactersAllowed(v); }),
        P::String("ValidationMask", [](TextArea& c, const String& v) { c.ValidationMask(v); }),
        P::EnumInteger("UnicodeMode", [](TextArea& c, std::int64_t v) { c.UnicodeMode(v); }),
    });
    return table;
}

// The editor returns UTF-8 bytes, so the String is tagged UTF-8.
String TextArea::Text() const { return String(impl_->editor->text(), Encodings::UTF8()); }
void TextArea::Text(const String& text) { impl_->editor->setText(Utf8Block(text)); }
String TextArea::SelectedText() const { return String(impl_->editor->selectedText(), Encodings::UTF8()); }

void TextArea::SelectedText(const String& text) {
    const MemoryBlock utf8 = Utf8Block(text);
    // Not a user edit, so the styled editor raises no TextChange for it.
    impl_->editor->replaceSelection(utf8.View(), false);
}

void TextArea::SelectAll() { impl_->editor->selectAll(); }

TextArea::TextSize TextArea::TextLength() const { return impl_->editor->textSize(); }
std::uint64_t TextArea::TextByteLength() const { return impl_->editor->byteLength(); }
void TextArea::ReadText(const ByteSink& sink) const { impl_->editor->readText(sink); }
std::string TextArea::TextHead(std::size_t n) const { return impl_->editor->textHead(n); }

// Each setter stores its value before applying it, so AllowStyledText can re-apply it to a new
// editor.
void TextArea::ReadOnly(bool value) {
    readOnly_ = value;
    impl_->editor->setReadOnly(value);
}

// A horizontal scrollbar means lines are not wrapped; without one, they wrap.
void TextArea::HasHorizontalScrollbar(bool value) {
    hasHorizontalScrollbar_ = value;
    impl_->editor->setWordWrap(!value);
}

// Applied only when the editor's widget is a scroll area; the value is kept either way.
void TextArea::HasVerticalScrollbar(bool value) {
    hasVerticalScrollbar_ = value;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(impl_->editor->widget()))
        area->setVerticalScrollBarPolicy(value ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// Applied only when the editor's widget is a QFrame.
void TextArea::HasBorder(bool value) {
    hasBorder_ = value;
    if (auto* frame = qobject_cast<QFrame*>(impl_->editor->widget()))
        frame->setFrameShape(value ? QFrame::StyledPanel : QFrame::NoFrame);
}

// A default colour takes the application palette's Base colour, so the area shows the usual
// background.
void TextArea::BackgroundColor(Color color) {
    backgroundColor_ = color;
    QWidget* w = impl_->editor->widget();
    QPalette palette = w->palette();
    palette.setColor(QPalette::Base, IsDefaultBaseColor(color) ? QApplication::palette().color(QPalette::Base)
                                                               : ToQColor(color));
    w->setPalette(palette);
}

void TextArea::TextColor(Color color) {
    TextControl::TextColor(color);
    QWidget* w = impl_->editor->widget();
    QPalette palette = w->palette();
    palette.setColor(QPalette::Text, ReadableTextColor(color, QPalette::Text, QPalette::Base));
    w->setPalette(palette);
}

// Applies the alignment to every paragraph, while SelAlignment touches only the paragraphs under
// the cursor or selection.
void TextArea::TextAlignment(std::int64_t alignment) {
    TextControl::TextAlignment(alignment);
    impl_->editor->setAlignment(HorizontalAlignment(alignment), true);
}

void TextArea::SelAlignment(std::int64_t alignment) { impl_->editor->setAlignment(HorizontalAlignment(alignment), false); }

// Has an effect only with the styled editor; the plain one ignores it.
void TextArea::LineHeight(double value) {
    lineHeight_ = value;
    impl_->editor->setLineHeight(value);
}

void TextArea::LineSpacing(double value) { lineSpacing_ = value; }

// The check lets this run before the editor exists; the editor then takes the frame's font.
void TextArea::ApplyFont() {
    TextControl::ApplyFont();
    if (impl_ && impl_->editor)
        impl_->editor->widget()->setFont(Widget()->font());
}

// Patterns come from the extensions registered for the file type as a space-separated list, such
// as "*.txt *.text"; an unknown type gives "*", which accepts any file. Repeated calls add
// patterns, skipping ones already present.
void TextArea::AcceptFileDrop(const String& fileTypeName) {
    impl_->acceptFiles = true;
    const auto extensions = RegisteredExtensions(fileTypeName.View());
    const QString patterns = extensions ? QStringFromUtf8(*extensions) : QStringLiteral("*");
    for (const QString& pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (!impl_->filePatterns.contains(pattern))
            impl_->filePatterns << pattern;
}

void TextArea::AcceptRawDataDrop(const String&) {}

std::int64_t TextArea::RevokeDragDrop() {
    // Drops reach the area through Qt's own drag and drop; there is no native
    // registration of the window to remove, so the revocation succeeds at once.
    return 0;
}

// These forward to whichever editor is current.
void TextArea::Cut() { impl_->editor->cut(); }
void TextArea::Copy() { impl_->editor->copy(); }
void TextArea::Paste() { impl_->editor->paste(); }
void TextArea::Undo() { impl_->editor->undo(); }

} // namespace platform
