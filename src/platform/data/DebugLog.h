// The debug log: plain lines to Qt's logging under the category "tarnex".
#pragma once

#include <string_view>

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

namespace platform {

Q_DECLARE_LOGGING_CATEGORY(lcTarnex)

void DebugLog(const QString& text);
void DebugLog(std::string_view utf8);

// Collects the lines written to the debug log while it lives (for tests);
// other categories still reach the handler that was installed before.
class DebugLogCapture {
public:
    DebugLogCapture();
    ~DebugLogCapture();
    DebugLogCapture(const DebugLogCapture&) = delete;
    DebugLogCapture& operator=(const DebugLogCapture&) = delete;

    const QStringList& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }

private:
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QStringList lines_;
    QtMessageHandler previous_ = nullptr;
    DebugLogCapture* outer_ = nullptr;
};

} // namespace platform
