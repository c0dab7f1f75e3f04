/*
 * Decodes layout property streams into typed entries and turns their faults into readable errors.
 * ReadPropertyStream walks the bytes once: it scans a name of letters up to a blank, asks the
 * caller's look-up for that property's type, checks that enough bytes remain, decodes the value
 * little-endian and hands the finished entry to the visitor before starting the next one. The
 * first fault ends the walk with a PropertyStreamError built from the stream name, a byte offset
 * and a reason. PropertyStreamException wraps such an error for callers that prefer to throw.
 */
#include "platform/data/PropertyStream.h"

#include <bit>
#include <cstring>

namespace platform {

// A value outside the enumerators matches no case and falls through to "unknown".
std::string_view PropertyTypeName(PropertyType type) {
    switch (type) {
    case PropertyType::Boolean: return "Boolean";
    case PropertyType::Integer: return "Integer";
    case PropertyType::EnumInteger: return "enumeration (Integer)";
    case PropertyType::EnumByte: return "enumeration (byte)";
    case PropertyType::Single: return "Single";
    case PropertyType::Double: return "Double";
    case PropertyType::Color: return "Color";
    case PropertyType::String: return "String";
    }
    return "unknown";
}

std::string PropertyStreamError::Message() const {
    return stream + ": " + reason + " at byte " + std::to_string(offset);
}

// The base's what() text is built from `error` before `error` is moved into error_, because the
// base is initialised first; reversing the two would build the message from a moved-from value.
PropertyStreamException::PropertyStreamException(PropertyStreamError error)
    : std::runtime_error(error.Message()), error_(std::move(error)) {}

namespace {

// Assembles n bytes, least significant first; n must be at most 8. Each byte goes through unsigned
// char so that a byte above 0x7F is not sign-extended into the higher bits. Example: bytes 34 12
// give 0x1234.
std::uint64_t LoadLE(const char* p, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i)
        v |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

// Fixed byte count that must remain after the blank. For String this is only the four-byte count,
// and its text is checked separately. 0 is returned only for a value outside the enumeration.
std::size_t ValueSize(PropertyType type) {
    switch (type) {
    case PropertyType::Boolean:
    case PropertyType::EnumByte: return 1;
    case PropertyType::Single:
    case PropertyType::Color:
    case PropertyType::String: return 4; // the count; the text follows
    case PropertyType::Integer:
    case PropertyType::EnumInteger:
    case PropertyType::Double: return 8;
    }
    return 0;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

} // namespace

std::optional<PropertyStreamError> ReadPropertyStream(std::string_view streamName, std::string_view bytes,
                                                      const PropertyLookup& lookup,
                                                      const std::function<void(const PropertyEntry&)>& visit) {
    // Every fault carries the offset where it was found, so a message points at the offending name
    // or value.
    auto fail = [&](std::size_t offset, std::string reason) {
        return std::optional<PropertyStreamError>(PropertyStreamError{std::string(streamName), offset, std::move(reason)});
    };
    const std::size_t end = bytes.size();
    std::size_t pos = 0;
    while (pos < end) {
        const std::size_t start = pos;
        // A digit, an underscore or any non-ASCII byte stops the walk here, even though the
        // look-up never sees the name.
        while (pos < end && bytes[pos] != ' ') {
            if (!IsAsciiLetter(bytes[pos]))
                return fail(pos, "property name holds a byte that is not a letter");
            ++pos;
        }
        // Reaching the end without a blank means the last entry has a name but no value.
        if (pos == end)
            return fail(start, "entry ends inside its name");
        if (pos == start)
            return fail(start, "entry without a property name");
        const std::string_view name = bytes.substr(start, pos - start);
        ++pos; // the blank

        const std::optional<PropertyType> type = lookup(name);
        if (!type)
            return fail(start, "unknown property \"" + std::string(name) + "\"");
        const std::size_t size = ValueSize(*type);
        // pos is at most end after stepping over the blank, so end - pos cannot wrap.
        if (end - pos < size)
            return fail(pos, "value of \"" + std::string(name) + "\" is cut short");

        // name, and a String value, are views into `bytes`, valid only while the caller keeps
        // those bytes alive.
        PropertyEntry entry{name, *type, start, {}};
        const char* p = bytes.data() + pos;
        switch (*type) {
        case PropertyType::Boolean:
            // Any byte from 2 to 255 is rejected rather than read as true.
            if (static_cast<unsigned char>(*p) > 1)
                return fail(pos, "Boolean value of \"" + std::string(name) + "\" is neither 0 nor 1");
            entry.value = *p == 1;
            break;
        case PropertyType::EnumByte:
            entry.value = std::int64_t(static_cast<unsigned char>(*p));
            break;
        case PropertyType::Integer:
        case PropertyType::EnumInteger:
            // Converting the unsigned value to signed keeps its bits, so eight FF bytes give -1.
            entry.value = static_cast<std::int64_t>(LoadLE(p, 8));
            break;
        case PropertyType::Single:
            // bit_cast keeps the stored bit pattern, so NaN payloads and negative zero come
            // through unchanged.
            entry.value = std::bit_cast<float>(static_cast<std::uint32_t>(LoadLE(p, 4)));
            break;
        case PropertyType::Double:
            entry.value = std::bit_cast<double>(LoadLE(p, 8));
            break;
        case PropertyType::Color:
            entry.value = Color(static_cast<std::uint32_t>(LoadLE(p, 4)));
            break;
        case PropertyType::String: {
            // The size check above already ensured at least 4 bytes remain, so end - pos - 4
            // cannot wrap. Example: 9 bytes left and a count of 6 leaves 5 for the text, which is
            // cut short.
            const std::uint64_t length = LoadLE(p, 4);
            if (end - pos - 4 < length)
                return fail(pos, "text of \"" + std::string(name) + "\" is cut short");
            entry.value = bytes.substr(pos + 4, static_cast<std::size_t>(length));
            // This skips only the text; the four count bytes are added with `size` below.
            pos += static_cast<std::size_t>(length);
            break;
        }
        }
        pos += size;
        // pos already points at the next entry when visit runs; a later fault still leaves this
        // entry visited.
        visit(entry);
    }
    return std::nullopt;
}

} // namespace platform
