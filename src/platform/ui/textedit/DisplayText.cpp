/*
 * Turns UTF-8 bytes into the UTF-16 text a row shows. It keeps a byte offset for each unit and a
 * list of the control characters that the view draws by name, and ControlName supplies those
 * names.
 */
#include "platform/ui/textedit/DisplayText.h"

#include "platform/data/Utf8.h"

namespace platform::textedit {

// Codes below 32 index the table directly. Anything else not matched gets PS, and among the codes
// DecodeForDisplay marks, that is only U+2029.
const char* ControlName(char32_t c) {
    static const char* const kNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT", "LF",
                                           "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                           "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    if (c < 32) return kNames[c];
    if (c == 0x7F) return "DEL";
    if (c == 0x2028) return "LS";
    return "PS";
}

void DecodeForDisplay(std::string_view s, QString& out, std::vector<std::uint32_t>& byteOf, std::vector<ControlMark>& controls) {
    controls.clear();
    out.clear();
    out.reserve(static_cast<qsizetype>(s.size()));
    byteOf.clear();
    byteOf.reserve(s.size() + 1);
    const auto* p = reinterpret_cast<const std::uint8_t*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        char32_t cp;
        const int used = DecodeUtf8Char(p + i, n - i, cp);
        const std::size_t len = used > 0 ? static_cast<std::size_t>(used) : 1; // cut off at the end: one byte
        if ((cp < 0x20 && cp != '\t') || cp == 0x7F || cp == 0x2028 || cp == 0x2029) { // the last two would break the row
            // The mark's unit is the index the no-break space is about to get. For example,
            // "a\x01" gives out "a" plus U+00A0, byteOf {0, 1, 2} and one mark at unit 1.
            controls.push_back(ControlMark{static_cast<int>(out.size()), cp});
            cp = 0x00A0;
        }
        // A character above U+FFFF takes a surrogate pair, and both of its units point at the
        // character's first byte.
        if (cp >= 0x10000) {
            out.append(QChar(QChar::highSurrogate(cp)));
            out.append(QChar(QChar::lowSurrogate(cp)));
            byteOf.push_back(static_cast<std::uint32_t>(i));
            byteOf.push_back(static_cast<std::uint32_t>(i));
        } else {
            out.append(QChar(static_cast<char16_t>(cp)));
            byteOf.push_back(static_cast<std::uint32_t>(i));
        }
        i += len;
    }
    byteOf.push_back(static_cast<std::uint32_t>(n));
}

} // namespace platform::textedit
