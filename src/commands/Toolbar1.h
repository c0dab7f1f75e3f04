// The main window's toolbar: its eighteen tool items, made and appended in a
// fixed order by the constructor. Each item is also kept in a member of its
// own name, the same object as on the toolbar.
#pragma once

#include <memory>

#include "platform/ui/Toolbar.h"

namespace tarnex {

class Toolbar1 : public platform::Toolbar {
public:
    Toolbar1();
    ~Toolbar1() override;

    std::shared_ptr<platform::ToolButton> tbQuit;
    std::shared_ptr<platform::ToolButton> ToolItem1;
    std::shared_ptr<platform::ToolButton> ToolItem4;
    std::shared_ptr<platform::ToolButton> tbOpenFile;
    std::shared_ptr<platform::ToolButton> tbSaveFile;
    std::shared_ptr<platform::ToolButton> ToolItem8;
    std::shared_ptr<platform::ToolButton> ToolItem5;
    std::shared_ptr<platform::ToolButton> tbEncode;
    std::shared_ptr<platform::ToolButton> tbDecode;
    std::shared_ptr<platform::ToolButton> tbHash;
    std::shared_ptr<platform::ToolButton> ToolItem7;
    std::shared_ptr<platform::ToolButton> ToolItem3;
    std::shared_ptr<platform::ToolButton> tbUndo;
    std::shared_ptr<platform::ToolButton> tbClear;
    std::shared_ptr<platform::ToolButton> tbWrapText;
    std::shared_ptr<platform::ToolButton> ToolItem6;
    std::shared_ptr<platform::ToolButton> ToolItem2;
    std::shared_ptr<platform::ToolButton> tbAbout;
};

} // namespace tarnex
