// The codecs on one CPU tier (--tier plain|avx2|avx512), each case "<op>/ours"
// against "<op>/ref", measured the same way on both sides:
// - kernels into buffers written once before timing: Base64 against OpenSSL's
//   EVP_EncodeBlock/EVP_DecodeBlock (ours wraps at 76 columns with CR LF and
//   decodes the wrapped text; OpenSSL's block calls neither write nor take line
//   breaks), URL and quoted-printable encoding against the plain tier,
//   quoted-printable against a byte-at-a-time RFC 2045 encoder, UTF-8 validity
//   against QByteArrayView::isValidUtf8;
// - whole calls that return new memory (call_*): ours against Qt's QByteArray
//   calls, every result on pages never used before on both sides.
// Rates are bytes per second of the unencoded data (of the text for UTF-8).
#include "BenchSupport.h"

#include "platform/codecs/Codecs.h"
#include "platform/data/Cpu.h"
#include "platform/data/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>

#include <openssl/evp.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <span>
#include <string_view>

namespace {

using namespace platform::codecs;
using platform::cpu::Tier;
using bench::Bytes;

// Inputs and touched output buffers live for the whole run.
Bytes& Keep(Bytes b) {
    static std::vector<std::unique_ptr<Bytes>> kept;
    kept.push_back(std::make_unique<Bytes>(std::move(b)));
    return *kept.back();
}
std::uint8_t* Output(std::size_t n) { return Keep(bench::TouchedBuffer(n)).data(); }

Bytes Unwrap(const platform::MemoryBlock& block) { return Bytes(block.Data(), block.Data() + block.Size()); }

QByteArray Raw(const Bytes& b) {
    return QByteArray::fromRawData(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

void Check(bool ok, const char* what) {
    if (!ok) {
        std::cerr << "broken benchmark: " << what << "\n";
        std::abort();
    }
}

// Runs `body` on the plain tier, for the references that are our own plain path.
template <typename Body>
auto OnPlainTier(Body body) {
    const Tier tier = platform::cpu::ActiveTier();
    platform::cpu::SetTier(Tier::Plain);
    auto result = body();
    platform::cpu::SetTier(tier);
    return result;
}

// Quoted-printable the straightforward way, a byte at a time (RFC 2045 section
// 6.7): CR LF kept, "=XX" for "=", controls, bytes above 126, and a blank before a
// line break or at the end; a soft break so no line passes 76 characters.
std::size_t QuotedPrintableReference(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::size_t o = 0;
    unsigned column = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t c = in[i];
        const bool crlfHere = c == '\r' && i + 1 < n && in[i + 1] == '\n';
        if (crlfHere) {
            out[o++] = '\r';
            out[o++] = '\n';
            ++i;
            column = 0;
            continue;
        }
        const bool lineEnds = i + 1 == n || (in[i + 1] == '\r' && i + 2 < n && in[i + 2] == '\n');
        const bool blank = c == ' ' || c == '\t';
        const bool literal = (c >= 33 && c <= 126 && c != '=') || (blank && !lineEnds);
        const unsigned len = literal ? 1 : 3;
        if (column + len > (lineEnds ? 76u : 75u)) {
            out[o++] = '=';
            out[o++] = '\r';
            out[o++] = '\n';
            column = 0;
        }
        if (literal) {
            out[o++] = c;
        } else {
            out[o++] = '=';
            out[o++] = static_cast<std::uint8_t>(kDigits[c >> 4]);
            out[o++] = static_cast<std::uint8_t>(kDigits[c & 15]);
        }
        column += len;
    }
    return o;
}

// A kernel case: `call` runs once per iteration on prepared buffers.
template <typename Call>
void Kernel(const std::string& op, const std::string& impl, std::size_t bytes, Call call) {
    bench::Register(op, impl, bytes, [call] {
        benchmark::DoNotOptimize(call());
        benchmark::ClobberMemory();
    });
}

// A whole-call case: the result is made and dropped in each iteration.
template <typename Call>
void WholeCall(const std::string& op, const std::string& impl, std::size_t bytes, Call call) {
    bench::Register(op, impl, bytes, [call] {
        auto result = call();
        benchmark::DoNotOptimize(result);
    });
}

// `<op>/floor`: a call that only fills a new block of `size` bytes, as every whole
// call returning that much new memory must (the system zeroes fresh pages first).
void FreshFillFloor(const std::string& op, std::size_t inputBytes, std::size_t size) {
    bench::Register(op, "floor", inputBytes, [size] {
        platform::MemoryBlock block = platform::MemoryBlock::Uninitialized(size);
        std::memset(block.MutableData(), '0', size);
        benchmark::DoNotOptimize(block.Data());
        benchmark::ClobberMemory();
    });
}

void RegisterAll() {
    const std::size_t n = bench::InputBytes();
    const Bytes& random = Keep(bench::RandomBytes(n));
    const Bytes& ascii = Keep(bench::AsciiText(n));
    const Bytes& utf8 = Keep(bench::Utf8Text(n));
    const std::span<const std::uint8_t> randomSpan(random), asciiSpan(ascii);

    // Base64 kernels.
    {
        std::uint8_t* ours = Output(Base64EncodedSize(n, kBase64MimeLineWidth));
        std::uint8_t* ref = Output(Base64EncodedSize(n) + 1);
        Kernel("b64_encode", "ours", n, [=] { return EncodeBase64Into(randomSpan, ours, kBase64MimeLineWidth); });
        // The memory-bound kernels move with the machine's memory speed, which the reference's do not.
        bench::RegisterMemcpy("b64_encode", random);
        Kernel("b64_encode", "ref", n,
               [=] { return EVP_EncodeBlock(ref, randomSpan.data(), static_cast<int>(randomSpan.size())); });
    }
    const Bytes& b64Wrapped = Keep(Unwrap(EncodeBase64(random, kBase64MimeLineWidth)));
    const Bytes& b64Flat = Keep(Unwrap(EncodeBase64(random)));
    {
        std::uint8_t* ours = Output(Base64DecodedMaxSize(b64Wrapped.size()));
        std::uint8_t* ref = Output(b64Flat.size());
        const std::span<const std::uint8_t> wrapped(b64Wrapped);
        Check(DecodeBase64Into(wrapped, ours).size == n, "Base64 text does not decode");
        Check(EVP_DecodeBlock(ref, b64Flat.data(), static_cast<int>(b64Flat.size())) >= static_cast<int>(n),
              "OpenSSL does not decode the Base64 text");
        Kernel("b64_decode", "ours", n, [=] { return DecodeBase64Into(wrapped, ours).size; });
        Kernel("b64_decode", "ref", n, [&b64Flat, ref] {
            return EVP_DecodeBlock(ref, b64Flat.data(), static_cast<int>(b64Flat.size()));
        });
    }

    // URL and quoted-printable encoding of text: this tier against the plain one,
    // and quoted-printable against the byte-at-a-time encoder.
    {
        std::uint8_t* ours = Output(URLComponentEncodedMaxSize(n));
        std::uint8_t* ref = Output(URLComponentEncodedMaxSize(n));
        Kernel("url_encode", "ours", n, [=] { return EncodeURLComponentInto(asciiSpan, ours); });
        Kernel("url_encode", "ref", n, [=] { return OnPlainTier([=] { return EncodeURLComponentInto(asciiSpan, ref); }); });
    }
    {
        std::uint8_t* ours = Output(QuotedPrintableEncodedMaxSize(n));
        std::uint8_t* plain = Output(QuotedPrintableEncodedMaxSize(n));
        std::uint8_t* ref = Output(QuotedPrintableEncodedMaxSize(n));
        const std::size_t size = EncodeQuotedPrintableInto(asciiSpan, ours);
        Check(QuotedPrintableReference(ascii.data(), n, ref) == size && std::memcmp(ours, ref, size) == 0,
              "the quoted-printable reference writes other text");
        Kernel("qp_encode", "ours", n, [=] { return EncodeQuotedPrintableInto(asciiSpan, ours); });
        Kernel("qp_encode", "ref", n,
               [=] { return OnPlainTier([=] { return EncodeQuotedPrintableInto(asciiSpan, plain); }); });
        Kernel("qp_encode_rfc", "ours", n, [=] { return EncodeQuotedPrintableInto(asciiSpan, ours); });
        Kernel("qp_encode_rfc", "ref", n, [=, &ascii] { return QuotedPrintableReference(ascii.data(), n, ref); });
    }

    // UTF-8 validity: both sides only read.
    {
        const std::span<const std::uint8_t> text(utf8);
        Check(platform::IsValidUtf8(text) && QByteArrayView(Raw(utf8)).isValidUtf8(), "the UTF-8 text is not valid");
        Kernel("utf8_valid", "ours", text.size(), [=] { return platform::IsValidUtf8(text); });
        Kernel("utf8_valid", "ref", text.size(), [&utf8] { return QByteArrayView(Raw(utf8)).isValidUtf8(); });
    }

    // Whole calls into new memory.
    const Bytes& hexText = Keep(Unwrap(EncodeHex(random)));
    const Bytes& urlInput = ascii;
    WholeCall("call_hex_encode", "ours", n, [=] { return EncodeHex(randomSpan); });
    WholeCall("call_hex_encode", "ref", n, [&random] { return Raw(random).toHex(); });
    FreshFillFloor("call_hex_encode", n, HexEncodedSize(n));
    WholeCall("call_hex_decode", "ours", n, [&hexText] { return DecodeHex(hexText); });
    WholeCall("call_hex_decode", "ref", n, [&hexText] { return QByteArray::fromHex(Raw(hexText)); });
    WholeCall("call_b64_encode", "ours", n, [=] { return EncodeBase64(randomSpan, kBase64MimeLineWidth); });
    WholeCall("call_b64_encode", "ref", n, [&random] { return Raw(random).toBase64(); });
    WholeCall("call_b64_decode", "ours", n, [&b64Wrapped] { return DecodeBase64(b64Wrapped); });
    WholeCall("call_b64_decode", "ref", n, [&b64Wrapped] { return QByteArray::fromBase64(Raw(b64Wrapped)); });
    WholeCall("call_url_encode", "ours", n, [&urlInput] { return EncodeURLComponent(urlInput); });
    WholeCall("call_url_encode", "ref", n, [&urlInput] { return Raw(urlInput).toPercentEncoding(); });
    Check(DecodeHex(hexText).Bytes().Span().size() == n && QByteArray::fromHex(Raw(hexText)).size() == qsizetype(n)
              && QByteArray::fromBase64(Raw(b64Wrapped)).size() == qsizetype(n)
              && Raw(urlInput).toPercentEncoding().size() == qsizetype(URLComponentEncodedSize(urlInput)),
          "a whole call gives a result of the wrong size");
}

} // namespace

int main(int argc, char** argv) {
    // --tier NAME picks the tier measured; the best the CPU has by default.
    Tier tier = platform::cpu::ActiveTier();
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--tier" && i + 1 < argc) {
            const auto asked = platform::cpu::ParseTier(argv[++i]);
            if (!asked) {
                std::fprintf(stderr, "unknown tier %s: plain, avx2 or avx512\n", argv[i]);
                return 2;
            }
            if (const char* missing = platform::cpu::MissingFeature(*asked)) {
                std::fprintf(stderr, "tier %s: the CPU lacks %s\n", argv[i], missing);
                return 3;
            }
            tier = *asked;
        } else {
            args.push_back(argv[i]);
        }
    }
    platform::cpu::SetTier(tier);
    // Results of a megabyte and more get pages of their own on both sides, never reused ones.
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    benchmark::AddCustomContext("tier", platform::cpu::TierName(tier));
    std::fprintf(stderr, "tier measured: %s\n", platform::cpu::TierName(tier));
    RegisterAll();
    int count = static_cast<int>(args.size());
    return bench::RunRegistered(count, args.data());
}
