#include "platform/ui/textedit/DisplayText.h"

namespace platform::textedit {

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
        const std::uint8_t c = p[i];
        char32_t cp = 0xFFFD;
        std::size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF && i + 1 < n && IsContinuation(p[i + 1])) {
            cp = (char32_t(c & 0x1F) << 6) | (p[i + 1] & 0x3F);
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF && i + 2 < n && IsContinuation(p[i + 1]) && IsContinuation(p[i + 2])) {
            const char32_t v = (char32_t(c & 0x0F) << 12) | (char32_t(p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F);
            if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) {
                cp = v;
                len = 3;
            }
        } else if (c >= 0xF0 && c <= 0xF4 && i + 3 < n && IsContinuation(p[i + 1]) && IsContinuation(p[i + 2]) &&
                   IsContinuation(p[i + 3])) {
            const char32_t v = (char32_t(c & 0x07) << 18) | (char32_t(p[i + 1] & 0x3F) << 12) |
                               (char32_t(p[i + 2] & 0x3F) << 6) | (p[i + 3] & 0x3F);
            if (v >= 0x10000 && v <= 0x10FFFF) {
                cp = v;
                len = 4;
            }
        }
        if ((cp < 0x20 && cp != '\t') || cp == 0x7F || cp == 0x2028 || cp == 0x2029) { // the last two would break the row
            controls.push_back(ControlMark{static_cast<int>(out.size()), cp});
            cp = 0x00A0;
        }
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
