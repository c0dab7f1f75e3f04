/*
 * Turns a DecodeError into a sentence for the user. The offending byte is quoted if it is
 * printable or shown in hex, the 0-based offset becomes a 1-based position, and the error kind
 * picks the ending; the codec's name comes from the codec table.
 */
#include "platform/codecs/DecodeResult.h"

#include "platform/codecs/Codecs.h"

#include <cstdio>

namespace platform::codecs {

namespace {

std::string Quoted(std::uint8_t b) {
    char buf[8];
    // Printable ASCII from 0x20 to 0x7E is shown quoted, so 0x41 becomes 'A'; a line feed becomes
    // 0x0A. Both forms fit in buf.
    if (b >= 0x20 && b < 0x7F)
        std::snprintf(buf, sizeof buf, "'%c'", static_cast<char>(b));
    else
        std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(b));
    return buf;
}

std::string CodecName(Codec c) { return std::string(Describe(c).textName); }

} // namespace

// Offset 12 is reported as position 13.
std::string DecodeError::Message() const { return Message(Quoted(byte), position + 1); }

std::string DecodeError::Message(std::string_view character, std::uint64_t at) const {
    std::string s = "character " + std::string(character) + " at position " + std::to_string(at);
    switch (kind) {
    // Only this kind names the codec, using its textName row.
    case DecodeErrorKind::InvalidCharacter: return s + " is not " + CodecName(codec);
    case DecodeErrorKind::MisplacedPadding: return s + " is padding where a Base64 group cannot end";
    case DecodeErrorKind::DataAfterPadding: return s + " follows the Base64 padding";
    case DecodeErrorKind::IncompleteGroup: return s + " is alone in the last Base64 group";
    case DecodeErrorKind::OddDigitCount: return s + " is a hexadecimal digit without a partner";
    case DecodeErrorKind::InvalidEscape:
        // Quoted-printable also allows "=" before a line break as a soft break, so its message
        // says so.
        return s + (codec == Codec::QuotedPrintable
                        ? " is not followed by two hexadecimal digits or a line break"
                        : " is not followed by two hexadecimal digits");
    }
    // Reached only for a kind value outside the enum; the prefix is returned alone.
    return s;
}

} // namespace platform::codecs
