// Reader of layout property streams: the byte strings from which windows,
// views and controls take their designed values.
//
// A stream is entries laid end to end, with no header, count or terminator:
//   name (ASCII letters) | 0x20 | value
// The value's layout follows the declared type of the named property:
//   Boolean 1 byte (0 or 1); Integer and enumeration-as-Integer 8 bytes signed
//   little-endian; enumeration-in-a-byte 1 byte; Single 4 and Double 8 bytes
//   IEEE 754 little-endian; Color 4 bytes, 0xAARRGGBB little-endian (AA is
//   the transparency, 0 = opaque); String a 32-bit little-endian byte count,
//   then that many bytes of UTF-8.
// The reader is headless; the widget layer supplies the property look-up and
// applies the values through setters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

// How a value is laid out in a stream; decided by the property, never stored.
enum class PropertyType : std::uint8_t {
    Boolean,      // 1 byte, 0 or 1
    Integer,      // 8 bytes, two's complement, little-endian
    EnumInteger,  // an enumeration, 8 bytes like an Integer
    EnumByte,     // an enumeration, 1 unsigned byte
    Single,       // IEEE 754 binary32, little-endian
    Double,       // IEEE 754 binary64, little-endian
    Color,        // 0xAARRGGBB little-endian (AA = transparency, 0 opaque)
    String,       // u32 little-endian byte count, then UTF-8 bytes
};

std::string_view PropertyTypeName(PropertyType type);

// 0xAARRGGBB; AA is the transparency (0x00 opaque, 0xFF fully transparent).
struct Color {
    std::uint32_t value = 0;

    constexpr Color() = default;
    constexpr explicit Color(std::uint32_t argb) : value(argb) {}
    static constexpr Color RGB(int r, int g, int b, int transparency = 0) {
        return Color((std::uint32_t(transparency & 0xFF) << 24) | (std::uint32_t(r & 0xFF) << 16) |
                     (std::uint32_t(g & 0xFF) << 8) | std::uint32_t(b & 0xFF));
    }
    constexpr int Red() const { return int((value >> 16) & 0xFF); }
    constexpr int Green() const { return int((value >> 8) & 0xFF); }
    constexpr int Blue() const { return int(value & 0xFF); }
    constexpr int Transparency() const { return int(value >> 24); }
    constexpr bool IsOpaque() const { return Transparency() == 0; }
    friend constexpr bool operator==(Color, Color) = default;
};

// One decoded entry. `value` holds: bool (Boolean), std::int64_t (Integer,
// EnumInteger, EnumByte), float (Single), double (Double), Color, or
// std::string_view (String, a view into the stream's bytes).
struct PropertyEntry {
    using Value = std::variant<bool, std::int64_t, float, double, Color, std::string_view>;

    std::string_view name;   // as stored, letter case kept
    PropertyType type{};
    std::size_t offset = 0;  // byte offset of the entry's name in the stream
    Value value;
};

struct PropertyStreamError {
    std::string stream;      // the stream's name
    std::size_t offset = 0;  // byte offset at which the fault lies
    std::string reason;

    // "<stream>: <reason> at byte <offset>"
    std::string Message() const;
};

class PropertyStreamException : public std::runtime_error {
public:
    explicit PropertyStreamException(PropertyStreamError error);
    const PropertyStreamError& Error() const { return error_; }

private:
    PropertyStreamError error_;
};

// Maps a stored name to the declared type of the target's property; none for
// a name the target does not declare. Matching without letter case is the
// look-up's job.
using PropertyLookup = std::function<std::optional<PropertyType>(std::string_view name)>;

// Decodes the stream entry by entry and hands each complete entry to `visit`,
// in stored order. Stops at the first fault (unknown name, missing blank,
// truncated value, Boolean byte other than 0 or 1, a name that is not ASCII
// letters) and returns it; entries before the fault have been visited. Never
// reads past the end of `bytes`.
std::optional<PropertyStreamError> ReadPropertyStream(std::string_view streamName, std::string_view bytes,
                                                      const PropertyLookup& lookup,
                                                      const std::function<void(const PropertyEntry&)>& visit);

} // namespace platform
