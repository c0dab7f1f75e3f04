// Byte-order marks: which one bytes start with, and the bytes of each. The
// one place that knows them; encodings, detection and writers ask here.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace platform {

enum class ByteOrderMark { None, Utf8, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

inline constexpr std::string_view MarkBytes(ByteOrderMark mark) {
    using namespace std::string_view_literals;
    switch (mark) {
    case ByteOrderMark::Utf8: return "\xEF\xBB\xBF"sv;
    case ByteOrderMark::Utf16Le: return "\xFF\xFE"sv;
    case ByteOrderMark::Utf16Be: return "\xFE\xFF"sv;
    case ByteOrderMark::Utf32Le: return "\xFF\xFE\0\0"sv;
    case ByteOrderMark::Utf32Be: return "\0\0\xFE\xFF"sv;
    case ByteOrderMark::None: break;
    }
    return {};
}

// The mark the bytes start with. FF FE 00 00 is UTF-32's little-endian mark,
// not UTF-16's followed by a NUL.
inline ByteOrderMark MarkAtStart(std::span<const std::uint8_t> bytes) {
    for (ByteOrderMark m : {ByteOrderMark::Utf32Le, ByteOrderMark::Utf32Be, ByteOrderMark::Utf8, ByteOrderMark::Utf16Le,
                            ByteOrderMark::Utf16Be}) {
        const std::string_view mark = MarkBytes(m);
        if (bytes.size() >= mark.size() && std::memcmp(bytes.data(), mark.data(), mark.size()) == 0) return m;
    }
    return ByteOrderMark::None;
}

} // namespace platform
