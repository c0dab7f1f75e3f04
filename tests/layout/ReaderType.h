// The platform reader's type for a type of the program's stream vocabulary.
#pragma once

#include "layout/Streams.h"
#include "platform/data/PropertyStream.h"

namespace layouttest {

// Maps each of the eight program value types onto the reader's type of the same name. The reader
// uses that type to know how the value's bytes after each name are laid out.
inline platform::PropertyType ToReaderType(tarnex::layout::ValueType type) {
    using tarnex::layout::ValueType;
    switch (type) {
    case ValueType::Boolean: return platform::PropertyType::Boolean;
    case ValueType::Integer: return platform::PropertyType::Integer;
    case ValueType::EnumInteger: return platform::PropertyType::EnumInteger;
    case ValueType::EnumByte: return platform::PropertyType::EnumByte;
    case ValueType::Single: return platform::PropertyType::Single;
    case ValueType::Double: return platform::PropertyType::Double;
    case ValueType::Color: return platform::PropertyType::Color;
    case ValueType::String: return platform::PropertyType::String;
    }
    // Reached only for a value outside the eight enumerators, since every named case returns; such
    // a value is read as a String.
    return platform::PropertyType::String;
}

} // namespace layouttest
