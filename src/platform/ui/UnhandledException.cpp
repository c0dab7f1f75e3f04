/*
 * Turns an exception that escaped the program's code into a report: a text naming its class,
 * message and activity, a debug-log line and a modal stop-icon dialog. UnhandledExceptionText
 * rethrows the captured exception to learn its type, and ReportUnhandledException logs that text
 * before opening the dialog. A file-level flag lets only one dialog show at a time; a report
 * raised while one is open is only logged.
 */
#include "platform/ui/UnhandledException.h"

#include <new>
#include <typeinfo>

#include "platform/data/DebugLog.h"
#include "platform/data/Os.h"
#include "platform/ui/Dialogs.h"

namespace platform {

namespace {
bool reporting = false;

// Rethrowing is the only way to test the type held by an exception_ptr; a null pointer yields
// false.
bool OutOfMemory(std::exception_ptr error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (...) {
    }
    return false;
}
} // namespace

std::string UnhandledExceptionText(std::string_view what, std::exception_ptr error) {
    // With a null error, kind stays "unknown exception" and no message is added.
    std::string kind = "unknown exception";
    std::string message;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        kind = os::DemangledName(typeid(e).name());
        message = e.what();
    } catch (...) {
        if (std::string type = os::CurrentExceptionTypeName(); !type.empty())
            kind = type;
    }
    // A runtime_error "x" during "handling the Action event of btnOk" gives "An exception of class
    // <demangled name> was not handled while handling the Action event of btnOk. x".
    std::string text = "An exception of class " + kind + " was not handled while " + std::string(what) + ".";
    if (!message.empty())
        text += " " + message;
    return text;
}

void ReportUnhandledException(std::string_view what, std::exception_ptr error) noexcept {
    try {
        const std::string text = UnhandledExceptionText(what, error);
        DebugLog(std::string_view("Unhandled exception: " + text));
        if (reporting)
            return; // a report that fails inside a report is only logged
        reporting = true;
        MessageDialog dialog;
        dialog.Icon = MessageDialog::kStopIcon;
        dialog.Title = String::FromUtf8("Unhandled Exception");
        // Running out of memory is no fault of the program's: say so plainly.
        dialog.Message = String::FromUtf8(OutOfMemory(error) ? "There is not enough memory to complete the last action."
                                                             : "Something went wrong, and the last action could not be completed.");
        dialog.Explanation = String::FromUtf8(text + "\n\nThe program goes on.");
        dialog.ShowModal();
        reporting = false;
    } catch (...) {
        // Clearing the flag here keeps a dialog that threw from silencing every later report;
        // noexcept lets nothing escape.
        reporting = false;
    }
}

} // namespace platform
