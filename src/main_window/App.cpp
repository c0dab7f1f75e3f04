/*
 * Lets the program quit when its last window closes; CurrentApp casts, giving null when the
 * current application is no App.
 */
#include "main_window/App.h"

namespace tarnex {

App::App() = default;

void App::Event_Open() { AllowAutoQuit(true); }

App* CurrentApp() { return dynamic_cast<App*>(platform::Application::Current()); }

} // namespace tarnex
