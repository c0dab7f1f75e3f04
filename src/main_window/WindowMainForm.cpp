// WindowMain: its form, its opening, the dispatch of toolbar, menu and view
// events, and the small view commands (Clear, Wrap, About, Quit).
#include "main_window/WindowMain.h"

#include <cmath>
#include <optional>

#include "commands/MenuBar1.h"
#include "commands/Toolbar1.h"
#include "dialogs/WindowAbout.h"
#include "layout/Streams.h"
#include "platform/data/String.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Toolbar.h"
#include "views/ContainerBinaryData.h"
#include "views/ContainerFooter.h"
#include "views/ContainerTextArea.h"
#include "workbench/TextDetection.h"
#include "workbench/Transforms.h"

namespace tarnex {

using platform::String;
namespace S = layout::streams::WindowMain;

namespace {

bool SameName(std::string_view a, std::string_view b) { return platform::EqualsIgnoreCase(a, b); }

constexpr char kWelcome[] = "Welcome. Enter text or click 'Open...' to encode to or decode shown data.";

// What a tool item's command does to the data, for a report that memory ran out.
std::string_view StepOf(const platform::ToolItem& item) {
    const std::string_view name = item.Name();
    if (SameName(name, "tbOpenFile")) return "load";
    if (SameName(name, "tbSaveFile")) return "save";
    if (SameName(name, "tbEncode")) return "encode";
    if (SameName(name, "tbDecode")) return "decode";
    if (SameName(name, "tbHash")) return "hash";
    return "handle";
}

// The encoding that an entry of the footer's menu names; none for another name.
std::optional<platform::TextEncoding> EncodingOfMenuName(const String& name, const platform::TextEncoding& current) {
    const String upper = name.Uppercase();
    if (upper.EqualsIgnoreCase(String::FromUtf8("UTF8")))
        return platform::Encodings::UTF8();
    if (upper.EqualsIgnoreCase(String::FromUtf8("UTF16")))
        // A UTF-16 text keeps its byte order.
        return current.IsUtf16() ? platform::TextEncoding(platform::TextEncoding::Kind::UTF16, current.Order())
                                 : platform::Encodings::UTF16();
    if (upper.EqualsIgnoreCase(String::FromUtf8("ASCII")))
        return platform::Encodings::ASCII();
    if (upper.EqualsIgnoreCase(String::FromUtf8("ANSI")))
        return platform::Encodings::ANSI();
    return std::nullopt;
}

} // namespace

WindowMain::WindowMain() = default;
WindowMain::~WindowMain() = default;

void WindowMain::_Layout() {
    MenuBar(MenuBar1::Instance());
    ApplyOwnStream("WindowMain", S::Own.view());
}

void WindowMain::_CreateControls0() {
    auto& rectangle = CreateControl<platform::Rectangle>("Rectangle1", S::Rectangle1.view());
    rectangle.Open.Attach([this](platform::Rectangle& sender) { Rectangle1_Open(sender); });

    auto& textView = CreateControl<ContainerTextArea>("ContainerTextArea1", S::ContainerTextArea1.view());
    textView.TextChanged.Attach([this](ContainerTextArea& sender) {
        // The text has changed already: the buffer no longer stands for it, even
        // when the footer and the tool items cannot follow for lack of memory.
        if (ShowsText() && !mSwitchingWrap)
            mBufferStale = true;
        WithEnoughMemory("change the text of", [&] { ContainerTextArea1_TextChanged(sender); });
    });
    textView.FileDropped.Attach([this](ContainerTextArea&, const platform::FolderItem& f) {
        WithEnoughMemory("load", [&] { ContainerTextArea1_FileDropped(f); });
    });

    auto& toolbar = CreateControl<Toolbar1>("Toolbar11", S::Toolbar11.view());
    toolbar.Action.Attach([this](platform::Toolbar&, platform::ToolItem& item) {
        WithEnoughMemory(StepOf(item), [&] { Toolbar11_Action(item); });
    });
    toolbar.DropDownMenuAction.Attach([this](platform::Toolbar&, platform::ToolItem& item,
                                             platform::MenuItem& chosen) {
        WithEnoughMemory(StepOf(item), [&] { Toolbar11_DropDownMenuAction(&item, &chosen); });
    });

    auto& binaryView = CreateControl<ContainerBinaryData>("ContainerBinaryData1", S::ContainerBinaryData1.view());
    // One body serves the drops of both views.
    binaryView.FileDropped.Attach([this](ContainerBinaryData&, const platform::FolderItem& f) {
        WithEnoughMemory("load", [&] { ContainerTextArea1_FileDropped(f); });
    });

    auto& footer = CreateControl<ContainerFooter>("ContainerFooter1", S::ContainerFooter1.view());
    footer.TextEncodingChanged.Attach([this](ContainerFooter&, const String& name) {
        WithEnoughMemory("convert", [&] { ContainerFooter1_TextEncodingChanged(name); });
    });
}

platform::Rectangle& WindowMain::Rectangle1() const { return ControlAs<platform::Rectangle>("Rectangle1"); }
ContainerTextArea& WindowMain::ContainerTextArea1() const {
    return ControlAs<ContainerTextArea>("ContainerTextArea1");
}
Toolbar1& WindowMain::Toolbar11() const { return ControlAs<Toolbar1>("Toolbar11"); }
ContainerBinaryData& WindowMain::ContainerBinaryData1() const {
    return ControlAs<ContainerBinaryData>("ContainerBinaryData1");
}
ContainerFooter& WindowMain::ContainerFooter1() const { return ControlAs<ContainerFooter>("ContainerFooter1"); }

std::shared_ptr<platform::MenuItem> WindowMain::mnuFileOpen() const {
    auto item = MenuBar()->_Lookup("mnuFileOpen");
    if (!item)
        throw platform::NilObjectException("menu item mnuFileOpen");
    return item;
}

void WindowMain::Rectangle1_Open(platform::Rectangle& sender) {
    if (platform::IsDarkMode())
        sender.FillColor(platform::Color::RGB(0x33, 0x33, 0x33));
}

void WindowMain::AddMenuHandlers() {
    _AddMenuHandler("FileQuit", [this] { return _FileQuit_Action(); });
    _AddMenuHandler("EditClear", [this] {
        WithEnoughMemory("handle", [&] { _EditClear_Action(); });
        return true;
    });
    _AddMenuHandler("mnuFileOpen", [this] {
        WithEnoughMemory("load", [&] { _mnuFileOpen_Action(); });
        return true;
    });
    _AddMenuHandler("mnuSaveAs", [this] {
        WithEnoughMemory("save", [&] { _mnuSaveAs_Action(); });
        return true;
    });
}

bool WindowMain::_FileQuit_Action() {
    ToolBar_CloseApp();
    return true;
}
bool WindowMain::_EditClear_Action() {
    ToolBar_Clear();
    return true;
}
bool WindowMain::_mnuFileOpen_Action() {
    ToolBar_OpenFile();
    return true;
}
bool WindowMain::_mnuSaveAs_Action() {
    ToolBar_SaveFile();
    return true;
}

void WindowMain::Event_EnableMenuItems() { mnuFileOpen()->Enable(); }

void WindowMain::Event_Open() {
    Encoding = platform::Encodings::UTF8();
    // The footer names the encoding from the start: typed text is saved in it.
    ContainerFooter1().EncodingText(String::FromUtf8("UTF8"));

    // Both data views share the area above the footer; only one shows at a time.
    const std::int64_t viewHeight = Height() - ContainerFooter1().Height() - 1;
    auto place = [&](platform::RectControl& view, bool visible) {
        view.Visible(visible);
        view.Left(0);
        view.Top(2);
        view.Width(Width());
        view.Height(viewHeight);
    };
    place(ContainerBinaryData1(), false);
    place(ContainerTextArea1(), true);

    // The drop-down menus carry the operation tags of the transforms table.
    auto buildMenu = [](TransformKind kind) {
        auto root = std::make_shared<platform::MenuItem>();
        for (const Transform& t : Transforms())
            if (t.kind == kind)
                root->Append(std::make_shared<platform::MenuItem>(t.caption, t.tag));
        return root;
    };
    Toolbar1& toolbar = Toolbar11();
    toolbar.tbHash->DropDownMenu(buildMenu(TransformKind::Hash));
    toolbar.tbEncode->DropDownMenu(buildMenu(TransformKind::Encode));
    toolbar.tbDecode->DropDownMenu(buildMenu(TransformKind::Decode));

    ShowStatus(kWelcome);
}

void WindowMain::ContainerTextArea1_TextChanged(ContainerTextArea&) {
    // While the binary-data view shows in place of the text view, the buffer holds
    // data that the hidden text does not stand for; a wrap switch keeps the text.
    // Otherwise the text was edited: its bytes are made when a command needs them,
    // and the footer counts them from the text model's counts alone.
    if (ShowsText() && !mSwitchingWrap) {
        mBufferStale = true;
        ShowBufferBytes();
    }
    HandleToolbarButtons();
}

void WindowMain::ContainerTextArea1_FileDropped(const platform::FolderItem& f) {
    if (f.IsNull() || !f.Exists() || f.IsFolder())
        return;
    LoadFile(f);
}

void WindowMain::Toolbar11_Action(platform::ToolItem& item) {
    const std::string_view name = item.Name();
    if (SameName(name, "tbQuit"))
        ToolBar_CloseApp();
    else if (SameName(name, "tbOpenFile"))
        ToolBar_OpenFile();
    else if (SameName(name, "tbSaveFile"))
        ToolBar_SaveFile();
    else if (SameName(name, "tbEncode"))
        ToolBar_EncodeData(String::FromUtf8(DefaultTransform(TransformKind::Encode).tag));
    else if (SameName(name, "tbDecode"))
        ToolBar_DecodeData(String::FromUtf8(DefaultTransform(TransformKind::Decode).tag));
    else if (SameName(name, "tbHash"))
        ToolBar_HashData(String::FromUtf8(DefaultTransform(TransformKind::Hash).tag));
    else if (SameName(name, "tbAbout"))
        ToolBar_About();
    else if (SameName(name, "tbClear"))
        ToolBar_Clear();
    else if (SameName(name, "tbWrapText")) {
        if (auto* button = dynamic_cast<platform::ToolButton*>(&item))
            ToolBar_WrapText(button->Pushed());
    } else if (SameName(name, "tbUndo"))
        ToolBar_Undo();
}

void WindowMain::Toolbar11_DropDownMenuAction(platform::ToolItem* item, platform::MenuItem* chosen) {
    if (!item || !chosen)
        return;
    const std::string_view name = item->Name();
    if (SameName(name, "tbEncode"))
        ToolBar_EncodeData(chosen->Tag());
    else if (SameName(name, "tbDecode"))
        ToolBar_DecodeData(chosen->Tag());
    else if (SameName(name, "tbHash"))
        ToolBar_HashData(chosen->Tag());
}

void WindowMain::ContainerFooter1_TextEncodingChanged(const String& name) {
    const std::optional<platform::TextEncoding> chosen = EncodingOfMenuName(name, Encoding);
    if (!chosen)
        return;
    const platform::TextEncoding& enc = *chosen;
    const String shown = EncodingName(enc);
    ContainerFooter1().EncodingText(shown);
    // Binary data shown in place of the text is not converted; a later text is read in the choice.
    if (!ShowsText() || enc.IsIdentical(Encoding)) {
        Encoding = enc;
        return;
    }

    const ShownText text = ShownTextOfView();
    const TextBytesRule to{enc, mTextMark};
    const std::uint64_t lost = MarkOf(enc).empty() ? WriteTextBytes(text, to, [](std::span<const std::uint8_t>) {}) : 0;
    if (lost == 0) {
        // Every character is kept: the shown text stays, only its bytes change.
        Encoding = enc;
        mBufferStale = true;
        ContainerFooter1().BufferBytes(static_cast<std::int64_t>(TextBytesSize(text, to)));
        HandleToolbarButtons();
        return;
    }
    // Characters become "?": first a snapshot of the text as it was, for Undo.
    UndoStore();
    Encoding = enc;
    const platform::MemoryBlock bytes = TextBytes(text, to);
    ContainerTextArea1().AllText(String(bytes, enc));
    RawData(bytes);
    HandleToolbarButtons();
    ShowStatus(String::FromUtf8("Converted to " + shown.ToUtf8() + ": " + std::to_string(lost) +
                                (lost == 1 ? " character" : " characters") + " became \"?\"."));
}

void WindowMain::ToolBar_Clear() {
    UndoStore();
    RawData(platform::MemoryBlock());
    ShowBufferText(String());
    ContainerTextArea1().Visible(true);
    ContainerBinaryData1().Visible(false);
    ShowStatus("All buffers cleared.");
}

void WindowMain::ToolBar_WrapText(bool wrap) {
    mSwitchingWrap = true;
    try {
        ContainerTextArea1().DisplayTextarea(wrap);
    } catch (...) {
        mSwitchingWrap = false;
        throw;
    }
    mSwitchingWrap = false;
}

void WindowMain::ToolBar_About() {
    auto about = platform::ImplicitInstance<WindowAbout>();
    // Centred over the main window; the half is taken in double and the sum truncated toward zero.
    const std::int64_t widthDifference = Width() - about->Width();
    about->Left(static_cast<std::int64_t>(std::trunc(static_cast<double>(Left()) + widthDifference * 0.5)));
    about->Top(Top() + 40);
    about->ShowModalWithin(*this);
}

void WindowMain::ToolBar_CloseApp() { Close(); }

} // namespace tarnex
