// The text as it is shown: UTF-8 bytes decoded to UTF-16 with a byte offset
// for every unit, control characters and NUL marked so the view can draw their
// names (fonts rarely have the Unicode control pictures). No widgets here.
#pragma once

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::textedit {

// A control character, laid out as a no-break space widened to hold its name.
struct ControlMark {
    int unit;
    char32_t code;
};

// The short name shown for a control character (NUL, LF, DEL, LS, ...).
const char* ControlName(char32_t c);

// UTF-8 to the QString that is shown, recording for every UTF-16 unit the
// offset of its byte (and one more entry: the length). Control characters and
// NUL become no-break spaces listed in `controls`; each byte of a broken
// sequence shows as U+FFFD.
void DecodeForDisplay(std::string_view s, QString& out, std::vector<std::uint32_t>& byteOf, std::vector<ControlMark>& controls);

} // namespace platform::textedit
