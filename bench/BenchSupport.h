// Shared pieces of the benchmark programs: input size, inputs, and registration
// of "<op>/<impl>" cases (impl: ours, ref, memcpy or floor) that report bytes per second
// of input, so bench/compare can set ours against the reference and memcpy.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/data/MemoryBlock.h"

namespace bench {

// Inputs and output buffers are allocated the way the program allocates its
// blocks, and are the same for both sides of a row.
template <typename T>
struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <typename U>
    BlockAllocator(const BlockAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(platform::AllocateLarge(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { platform::FreeLarge(p, n * sizeof(T)); }
    friend bool operator==(const BlockAllocator&, const BlockAllocator&) { return true; }
};
using Bytes = std::vector<std::uint8_t, BlockAllocator<std::uint8_t>>;

// Input size: TARNEX_BENCH_MIB mebibytes (bench/compare passes 64), 8 MiB by default.
inline std::size_t InputBytes() {
    static const std::size_t bytes = [] {
        const char* env = std::getenv("TARNEX_BENCH_MIB");
        const long mib = env ? std::strtol(env, nullptr, 10) : 8;
        return static_cast<std::size_t>(mib > 0 ? mib : 8) << 20;
    }();
    return bytes;
}

// Random bytes, fixed seed.
inline Bytes RandomBytes(std::size_t n, std::uint64_t seed = 1) {
    Bytes v(n);
    std::mt19937_64 rng(seed);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t r = rng();
        std::memcpy(v.data() + i, &r, 8);
    }
    for (; i < n; ++i) v[i] = static_cast<std::uint8_t>(rng());
    return v;
}

// Printable ASCII prose in lines of 76 characters separated by CR LF.
inline Bytes AsciiText(std::size_t n, std::uint64_t seed = 2) {
    static const char* kWords[] = {"the", "data", "buffer", "of", "and", "Base64", "text", "encoding", "a",
                                   "quoted-printable", "URL", "to", "from", "value,", "hash.", "MIME", "line",
                                   "(bytes)", "2026", "is"};
    Bytes v;
    v.reserve(n + 2);
    std::mt19937_64 rng(seed);
    std::size_t column = 0;
    while (v.size() < n) {
        const char* w = kWords[rng() % std::size(kWords)];
        const std::string word = std::string(w) + ' ';
        for (char c : word) {
            v.push_back(static_cast<std::uint8_t>(c));
            if (++column == 76) {
                v.push_back('\r');
                v.push_back('\n');
                column = 0;
            }
        }
    }
    v.resize(n);
    return v;
}

// Valid UTF-8 prose: mostly ASCII with two-, three- and four-byte characters mixed in.
inline Bytes Utf8Text(std::size_t n, std::uint64_t seed = 3) {
    static const char* kPieces[] = {"plain words ", "caf\xC3\xA9 ", "na\xC3\xAFve ", "\xE2\x82\xAC" "5 ",
                                    "\xE6\x97\xA5\xE6\x9C\xAC ", "\xF0\x9F\x98\x80 ", "line\r\n", "stra\xC3\x9F" "e "};
    Bytes v;
    v.reserve(n + 16);
    std::mt19937_64 rng(seed);
    while (v.size() < n) {
        const char* p = kPieces[rng() % std::size(kPieces)];
        v.insert(v.end(), p, p + std::strlen(p));
    }
    // Cut back to a character boundary.
    while (v.size() > n || (!v.empty() && (v.back() & 0xC0) == 0x80) || (!v.empty() && v.back() >= 0xC0)) v.pop_back();
    return v;
}

// A buffer written once before timing, so page faults stay out of kernel figures.
inline Bytes TouchedBuffer(std::size_t n) { return Bytes(n, 0x5A); }

// Registers `<op>/<impl>`; `body` runs one whole operation on `inputBytes` bytes.
inline void Register(const std::string& op, const std::string& impl, std::size_t inputBytes,
                     std::function<void()> body) {
    benchmark::RegisterBenchmark((op + "/" + impl).c_str(),
                                 [inputBytes, body](benchmark::State& state) {
                                     for (auto _ : state) body();
                                     state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                                             static_cast<std::int64_t>(inputBytes));
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// `<op>/memcpy`: copying the same input into a touched buffer, the yardstick for the memory-bound kernels.
inline void RegisterMemcpy(const std::string& op, const Bytes& input) {
    auto out = std::make_shared<Bytes>(TouchedBuffer(input.size()));
    const std::uint8_t* src = input.data();
    const std::size_t n = input.size();
    Register(op, "memcpy", n, [out, src, n] {
        std::memcpy(out->data(), src, n);
        benchmark::DoNotOptimize(out->data());
        benchmark::ClobberMemory();
    });
}

// Runs the registered cases as the command line selects; 1 on an option it does not know.
inline int RunRegistered(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
