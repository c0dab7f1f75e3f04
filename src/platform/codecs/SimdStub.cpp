/*
 * Every vector entry point here reports that it handled nothing: UseAvx512Vbmi2 answers false, the
 * size-returning functions return 0, and those taking a count or width pointer
 * (Base64EncodeLinesVbmi, Base64DecodeVbmi, HexDecodeAvx512, UrlEncodeVbmi2) set it to 0. The
 * block functions answer false and leave their outputs untouched.
 */
#include "platform/codecs/Simd.h"
namespace platform::codecs::detail {
bool UseAvx512Vbmi2() { return false; }
std::size_t Base64EncodeFlatVbmi(const std::uint8_t*, std::size_t, std::uint8_t*) { return 0; }
std::size_t Base64EncodeLinesVbmi(const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t, std::size_t* w) { *w = 0; return 0; }
std::size_t Base64DecodeVbmi(const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t* c) { *c = 0; return 0; }
std::size_t HexEncodeAvx512(const std::uint8_t*, std::size_t, std::uint8_t*) { return 0; }
std::size_t HexDecodeAvx512(const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t* c) { *c = 0; return 0; }
std::size_t UrlEncodeVbmi2(const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t* c) { *c = 0; return 0; }
bool UrlDecodeBlockVbmi2(const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t*, std::size_t*) { return false; }
bool QpDecodeBlockVbmi2(const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t*, std::size_t*) { return false; }
bool QpEncodeBlockAvx512(const std::uint8_t*, std::size_t, std::uint8_t*, unsigned*) { return false; }
}
