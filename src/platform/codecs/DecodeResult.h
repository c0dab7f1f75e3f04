// What a decoder gives back: the decoded bytes, or an error that names the
// offending input position and byte. Errors are values, never exceptions.
#pragma once

#include "platform/data/MemoryBlock.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::codecs {

enum class Codec : std::uint8_t { Base64, Hex, QuotedPrintable, Url };

enum class DecodeErrorKind : std::uint8_t {
    InvalidCharacter,  // not part of the codec's alphabet
    MisplacedPadding,  // Base64 "=" where a group cannot end
    DataAfterPadding,  // Base64 characters after the padding
    IncompleteGroup,   // Base64 text ends with one lone character of a group
    OddDigitCount,     // hexadecimal text whose last digit has no partner
    InvalidEscape,     // "=" (quoted-printable) or "%" (URL) not followed by two hex digits
};

struct DecodeError {
    Codec codec = Codec::Base64;
    DecodeErrorKind kind = DecodeErrorKind::InvalidCharacter;
    std::size_t position = 0;  // 0-based offset into the input
    std::uint8_t byte = 0;     // the input byte at `position`

    // e.g. "character '%' at position 13 is not Base64" (positions counted from 1,
    // a non-printable byte shown as 0xNN).
    std::string Message() const;
    // The same with the character and its 1-based position given as the user sees them.
    std::string Message(std::string_view character, std::uint64_t position) const;

    bool operator==(const DecodeError&) const = default;
};

// Bytes on success, the error otherwise.
class DecodeResult {
public:
    static DecodeResult Success(MemoryBlock bytes) {
        DecodeResult r;
        r.bytes_ = std::move(bytes);
        return r;
    }
    static DecodeResult Failure(const DecodeError& error) {
        DecodeResult r;
        r.error_ = error;
        return r;
    }

    bool Ok() const { return !error_.has_value(); }
    explicit operator bool() const { return Ok(); }

    // Present when Ok(), absent otherwise.
    const MemoryBlock& Bytes() const { return bytes_; }
    const DecodeError& Error() const { return *error_; }

private:
    DecodeResult() = default;
    MemoryBlock bytes_;
    std::optional<DecodeError> error_;
};

// What a decoding kernel that writes into a caller's buffer reports:
// how many bytes it wrote, or the error.
struct DecodeIntoResult {
    std::size_t size = 0;
    std::optional<DecodeError> error;
    bool Ok() const { return !error.has_value(); }
};

} // namespace platform::codecs
