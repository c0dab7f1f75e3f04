// The program's one menu bar: File (Open, Save As, Quit) and Edit (Undo,
// Cut, Copy, Paste, Delete, Select All). The application and the main window
// share the object that Instance gives.
#pragma once

#include <memory>

#include "platform/ui/Menu.h"

namespace tarnex {

class MenuBar1 : public platform::MenuBar {
public:
    MenuBar1();
    ~MenuBar1() override;

    // The one menu bar, made on first access and kept for the rest of the run.
    static std::shared_ptr<MenuBar1> Instance();

    // Build the File menu and the Edit menu.
    void Untitled0();
    void Untitled1();
};

} // namespace tarnex
