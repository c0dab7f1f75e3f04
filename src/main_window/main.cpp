// The program's entry: the platform's runtime, then start-up and the event loop.
#include "main_window/Startup.h"
#include "platform/ui/Application.h"

int main(int argc, char** argv) {
    if (!platform::Runtime::CanStart())
        return 1;
    // The arguments reach the platform's runtime and no further: the program reads none.
    platform::Runtime runtime(argc, argv);
    return tarnex::ApplicationMain(runtime);
}
