#include "platform/ui/UnhandledException.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/data/DebugLog.h"
#include "platform/ui/Dialogs.h"

namespace platform {

namespace {
std::string Demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(name);
}

bool reporting = false;
} // namespace

std::string UnhandledExceptionText(std::string_view what, std::exception_ptr error) {
    std::string kind = "unknown exception";
    std::string message;
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        kind = Demangled(typeid(e).name());
        message = e.what();
    } catch (...) {
        if (const std::type_info* type = abi::__cxa_current_exception_type())
            kind = Demangled(type->name());
    }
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
        dialog.Icon = 2;
        dialog.Title = String::FromUtf8("Unhandled Exception");
        dialog.Message = String::FromUtf8("Something went wrong, and the last action could not be completed.");
        dialog.Explanation = String::FromUtf8(text + "\n\nThe program goes on.");
        dialog.ShowModal();
        reporting = false;
    } catch (...) {
        reporting = false;
    }
}

} // namespace platform
