// The report of an exception that escaped the program's code: a message box
// naming what failed, a line in the debug log, and the event loop goes on.
// Every place where Qt calls into the program goes through Guarded, so no
// exception crosses into Qt's event dispatch.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// Shows and logs the report for `error`, raised while doing `what`
// ("handling the Action event of btnOk", ...).
void ReportUnhandledException(std::string_view what, std::exception_ptr error) noexcept;

// The text of the report, as the message box and the log show it.
std::string UnhandledExceptionText(std::string_view what, std::exception_ptr error);

template <class F>
void Guarded(std::string_view what, F&& body) noexcept {
    try {
        std::forward<F>(body)();
    } catch (...) {
        ReportUnhandledException(what, std::current_exception());
    }
}

} // namespace platform
