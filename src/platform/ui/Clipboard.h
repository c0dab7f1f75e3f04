// The clipboard's plain text.
#pragma once

#include "platform/data/String.h"

namespace platform {

class Clipboard {
public:
    Clipboard() = default;
    // The clipboard's text as UTF-8; empty when it holds none.
    String Text() const;
    bool TextAvailable() const;
    void SetText(const String& text);
    // Nothing to release on this platform; kept for the callers' sequence.
    void Close() {}
};

} // namespace platform
