// Digests and CRC-32 against the libraries called directly on the same buffer
// (OpenSSL EVP, zlib's crc32).
#include "BenchSupport.h"

#include "platform/crypto/Digest.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <map>

namespace {

using platform::crypto::Algorithm;

// Benchmark op names; the reference digest by OpenSSL's own name.
const std::map<Algorithm, std::pair<const char*, const char*>> kOps = {
    {Algorithm::Crc32, {"crc32", nullptr}},          {Algorithm::Md5, {"md5", "MD5"}},
    {Algorithm::Sha1, {"sha1", "SHA1"}},             {Algorithm::Sha256, {"sha256", "SHA2-256"}},
    {Algorithm::Sha512, {"sha512", "SHA2-512"}},     {Algorithm::Sha3_256, {"sha3_256", "SHA3-256"}},
    {Algorithm::Sha3_512, {"sha3_512", "SHA3-512"}},
};

void RegisterAll() {
    const std::size_t n = bench::InputBytes();
    static const std::vector<std::uint8_t> random = bench::RandomBytes(n);

    for (const auto& a : platform::crypto::Algorithms()) {
        const auto [op, evpName] = kOps.at(a.id);
        const auto hash = a.hash;
        bench::Register(op, "ours", n, [hash] { benchmark::DoNotOptimize(hash(random)); });
        if (a.id == Algorithm::Crc32) {
            bench::Register(op, "ref", n, [] {
                benchmark::DoNotOptimize(crc32_z(crc32_z(0, nullptr, 0), random.data(), random.size()));
            });
        } else {
            EVP_MD* md = EVP_MD_fetch(nullptr, evpName, nullptr);
            bench::Register(op, "ref", n, [md] {
                unsigned char out[EVP_MAX_MD_SIZE];
                unsigned int len = 0;
                EVP_Digest(random.data(), random.size(), out, &len, md, nullptr);
                benchmark::DoNotOptimize(out);
            });
        }
    }

    bench::RegisterMemcpy("memcpy", random);
}

} // namespace

int main(int argc, char** argv) {
    RegisterAll();
    return bench::RunRegistered(argc, argv);
}
