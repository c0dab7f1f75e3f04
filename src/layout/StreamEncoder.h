// Compile-time encoder for layout property streams.
//
// A stream is a headerless run of entries "<Name> <value>", the value's
// layout chosen by the declared type of the named property (no type tag in
// the bytes). Forms write their streams as readable typed entries:
//
//   constexpr auto kToolbar11 = Stream(Str("Name", "Toolbar11"),
//       Int("Index", -2147483648LL), Bool("Visible", true), ...);
//
// and get the exact bytes as a constant std::array. Each builder checks at
// compile time that the name is one of the program's properties and that it
// is declared with the builder's type, so a misspelt name or a value of the
// wrong width fails the build instead of derailing the reader at run time.
// The builders in `unchecked` skip that check; they exist for tests that feed
// the reader streams the program never holds.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string_view>

#include "platform/data/AsciiCase.h"
#include "platform/data/PropertyStream.h"

namespace tarnex::layout {

// How a value is laid out; decided by the property, never stored.
using ValueType = platform::PropertyType;

struct PropertyDeclaration {
    std::string_view name;  // spelled as the streams store it
    ValueType type;
};

// Every property name that the program's streams set, with its declared type.
inline constexpr PropertyDeclaration kPropertyVocabulary[] = {
    // Boolean
    {"LockLeft", ValueType::Boolean},
    {"LockTop", ValueType::Boolean},
    {"LockRight", ValueType::Boolean},
    {"LockBottom", ValueType::Boolean},
    {"AllowAutoDeactivate", ValueType::Boolean},
    {"Enabled", ValueType::Boolean},
    {"AllowFocusRing", ValueType::Boolean},
    {"Visible", ValueType::Boolean},
    {"HasBackgroundColor", ValueType::Boolean},
    {"AllowFocus", ValueType::Boolean},
    {"AllowTabs", ValueType::Boolean},
    {"EraseBackground", ValueType::Boolean},
    {"Transparent", ValueType::Boolean},
    {"TabStop", ValueType::Boolean},
    {"Multiline", ValueType::Boolean},
    {"Selectable", ValueType::Boolean},
    {"Bold", ValueType::Boolean},
    {"Italic", ValueType::Boolean},
    {"Underline", ValueType::Boolean},
    {"HasBorder", ValueType::Boolean},
    {"HideSelection", ValueType::Boolean},
    {"HasHorizontalScrollbar", ValueType::Boolean},
    {"HasVerticalScrollbar", ValueType::Boolean},
    {"AllowStyledText", ValueType::Boolean},
    {"AllowSpellChecking", ValueType::Boolean},
    {"ReadOnly", ValueType::Boolean},
    {"DoubleBuffer", ValueType::Boolean},
    {"HasCloseButton", ValueType::Boolean},
    {"HasMaximizeButton", ValueType::Boolean},
    {"HasMinimizeButton", ValueType::Boolean},
    {"HasFullScreenButton", ValueType::Boolean},
    {"Resizeable", ValueType::Boolean},
    {"Composite", ValueType::Boolean},
    {"FullScreen", ValueType::Boolean},
    {"MenuBarVisible", ValueType::Boolean},
    {"LiveResize", ValueType::Boolean},
    {"Cancel", ValueType::Boolean},
    {"Default", ValueType::Boolean},
    // Integer
    {"Width", ValueType::Integer},
    {"Height", ValueType::Integer},
    {"Left", ValueType::Integer},
    {"Top", ValueType::Integer},
    {"TabIndex", ValueType::Integer},
    {"TabPanelIndex", ValueType::Integer},
    {"Index", ValueType::Integer},
    {"MaximumCharactersAllowed", ValueType::Integer},
    {"MinimumWidth", ValueType::Integer},
    {"MinimumHeight", ValueType::Integer},
    {"MaximumWidth", ValueType::Integer},
    {"MaximumHeight", ValueType::Integer},
    {"MacProcID", ValueType::Integer},
    {"BufferBytes", ValueType::Integer},
    // Enumerations stored as an Integer
    {"TextAlignment", ValueType::EnumInteger},
    {"UnicodeMode", ValueType::EnumInteger},
    {"Type", ValueType::EnumInteger},
    {"DefaultLocation", ValueType::EnumInteger},
    {"MacButtonStyle", ValueType::EnumInteger},
    // Enumeration stored in one byte
    {"FontUnit", ValueType::EnumByte},
    // Single
    {"FontSize", ValueType::Single},
    // Double
    {"LineHeight", ValueType::Double},
    {"LineSpacing", ValueType::Double},
    {"BorderThickness", ValueType::Double},
    // Color
    {"BackgroundColor", ValueType::Color},
    {"TextColor", ValueType::Color},
    {"FillColor", ValueType::Color},
    {"TopLeftColor", ValueType::Color},
    {"BottomRightColor", ValueType::Color},
    // String
    {"Name", ValueType::String},
    {"InitialParent", ValueType::String},
    {"Tooltip", ValueType::String},
    {"Text", ValueType::String},
    {"Caption", ValueType::String},
    {"Title", ValueType::String},
    {"FontName", ValueType::String},
    {"Format", ValueType::String},
    {"ValidationMask", ValueType::String},
    {"AllText", ValueType::String},
    {"AssumedFileType", ValueType::String},
    {"StatusText", ValueType::String},
    {"EncodingText", ValueType::String},
};

// Where a stored name stands in the vocabulary, matched without regard to ASCII
// letter case; the vocabulary's size when it is not there.
constexpr std::size_t PropertyIndex(std::string_view name) {
    std::size_t i = 0;
    while (i < std::size(kPropertyVocabulary) && !platform::AsciiEqualsIgnoreCase(kPropertyVocabulary[i].name, name)) ++i;
    return i;
}

// The vocabulary entry for a stored name, or nullptr.
constexpr const PropertyDeclaration* FindProperty(std::string_view name) {
    const std::size_t i = PropertyIndex(name);
    return i < std::size(kPropertyVocabulary) ? &kPropertyVocabulary[i] : nullptr;
}

// One encoded entry: name, blank, value.
template <std::size_t N>
struct EncodedEntry {
    std::array<std::uint8_t, N> bytes{};
};

// A whole stream as constant bytes.
template <std::size_t N, std::size_t Entries>
struct EncodedStream {
    std::array<std::uint8_t, N> bytes{};

    static constexpr std::size_t kEntryCount = Entries;
    static constexpr std::size_t size() { return N; }

    constexpr std::span<const std::uint8_t> span() const { return {bytes.data(), N}; }
    constexpr operator std::span<const std::uint8_t>() const { return span(); }
    std::string_view view() const { return {reinterpret_cast<const char*>(bytes.data()), N}; }
};

namespace detail {

// Not constexpr on purpose: reaching it during constant evaluation is a
// compile error that names the problem.
inline void property_name_is_not_declared_with_this_type() {
    throw std::logic_error("layout stream: property not declared with this type");
}
inline void property_name_must_be_ascii_letters() {
    throw std::logic_error("layout stream: property name must be ASCII letters");
}

template <bool Checked, std::size_t NameSize>
constexpr void Validate(const char (&name)[NameSize], ValueType type) {
    if constexpr (Checked) {
        const std::string_view text(name, NameSize - 1);
        if (text.empty()) property_name_must_be_ascii_letters();
        for (char c : text)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) property_name_must_be_ascii_letters();
        // By index, not through a pointer: GCC's null check rejects a read
        // through a pointer in a constant expression.
        const std::size_t i = PropertyIndex(text);
        if (i == std::size(kPropertyVocabulary) || kPropertyVocabulary[i].type != type)
            property_name_is_not_declared_with_this_type();
    }
}

// Writes "<name> " and returns the position of the value.
template <std::size_t N, std::size_t NameSize>
constexpr std::size_t WriteName(EncodedEntry<N>& entry, const char (&name)[NameSize]) {
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < NameSize; ++i) entry.bytes[at++] = static_cast<std::uint8_t>(name[i]);
    entry.bytes[at++] = 0x20;
    return at;
}

template <std::size_t N>
constexpr void WriteLittleEndian(EncodedEntry<N>& entry, std::size_t at, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) entry.bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

template <bool Checked, std::size_t Width, std::size_t NameSize>
constexpr EncodedEntry<NameSize + Width> Fixed(const char (&name)[NameSize], ValueType type, std::uint64_t value) {
    Validate<Checked>(name, type);
    EncodedEntry<NameSize + Width> entry;  // NameSize counts the terminator: it stands for the blank
    const std::size_t at = WriteName(entry, name);
    WriteLittleEndian(entry, at, value, Width);
    return entry;
}

template <bool Checked>
struct Builders {
    template <std::size_t N>
    static constexpr auto Bool(const char (&name)[N], bool value) {
        return Fixed<Checked, 1>(name, ValueType::Boolean, value ? 1 : 0);
    }
    template <std::size_t N>
    static constexpr auto Int(const char (&name)[N], std::int64_t value) {
        return Fixed<Checked, 8>(name, ValueType::Integer, static_cast<std::uint64_t>(value));
    }
    template <std::size_t N>
    static constexpr auto EnumInt(const char (&name)[N], std::int64_t value) {
        return Fixed<Checked, 8>(name, ValueType::EnumInteger, static_cast<std::uint64_t>(value));
    }
    template <std::size_t N>
    static constexpr auto Enum8(const char (&name)[N], std::uint8_t value) {
        return Fixed<Checked, 1>(name, ValueType::EnumByte, value);
    }
    template <std::size_t N>
    static constexpr auto Single(const char (&name)[N], float value) {
        return Fixed<Checked, 4>(name, ValueType::Single, std::bit_cast<std::uint32_t>(value));
    }
    template <std::size_t N>
    static constexpr auto Double(const char (&name)[N], double value) {
        return Fixed<Checked, 8>(name, ValueType::Double, std::bit_cast<std::uint64_t>(value));
    }
    // argb is 0xAARRGGBB; a plain 0xRRGGBB is opaque (AA = 0).
    template <std::size_t N>
    static constexpr auto Color(const char (&name)[N], std::uint32_t argb) {
        return Fixed<Checked, 4>(name, ValueType::Color, argb);
    }
    // value is a string literal; a line break inside a text is written "\r\n".
    template <std::size_t N, std::size_t M>
    static constexpr auto Str(const char (&name)[N], const char (&value)[M]) {
        Validate<Checked>(name, ValueType::String);
        EncodedEntry<N + 4 + (M - 1)> entry;
        std::size_t at = WriteName(entry, name);
        WriteLittleEndian(entry, at, M - 1, 4);
        at += 4;
        for (std::size_t i = 0; i + 1 < M; ++i) entry.bytes[at++] = static_cast<std::uint8_t>(value[i]);
        return entry;
    }
};

}  // namespace detail

// Checked builders: the name must be in kPropertyVocabulary with the builder's type.
template <std::size_t N>
constexpr auto Bool(const char (&name)[N], bool value) { return detail::Builders<true>::Bool(name, value); }
template <std::size_t N>
constexpr auto Int(const char (&name)[N], std::int64_t value) { return detail::Builders<true>::Int(name, value); }
template <std::size_t N>
constexpr auto EnumInt(const char (&name)[N], std::int64_t value) { return detail::Builders<true>::EnumInt(name, value); }
template <std::size_t N>
constexpr auto Enum8(const char (&name)[N], std::uint8_t value) { return detail::Builders<true>::Enum8(name, value); }
template <std::size_t N>
constexpr auto Single(const char (&name)[N], float value) { return detail::Builders<true>::Single(name, value); }
template <std::size_t N>
constexpr auto Double(const char (&name)[N], double value) { return detail::Builders<true>::Double(name, value); }
template <std::size_t N>
constexpr auto Color(const char (&name)[N], std::uint32_t argb) { return detail::Builders<true>::Color(name, argb); }
template <std::size_t N, std::size_t M>
constexpr auto Str(const char (&name)[N], const char (&value)[M]) { return detail::Builders<true>::Str(name, value); }

// Builders without the vocabulary check, for streams made up by tests.
namespace unchecked {
template <std::size_t N>
constexpr auto Bool(const char (&name)[N], bool value) { return detail::Builders<false>::Bool(name, value); }
template <std::size_t N>
constexpr auto Int(const char (&name)[N], std::int64_t value) { return detail::Builders<false>::Int(name, value); }
template <std::size_t N>
constexpr auto EnumInt(const char (&name)[N], std::int64_t value) { return detail::Builders<false>::EnumInt(name, value); }
template <std::size_t N>
constexpr auto Enum8(const char (&name)[N], std::uint8_t value) { return detail::Builders<false>::Enum8(name, value); }
template <std::size_t N>
constexpr auto Single(const char (&name)[N], float value) { return detail::Builders<false>::Single(name, value); }
template <std::size_t N>
constexpr auto Double(const char (&name)[N], double value) { return detail::Builders<false>::Double(name, value); }
template <std::size_t N>
constexpr auto Color(const char (&name)[N], std::uint32_t argb) { return detail::Builders<false>::Color(name, argb); }
template <std::size_t N, std::size_t M>
constexpr auto Str(const char (&name)[N], const char (&value)[M]) { return detail::Builders<false>::Str(name, value); }
}  // namespace unchecked

// Lays the entries end to end, in the order given.
template <std::size_t... Sizes>
constexpr auto Stream(const EncodedEntry<Sizes>&... entries) {
    EncodedStream<(Sizes + ... + 0), sizeof...(Sizes)> stream;
    std::size_t at = 0;
    [[maybe_unused]] auto append = [&](const auto& entry) {
        for (std::uint8_t byte : entry.bytes) stream.bytes[at++] = byte;
    };
    (append(entries), ...);
    return stream;
}

}  // namespace tarnex::layout
