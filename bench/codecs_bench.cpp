// Codec kernels writing into an already-touched buffer, against OpenSSL's
// EVP_EncodeBlock/EVP_DecodeBlock and Qt's QByteArray codecs, and memcpy of the
// same input. qp_encode has no reference here: bench/compare times python3's quopri.
// TARNEX_BENCH_PLAIN=1 runs the plain path instead of the vector kernels.
#include "BenchSupport.h"

#include "platform/codecs/Codecs.h"
#include "platform/data/Cpu.h"

#include <QByteArray>

#include <openssl/evp.h>

#include <cstdlib>
#include <iostream>
#include <span>

namespace {

using namespace platform::codecs;
using Bytes = std::vector<std::uint8_t>;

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

// A decoder that fails on its own benchmark input is a broken benchmark.
void MustDecode(const DecodeIntoResult& r) {
    if (!r.Ok()) {
        std::cerr << "benchmark input does not decode: " << r.error->Message() << "\n";
        std::abort();
    }
}

template <typename Kernel>
void RegisterEncoder(const std::string& op, const Bytes& in, std::size_t outSize, Kernel kernel) {
    std::uint8_t* out = Output(outSize);
    bench::Register(op, "ours", in.size(), [&in, out, kernel] {
        benchmark::DoNotOptimize(kernel(std::span<const std::uint8_t>(in), out));
        benchmark::ClobberMemory();
    });
    bench::RegisterMemcpy(op, in);
}

template <typename Kernel>
void RegisterDecoder(const std::string& op, const Bytes& text, std::size_t outSize, Kernel kernel) {
    std::uint8_t* out = Output(outSize);
    MustDecode(kernel(std::span<const std::uint8_t>(text), out));
    bench::Register(op, "ours", text.size(), [&text, out, kernel] {
        benchmark::DoNotOptimize(kernel(std::span<const std::uint8_t>(text), out).size);
        benchmark::ClobberMemory();
    });
    bench::RegisterMemcpy(op, text);
}

void RegisterAll() {
    const std::size_t n = bench::InputBytes();
    const Bytes& random = Keep(bench::RandomBytes(n));
    const Bytes& ascii = Keep(bench::AsciiText(n));

    // Base64: ours wrapped at 76 columns with CR LF, OpenSSL unwrapped.
    RegisterEncoder("b64_encode", random, Base64EncodedSize(n, 76),
                    [](auto in, std::uint8_t* out) { return EncodeBase64Into(in, out, 76); });
    {
        std::uint8_t* out = Output(Base64EncodedSize(n) + 1);
        bench::Register("b64_encode", "ref", n, [&random, out] {
            benchmark::DoNotOptimize(EVP_EncodeBlock(out, random.data(), static_cast<int>(random.size())));
            benchmark::ClobberMemory();
        });
    }
    const Bytes& b64Wrapped = Keep(Unwrap(EncodeBase64(std::span(random).first(n / 4 * 3), 76)));
    const Bytes& b64Flat = Keep(Unwrap(EncodeBase64(std::span(random).first(n / 4 * 3))));
    RegisterDecoder("b64_decode", b64Wrapped, Base64DecodedMaxSize(b64Wrapped.size()), DecodeBase64Into);
    {
        std::uint8_t* out = Output(b64Flat.size());
        bench::Register("b64_decode", "ref", b64Flat.size(), [&b64Flat, out] {
            benchmark::DoNotOptimize(EVP_DecodeBlock(out, b64Flat.data(), static_cast<int>(b64Flat.size())));
            benchmark::ClobberMemory();
        });
    }

    // Hexadecimal against Qt.
    RegisterEncoder("hex_encode", random, HexEncodedSize(n), EncodeHexInto);
    bench::Register("hex_encode", "ref", n, [&random] { benchmark::DoNotOptimize(Raw(random).toHex().size()); });
    const Bytes& hexText = Keep(Unwrap(EncodeHex(std::span(random).first(n / 2))));
    RegisterDecoder("hex_decode", hexText, HexDecodedMaxSize(hexText.size()), DecodeHexInto);
    bench::Register("hex_decode", "ref", hexText.size(),
                    [&hexText] { benchmark::DoNotOptimize(QByteArray::fromHex(Raw(hexText)).size()); });

    // URL and quoted-printable on ASCII text and on random bytes.
    const auto urlEncode = [](auto in, std::uint8_t* out) { return EncodeURLComponentInto(in, out); };
    const auto qpEncode = [](auto in, std::uint8_t* out) { return EncodeQuotedPrintableInto(in, out); };
    RegisterEncoder("url_encode", ascii, URLComponentEncodedMaxSize(n), urlEncode);
    bench::Register("url_encode", "ref", n, [&ascii] { benchmark::DoNotOptimize(Raw(ascii).toPercentEncoding().size()); });
    RegisterEncoder("url_encode_random", random, URLComponentEncodedMaxSize(n), urlEncode);
    RegisterEncoder("qp_encode", ascii, QuotedPrintableEncodedMaxSize(n), qpEncode);
    RegisterEncoder("qp_encode_random", random, QuotedPrintableEncodedMaxSize(n), qpEncode);

    const Bytes& urlText = Keep(Unwrap(EncodeURLComponent(ascii)));
    const Bytes& urlRandom = Keep(Unwrap(EncodeURLComponent(random)));
    const Bytes& qpText = Keep(Unwrap(EncodeQuotedPrintable(ascii)));
    const Bytes& qpRandom = Keep(Unwrap(EncodeQuotedPrintable(random)));
    RegisterDecoder("url_decode", urlText, urlText.size(), DecodeURLComponentInto);
    bench::Register("url_decode", "ref", urlText.size(),
                    [&urlText] { benchmark::DoNotOptimize(QByteArray::fromPercentEncoding(Raw(urlText)).size()); });
    RegisterDecoder("url_decode_random", urlRandom, urlRandom.size(), DecodeURLComponentInto);
    RegisterDecoder("qp_decode", qpText, qpText.size(), DecodeQuotedPrintableInto);
    RegisterDecoder("qp_decode_random", qpRandom, qpRandom.size(), DecodeQuotedPrintableInto);
}

} // namespace

int main(int argc, char** argv) {
    RegisterAll();
    return bench::RunRegistered(argc, argv);
}
