// Digests and CRC-32 against the libraries called directly on the same buffer
// (OpenSSL EVP, zlib's crc32).
#include "BenchSupport.h"

#include "platform/crypto/Digest.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <cctype>
#include <string>

namespace {

using platform::crypto::Algorithm;

// The benchmark's op name: the tag without "to_", in lower case ("sha3_256").
std::string OpName(std::string_view tag) {
    // Keeps everything after the first underscore and lowers it. With no underscore, find returns
    // npos and npos + 1 wraps to 0, so the whole tag is kept.
    std::string op(tag.substr(tag.find('_') + 1));
    for (char& c : op) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return op;
}

void RegisterAll() {
    const std::size_t n = bench::InputBytes();
    // Static, so the lambdas below read it without capturing it, and one buffer serves every
    // algorithm.
    static const bench::Bytes random = bench::RandomBytes(n);

    for (const auto& a : platform::crypto::Algorithms()) {
        const std::string op = OpName(a.tag);
        const char* evpName = a.openSslName;
        const auto hash = a.hash;
        bench::Register(op, "ours", n, [hash] { benchmark::DoNotOptimize(hash(random)); });
        if (a.id == Algorithm::Crc32) {
            bench::Register(op, "ref", n, [] {
                // crc32_z(0, nullptr, 0) yields zlib's starting CRC value, so the timed call is
                // one whole CRC of the buffer.
                benchmark::DoNotOptimize(crc32_z(crc32_z(0, nullptr, 0), random.data(), random.size()));
            });
        } else {
            // Fetched once at registration, outside the timed lambda, so each iteration times only
            // EVP_Digest.
            EVP_MD* md = EVP_MD_fetch(nullptr, evpName, nullptr);
            bench::Register(op, "ref", n, [md] {
                // EVP_MAX_MD_SIZE holds the output of any digest EVP offers.
                unsigned char out[EVP_MAX_MD_SIZE];
                unsigned int len = 0;
                EVP_Digest(random.data(), random.size(), out, &len, md, nullptr);
                benchmark::DoNotOptimize(out);
            });
        }
    }

    // The copy baseline shows how close each case runs to plain memory speed.
    bench::RegisterMemcpy("memcpy", random);
}

} // namespace

int main(int argc, char** argv) {
    RegisterAll();
    return bench::RunRegistered(argc, argv);
}
