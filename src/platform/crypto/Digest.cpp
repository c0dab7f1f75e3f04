#include "platform/crypto/Digest.h"

#include "platform/crypto/Crc32.h"

#include <openssl/evp.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

namespace platform::crypto {

namespace {

const char* EvpName(Algorithm id) {
    switch (id) {
    case Algorithm::Md5: return "MD5";
    case Algorithm::Sha1: return "SHA1";
    case Algorithm::Sha256: return "SHA2-256";
    case Algorithm::Sha512: return "SHA2-512";
    case Algorithm::Sha3_256: return "SHA3-256";
    case Algorithm::Sha3_512: return "SHA3-512";
    case Algorithm::Crc32: break;
    }
    return nullptr;
}

// Fetched once: an implicit fetch on every call costs a provider look-up, which
// shows on small inputs. The handles live until exit on purpose (OpenSSL tears
// its providers down in its own exit handler).
const EVP_MD* Md(Algorithm id) {
    static const std::array<EVP_MD*, 7> mds = [] {
        std::array<EVP_MD*, 7> all{};
        for (int i = 0; i < 7; ++i)
            if (const char* name = EvpName(static_cast<Algorithm>(i))) all[i] = EVP_MD_fetch(nullptr, name, nullptr);
        return all;
    }();
    const EVP_MD* md = mds[static_cast<int>(id)];
    if (!md) throw std::runtime_error(std::string("OpenSSL offers no ") + EvpName(id) + " digest");
    return md;
}

MemoryBlock Crc32Block(std::uint32_t crc) {
    const std::uint8_t bytes[4] = {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), std::uint8_t(crc >> 8),
                                   std::uint8_t(crc)};
    return MemoryBlock::FromBytes(bytes, 4);
}

template <Algorithm A>
MemoryBlock HashWith(std::span<const std::uint8_t> data) {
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

constexpr DigestAlgorithm kAlgorithms[] = {
    {Algorithm::Crc32, "CRC32", 4, &HashWith<Algorithm::Crc32>},
    {Algorithm::Md5, "MD5", 16, &HashWith<Algorithm::Md5>},
    {Algorithm::Sha1, "SHA-1", 20, &HashWith<Algorithm::Sha1>},
    {Algorithm::Sha256, "SHA-2 256", 32, &HashWith<Algorithm::Sha256>},
    {Algorithm::Sha3_256, "SHA-3 256", 32, &HashWith<Algorithm::Sha3_256>},
    {Algorithm::Sha512, "SHA-2 512", 64, &HashWith<Algorithm::Sha512>},
    {Algorithm::Sha3_512, "SHA-3 512", 64, &HashWith<Algorithm::Sha3_512>},
};

} // namespace

std::span<const DigestAlgorithm> Algorithms() { return kAlgorithms; }

const DigestAlgorithm& Describe(Algorithm id) {
    for (const auto& a : kAlgorithms)
        if (a.id == id) return a;
    throw std::invalid_argument("unknown digest algorithm");
}

MemoryBlock Hash(Algorithm id, std::span<const std::uint8_t> data) { return Describe(id).hash(data); }

struct Hasher::State {
    EVP_MD_CTX* ctx = nullptr;
    std::uint32_t crc = 0;
    ~State() { EVP_MD_CTX_free(ctx); }
};

Hasher::Hasher(Algorithm id) : id_(id), state_(std::make_unique<State>()) {
    if (id_ == Algorithm::Crc32) return;
    state_->ctx = EVP_MD_CTX_new();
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
        state_->crc = 0;
        return out;
    }
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!EVP_DigestFinal_ex(state_->ctx, out, &len) || !EVP_DigestInit_ex2(state_->ctx, nullptr, nullptr))
        throw std::runtime_error(std::string("OpenSSL failed to compute ") + EvpName(id_));
    return MemoryBlock::FromBytes(out, len);
}

} // namespace platform::crypto
