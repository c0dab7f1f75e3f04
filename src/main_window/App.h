// The application object: its version data, its menu bar and auto-quit.
#pragma once

#include "platform/ui/Application.h"

namespace tarnex {

class App : public platform::Application {
public:
    App();

    // The framework's Open event: the program ends when its last window closes.
    void Event_Open() override;
};

// The current application object as an App; none before start-up made it.
App* CurrentApp();

} // namespace tarnex
