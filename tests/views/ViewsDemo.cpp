// Shows the views, the toolbar and the dialogs as the program arranges them,
// for a look on a real display (light or dark palette):
//   views_demo [text|wrap|menu|encoding|binary|hash|about] [dark]
// The window closes by itself after a few seconds.
#include <QApplication>
#include <QPalette>
#include <QTimer>

#include <cstring>
#include <string>

#include "commands/FileTypes.h"
#include "commands/MenuBar1.h"
#include "commands/Toolbar1.h"
#include "dialogs/WindowAbout.h"
#include "dialogs/WindowShowHash.h"
#include "layout/Streams.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TextArea.h"
#include "views/ContainerBinaryData.h"
#include "views/ContainerFooter.h"
#include "views/ContainerTextArea.h"
#include "views/GuiDriver.h"

using namespace tarnex;
using platform::String;
namespace S = layout::streams::WindowMain;


// Builds the main window's views and shows them for a fixed time. The first argument picks the
// view or dialog to show; the second, when it is "dark", selects the dark palette.
int main(int argc, char** argv) {
    platform::Runtime runtime(argc, argv);
    // With no argument the mode is "text"; an unknown mode shows the text view with no further
    // action.
    const std::string mode = argc > 1 ? argv[1] : "text";
    const bool dark = argc > 2 && std::strcmp(argv[2], "dark") == 0;
    // Set for the whole run rather than through ScopedDarkPalette, so the light palette is never
    // restored before exit.
    if (dark)
        QApplication::setPalette(test::ScopedDarkPalette::Dark());

    // File types are registered before the application object and any window are made, in the same
    // order as EnsureApplication.
    FileTypeGroup::RegisterFileTypes();
    platform::Application app;
    app._x_SetVersionData(1, 2, 0, 87, 3, String::FromUtf8(layout::streams::kMakerNotice), String(),
                          String::FromUtf8("A simple Base64 en-/decode utility."));

    // The views placed as the main window places them.
    auto window = test::HostWindow::Built(632, 400, [&](test::HostWindow& w) {
        // The same four controls as the main window, with the text view's stream given inline; the
        // window is built, and the menu bar is installed before the window is shown.
        w.CreateControl<Toolbar1>("Toolbar11", S::Toolbar11.view());
        w.CreateControl<ContainerTextArea>(
            "ContainerTextArea1",
            S::InstanceStream(0xFFFFFF, false, true, 632, 376, "", 0, 2, true, 0, false, layout::Str("AllText", ""))
                .view());
        w.CreateControl<ContainerBinaryData>("ContainerBinaryData1", S::ContainerBinaryData1.view());
        w.CreateControl<ContainerFooter>("ContainerFooter1", S::ContainerFooter1.view());
    });
    window->MenuBar(MenuBar1::Instance());
    window->Show();

    auto& text = window->ControlAs<ContainerTextArea>("ContainerTextArea1");
    auto& binary = window->ControlAs<ContainerBinaryData>("ContainerBinaryData1");
    auto& footer = window->ControlAs<ContainerFooter>("ContainerFooter1");
    auto& toolbar = window->ControlAs<Toolbar1>("Toolbar11");
    // The toolbar's save, encode, decode and hash items are enabled so that they are drawn
    // enabled.
    for (auto* item : {&toolbar.tbSaveFile, &toolbar.tbEncode, &toolbar.tbDecode, &toolbar.tbHash})
        (*item)->Enabled(true);

    const bool showBinary = mode == "binary";
    // Exactly one of the two views is visible: the binary view in binary mode, the text view
    // otherwise.
    for (platform::RectControl* view : {static_cast<platform::RectControl*>(&text),
                                        static_cast<platform::RectControl*>(&binary)}) {
        const bool visible = (view == &binary) == showBinary;
        view->Visible(visible);
        view->Left(0);
        view->Top(2);
        view->Width(window->Width());
        // Each view starts at y = 2 and stops one pixel above the footer; with the footer's 23
        // pixels, 400 - 23 - 1 = 376, the height the text view's stream gives.
        view->Height(window->Height() - footer.Height() - 1);
    }
    text.AllText(String::FromBytes("Tarnex keeps text exactly.\r\nCR LF line ends stay CR LF.\r\n\r\n"
                                   "A long line that does not wrap unless the Wrap toggle is pressed, "
                                   "so it scrolls sideways instead of breaking at the border.\r\n"));
    binary.AssumedFileType(String::FromUtf8("PNG Image"));
    footer.StatusText(String::FromUtf8(showBinary ? "File '/tmp/picture.png' loaded."
                                                  : "Welcome. Enter text or click 'Open...' to encode to or "
                                                    "decode shown data."));
    // 1048576 bytes reads as 1024 Kb with the locale's group separator in binary mode; 142 reads
    // as "142 bytes".
    footer.BufferBytes(showBinary ? 1048576 : 142);
    footer.EncodingText(String::FromUtf8("UTF8"));

    // Quits the application's event loop after 6000 ms whatever the mode; every mode's own timer
    // is shorter.
    QTimer::singleShot(6000, [] { QApplication::exit(0); });
    if (mode == "hash") {
        // After 100 ms the hash dialog opens modally over the window, showing a fixed hexadecimal
        // text.
        QTimer::singleShot(100, [&] {
            platform::ImplicitInstance<WindowShowHash>()->ShowModalWithin(
                *window, String::FromUtf8("cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b"
                                          "0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"));
        });
    } else if (mode == "wrap") {
        text.DisplayTextarea(true);
    } else if (mode == "menu" || mode == "encoding") {
        // A right-click as the user makes it; the menu stays open for the look.
        QTimer::singleShot(300, [&] {
            if (mode == "menu")
                test::RightClick(test::ViewportOf(test::ControlOf<platform::TextArea>(text, "TextArea1h")),
                                 QPoint(120, 60));
            else
                test::RightClick(footer.lbEncoding().Widget(), QPoint(20, 10));
        });
    } else if (mode == "about") {
        QTimer::singleShot(100, [&] {
            auto about = platform::ImplicitInstance<WindowAbout>();
            // Centred horizontally over the window and placed 40 pixels below its top.
            about->Left(window->Left() + (window->Width() - about->Width()) / 2);
            about->Top(window->Top() + 40);
            about->ShowModalWithin(*window);
        });
    }
    // The timer lambdas capture main's locals by reference; those locals stay alive for as long as
    // exec runs, and every timer fires within it.
    return QApplication::exec();
}
