// The hashing library: CRC-32 and the MD5, SHA-1, SHA-2 and SHA-3 digests.
// One table lists every algorithm with all that is said of it; callers (the
// transforms and their menus, tests, benchmarks) iterate it instead of naming
// algorithms one by one, so a new digest is one more row.
#pragma once

#include "platform/data/MemoryBlock.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace platform::crypto {

enum class Algorithm { Crc32, Md5, Sha1, Sha256, Sha512, Sha3_256, Sha3_512 };

struct DigestAlgorithm {
    Algorithm id;
    std::string_view caption;    // as menus show it, e.g. "SHA-3 256"
    std::string_view tag;        // the operation tag that selects it, e.g. "to_SHA3_256"
    const char* openSslName;     // OpenSSL's name of the digest; none for CRC-32 (our own)
    std::size_t size;            // digest length in bytes
    MemoryBlock (*hash)(std::span<const std::uint8_t> data);
};

// Every algorithm, in menu order.
std::span<const DigestAlgorithm> Algorithms();
const DigestAlgorithm& Describe(Algorithm id);

// The digest bytes of `data` (CRC-32: its 4 bytes big-endian, as tools print it).
MemoryBlock Hash(Algorithm id, std::span<const std::uint8_t> data);

// Incremental form for data that arrives in pieces; gives the same bytes as Hash.
class Hasher {
public:
    explicit Hasher(Algorithm id);
    ~Hasher();
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;

    void Update(std::span<const std::uint8_t> data);
    // The digest of everything passed so far; the hasher then starts afresh.
    MemoryBlock Final();

private:
    struct State;
    Algorithm id_;
    std::unique_ptr<State> state_;
};

} // namespace platform::crypto
