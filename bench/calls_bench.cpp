// Whole EncodeData/DecodeData calls, new result block included, against Qt's
// QByteArray calls, each result on pages never used before on both sides; and
// the peak memory of one call; and each workbench encode/decode call against
// the codec's own whole call.
#include "BenchSupport.h"

#include "platform/codecs/Codecs.h"
#include "workbench/Transforms.h"

#include <QByteArray>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <deque>
#include <fstream>
#include <string>

namespace {

using platform::MemoryBlock;

QByteArray ToQt(const MemoryBlock& b) {
    return QByteArray(reinterpret_cast<const char*>(b.Data()), static_cast<qsizetype>(b.Size()));
}

// Resident and peak resident bytes of this process, from /proc/self/status.
std::size_t StatusBytes(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stoull(line.substr(key.size())) * 1024;  // "NNN kB"
    return 0;
}

// Starts a new peak (VmHWM) at the current resident size; false where the kernel does not allow it.
bool ResetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

// `rss_<op>/ours`: how far one call raises the peak resident size above what
// was resident before it (the input is resident already). Reported with the
// allowance: the result's size plus 1 MiB.
template <typename Call>
void RegisterPeakMemory(const std::string& op, Call call) {
    benchmark::RegisterBenchmark(("rss_" + op + "/ours").c_str(), [call](benchmark::State& state) {
        for (auto _ : state) {
            const bool ok = ResetPeak();
            const std::size_t before = StatusBytes("VmRSS");
            const MemoryBlock result = call();
            const std::size_t peak = StatusBytes("VmHWM");
            if (!ok) {
                state.SkipWithError("cannot reset the peak resident size");
                break;
            }
            state.counters["rss_growth"] = static_cast<double>(peak > before ? peak - before : 0);
            state.counters["rss_limit"] = static_cast<double>(result.Size() + (1u << 20));
        }
    })->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
}

void RegisterAll() {
    const std::size_t n = bench::InputBytes();
    static const MemoryBlock data = [n] {
        const auto v = bench::RandomBytes(n);
        return MemoryBlock::FromBytes(v.data(), v.size());
    }();
    static const QByteArray qData = ToQt(data);
    static const MemoryBlock b64 = tarnex::EncodeData("to_base64", data);
    static const QByteArray qB64 = ToQt(b64);
    static const MemoryBlock hex = tarnex::EncodeData("to_hex", data);
    static const QByteArray qHex = ToQt(hex);

    bench::Register("call_b64_encode", "ours", n, [] {
        benchmark::DoNotOptimize(tarnex::EncodeData("to_base64", data));
    });
    bench::Register("call_b64_encode", "ref", n, [] { benchmark::DoNotOptimize(qData.toBase64()); });
    bench::Register("call_b64_decode", "ours", b64.Size(), [] {
        benchmark::DoNotOptimize(tarnex::DecodeData("from_base64", platform::String(b64)));
    });
    bench::Register("call_b64_decode", "ref", b64.Size(), [] { benchmark::DoNotOptimize(QByteArray::fromBase64(qB64)); });
    bench::Register("call_hex_encode", "ours", n, [] {
        benchmark::DoNotOptimize(tarnex::EncodeData("to_hex", data));
    });
    bench::Register("call_hex_encode", "ref", n, [] { benchmark::DoNotOptimize(qData.toHex()); });
    bench::Register("call_hex_decode", "ours", hex.Size(), [] {
        benchmark::DoNotOptimize(tarnex::DecodeData("from_hex", platform::String(hex)));
    });
    bench::Register("call_hex_decode", "ref", hex.Size(), [] { benchmark::DoNotOptimize(QByteArray::fromHex(qHex)); });

    // Each workbench call against the codec's own whole call on the same bytes:
    // what the workbench adds around the codec (look-up, text reading, result).
    for (const platform::codecs::CodecInfo& c : platform::codecs::AllCodecs()) {
        const std::string encodeTag(c.encodeTag), decodeTag(c.decodeTag);
        static std::deque<MemoryBlock> inputs;  // lives for the whole run
        const MemoryBlock* encoded = &inputs.emplace_back(c.encode(data.Span()));
        bench::Register("wb_" + encodeTag, "ours", n,
                        [encodeTag] { benchmark::DoNotOptimize(tarnex::EncodeData(encodeTag, data)); });
        bench::Register("wb_" + encodeTag, "ref", n, [&c] { benchmark::DoNotOptimize(c.encode(data.Span())); });
        bench::Register("wb_" + decodeTag, "ours", encoded->Size(), [decodeTag, encoded] {
            benchmark::DoNotOptimize(tarnex::DecodeData(decodeTag, platform::String(*encoded)));
        });
        bench::Register("wb_" + decodeTag, "ref", encoded->Size(),
                        [&c, encoded] { benchmark::DoNotOptimize(c.decode(encoded->Span())); });
    }

    RegisterPeakMemory("call_b64_encode", [] { return tarnex::EncodeData("to_base64", data); });
    RegisterPeakMemory("call_b64_decode", [] {
        return tarnex::DecodeData("from_base64", platform::String(b64)).Bytes();
    });
    RegisterPeakMemory("call_hex_encode", [] { return tarnex::EncodeData("to_hex", data); });
    RegisterPeakMemory("call_hex_decode", [] {
        return tarnex::DecodeData("from_hex", platform::String(hex)).Bytes();
    });
}

} // namespace

int main(int argc, char** argv) {
    // Results get pages of their own, never reused ones.
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    RegisterAll();
    return bench::RunRegistered(argc, argv);
}
