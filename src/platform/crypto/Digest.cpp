/*
 * Hashes bytes with CRC-32 or an OpenSSL digest, driven by the kAlgorithms table. Each row gives
 * an algorithm's id, names, size and a hash function instantiated from HashWith. Hash looks up the
 * row and calls that function. CRC-32 goes through Crc32 and is packed big-endian, the rest
 * through EVP_Digest with a digest fetched once into a static array. Hasher keeps either a running
 * CRC or an EVP context in its State. Final emits the result and restarts, so one Hasher can be
 * reused. Unknown ids throw std::invalid_argument, and OpenSSL failures throw std::runtime_error.
 */
#include "platform/crypto/Digest.h"

#include "platform/crypto/Crc32.h"

#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform::crypto {

namespace {

// Declared ahead because HashWith, which the table names, calls them, while their bodies read the
// table.
const EVP_MD* Md(Algorithm id);
const char* EvpName(Algorithm id);

MemoryBlock Crc32Block(std::uint32_t crc) {
    // Most significant byte first: 0xCBF43926 becomes CB F4 39 26.
    const std::uint8_t bytes[4] = {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8),
                                   std::uint8_t(crc)};
    return MemoryBlock::FromBytes(bytes, 4);
}

template <Algorithm A>
MemoryBlock HashWith(std::span<const std::uint8_t> data) {
    // With if constexpr, the CRC instantiation never refers to Md, whose CRC row holds no digest.
    if constexpr (A == Algorithm::Crc32) {
        return Crc32Block(Crc32(0, data));
    } else {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        if (!EVP_Digest(data.data(), data.size(), out, &len, Md(A), nullptr))
            throw std::runtime_error(std::string("OpenSSL failed to compute ") + EvpName(A));
        return MemoryBlock::FromBytes(out, len);
    }
}

// Menu order. Three tags are lower case and the SHA-3 ones not: the menus have always carried them so.
constexpr DigestAlgorithm kAlgorithms[] = {
    {Algorithm::Crc32, "CRC32", "to_crc32", nullptr, 4, &HashWith<Algorithm::Crc32>},
    {Algorithm::Md5, "MD5", "to_md5", "MD5", 16, &HashWith<Algorithm::Md5>},
    {Algorithm::Sha1, "SHA-1", "to_sha1", "SHA1", 20, &HashWith<Algorithm::Sha1>},
    {Algorithm::Sha256, "SHA-2 256", "to_sha256", "SHA2-256", 32, &HashWith<Algorithm::Sha256>},
    {Algorithm::Sha3_256, "SHA-3 256", "to_SHA3_256", "SHA3-256", 32, &HashWith<Algorithm::Sha3_256>},
    {Algorithm::Sha512, "SHA-2 512", "to_sha512", "SHA2-512", 64, &HashWith<Algorithm::Sha512>},
    {Algorithm::Sha3_512, "SHA-3 512", "to_SHA3_512", "SHA3-512", 64, &HashWith<Algorithm::Sha3_512>},
};
constexpr std::size_t kCount = std::size(kAlgorithms);

// A linear scan over the table's rows; an id with no row throws.
std::size_t RowOf(Algorithm id) {
    for (std::size_t i = 0; i < kCount; ++i)
        if (kAlgorithms[i].id == id) return i;
    throw std::invalid_argument("unknown digest algorithm");
}

const char* EvpName(Algorithm id) { return kAlgorithms[RowOf(id)].openSslName; }

// Fetched once: an implicit fetch on every call costs a provider look-up, which
// shows on small inputs. The handles live until exit on purpose (OpenSSL tears
// its providers down in its own exit handler).
const EVP_MD* Md(Algorithm id) {
    // Filled once, on first call, under the language's guarantee for static locals. The CRC row
    // and any failed fetch stay null.
    static const std::array<EVP_MD*, kCount> mds = [] {
        std::array<EVP_MD*, kCount> all{};
        for (std::size_t i = 0; i < kCount; ++i)
            if (const char* name = kAlgorithms[i].openSslName) all[i] = EVP_MD_fetch(nullptr, name, nullptr);
        return all;
    }();
    // A null here is reported on every call rather than only on the first.
    const EVP_MD* md = mds[RowOf(id)];
    if (!md) throw std::runtime_error(std::string("OpenSSL offers no ") + EvpName(id) + " digest");
    return md;
}

} // namespace

std::span<const DigestAlgorithm> Algorithms() { return kAlgorithms; }

const DigestAlgorithm& Describe(Algorithm id) { return kAlgorithms[RowOf(id)]; }

MemoryBlock Hash(Algorithm id, std::span<const std::uint8_t> data) { return Describe(id).hash(data); }

struct Hasher::State {
    EVP_MD_CTX* ctx = nullptr;
    std::uint32_t crc = 0;
    // Freeing a null context is allowed, which covers CRC hashers that never make one.
    ~State() { EVP_MD_CTX_free(ctx); }
};

// CRC-32 needs no context; State's crc starts at 0.
Hasher::Hasher(Algorithm id) : id_(id), state_(std::make_unique<State>()) {
    if (id_ == Algorithm::Crc32) return;
    state_->ctx = EVP_MD_CTX_new();
    // If this throws, the already-built state_ is destroyed, and its destructor frees any context
    // made.
    if (!state_->ctx || !EVP_DigestInit_ex2(state_->ctx, Md(id_), nullptr))
        throw std::runtime_error(std::string("OpenSSL failed to start ") + EvpName(id_));
}

Hasher::~Hasher() = default;

void Hasher::Update(std::span<const std::uint8_t> data) {
    if (id_ == Algorithm::Crc32) {
        state_->crc = Crc32(state_->crc, data);
        return;
    }
    if (!EVP_DigestUpdate(state_->ctx, data.data(), data.size()))
        throw std::runtime_error(std::string("OpenSSL failed to compute ") + EvpName(id_));
}

MemoryBlock Hasher::Final() {
    if (id_ == Algorithm::Crc32) {
        MemoryBlock out = Crc32Block(state_->crc);
        // Zeroed so the next Update begins a new CRC.
        state_->crc = 0;
        return out;
    }
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // Init with a null type restarts the context with the digest it already holds.
    if (!EVP_DigestFinal_ex(state_->ctx, out, &len) || !EVP_DigestInit_ex2(state_->ctx, nullptr, nullptr))
        throw std::runtime_error(std::string("OpenSSL failed to compute ") + EvpName(id_));
    return MemoryBlock::FromBytes(out, len);
}

} // namespace platform::crypto
