/*
 * Sends debug lines to Qt's logging under one category and lets tests collect them. Each live
 * DebugLogCapture installs a message handler that chains to the handler before it. Captures
 * therefore nest, innermost first, and must end in reverse order.
 */
#include "platform/data/DebugLog.h"

#include <cstdio>
#include <cstring>

namespace platform {

Q_LOGGING_CATEGORY(lcTarnex, "tarnex")

namespace {
DebugLogCapture* gCapture = nullptr;  // innermost live capture
}

void DebugLog(const QString& text) { qCDebug(lcTarnex).noquote() << text; }

void DebugLog(std::string_view utf8) {
    DebugLog(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

DebugLogCapture::DebugLogCapture() : outer_(gCapture) {
    gCapture = this;
    // Logging rules of the environment may switch debug lines off; a capture wants them.
    const_cast<QLoggingCategory&>(lcTarnex()).setEnabled(QtDebugMsg, true);
    // Keeps the previous handler so the destructor restores it and other categories still reach
    // it.
    previous_ = qInstallMessageHandler(&DebugLogCapture::Handler);
}

DebugLogCapture::~DebugLogCapture() {
    qInstallMessageHandler(previous_);
    gCapture = outer_;
}

void DebugLogCapture::Handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The category is matched by its name string; lines of any other category pass on unchanged.
    if (gCapture && context.category && std::strcmp(context.category, lcTarnex().categoryName()) == 0) {
        gCapture->lines_.append(message);
        return;
    }
    if (gCapture && gCapture->previous_) gCapture->previous_(type, context, message);
    else std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace platform
