// Cross-check against Python's base64, binascii, quopri and urllib.parse.
#include "CodecTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace platform::codecs;
using namespace codectest;
namespace fs = std::filesystem;

namespace {

// Opened in binary mode so bytes go out unchanged, with no line-end translation.
void WriteFile(const fs::path& p, std::span<const std::uint8_t> bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
}

// True for a CR not followed by LF or an LF not preceded by CR: "a\nb" is true at index 1, while
// "a\r\nb" is false.
bool HasLoneLineEnd(const Bytes& b) {
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (b[i] == '\r' && (i + 1 == b.size() || b[i + 1] != '\n')) return true;
        if (b[i] == '\n' && (i == 0 || b[i - 1] != '\r')) return true;
    }
    return false;
}

class PythonCrossCheck : public AllTiers {};
TARNEX_ALL_TIERS(PythonCrossCheck);

TEST_P(PythonCrossCheck, AgreesWithPythonOnAGeneratedCorpus) {
    if (std::system("python3 -c pass > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";

    // The folder name holds the process id and the tier name, so runs for different tiers or
    // processes write to separate folders; remove_all then clears anything left from an earlier
    // run.
    const fs::path dir = fs::temp_directory_path() / ("tarnex_codecs_" + std::to_string(::getpid()) + platform::cpu::TierName(GetParam()));
    fs::remove_all(dir);
    fs::create_directories(dir);

    std::mt19937 rng(1234);
    std::vector<Bytes> corpus;
    // 57 bytes encode to exactly 76 base64 characters (57 / 3 * 4), one full line at width 76,
    // while 58 spills onto a second line.
    for (std::size_t n : {0u, 1u, 2u, 3u, 57u, 58u, 100u, 1000u, 5000u}) corpus.push_back(RandomBytes(rng, n));
    for (std::size_t n : {76u, 78u, 5000u}) corpus.push_back(AsciiLines(rng, n));
    // Erasing every CR leaves text whose line ends are all lone LFs.
    Bytes lfText = AsciiLines(rng, 3000, 100);
    std::erase(lfText, '\r');
    corpus.push_back(lfText);
    // Random bytes with every CR and LF removed, so this entry has no lone line ends.
    Bytes noLineEnds = RandomBytes(rng, 4000);
    std::erase_if(noLineEnds, [](std::uint8_t c) { return c == '\r' || c == '\n'; });
    corpus.push_back(noLineEnds);

    for (std::size_t k = 0; k < corpus.size(); ++k) {
        const std::string s = std::to_string(k);
        WriteFile(dir / ("in_" + s + ".bin"), corpus[k]);
        WriteFile(dir / ("ours_b64_" + s + ".txt"), EncodeBase64(corpus[k], 76).Span());
        WriteFile(dir / ("ours_hex_" + s + ".txt"), EncodeHex(corpus[k]).Span());
        WriteFile(dir / ("ours_url_" + s + ".txt"), EncodeURLComponent(corpus[k]).Span());
        WriteFile(dir / ("ours_qp_" + s + ".txt"), EncodeQuotedPrintable(corpus[k]).Span());
    }
    // The loop below reads a py_ and a pydec_ file for each entry and codec from this folder, so
    // the script must write them all; a nonzero exit fails the test here.
    const std::string cmd = "python3 \"" CODECS_TEST_DIR "/python_cross_check.py\" \"" + dir.string() + "\"";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    for (std::size_t k = 0; k < corpus.size(); ++k) {
        SCOPED_TRACE("corpus entry " + std::to_string(k));
        const std::string s = std::to_string(k);
        const Bytes& data = corpus[k];
        // Formats without choices: byte for byte.
        EXPECT_EQ(ToBytes(EncodeBase64(data, 76)), ReadFile(dir / ("py_b64_" + s + ".txt")));
        EXPECT_EQ(ToBytes(EncodeHex(data)), ReadFile(dir / ("py_hex_" + s + ".txt")));
        EXPECT_EQ(ToBytes(EncodeURLComponent(data)), ReadFile(dir / ("py_url_" + s + ".txt")));
        // Python decodes what we wrote.
        for (const char* codec : {"b64", "hex", "url", "qp"})
            EXPECT_EQ(ReadFile(dir / (std::string("pydec_") + codec + "_" + s + ".bin")), data) << codec;
        // We decode what Python wrote. Python's quoted-printable encoder turns lone
        // line ends into line breaks, so only data without them round-trips there.
        using Decoder = DecodeResult (*)(std::span<const std::uint8_t>);
        const std::pair<const char*, Decoder> decoders[] = {
            {"b64", DecodeBase64}, {"hex", DecodeHex}, {"url", DecodeURLComponent}, {"qp", DecodeQuotedPrintable}};
        for (const auto& [codec, decode] : decoders) {
            // Quoted-printable is skipped for data with lone line ends, except the LF-only text,
            // which is still decoded and compared.
            if (std::string(codec) == "qp" && HasLoneLineEnd(data) && data != lfText) continue;
            const Bytes text = ReadFile(dir / (std::string("py_") + codec + "_" + s + ".txt"));
            const DecodeResult r = decode(text);
            ASSERT_TRUE(r.Ok()) << codec << ": " << r.Error().Message();
            EXPECT_EQ(ToBytes(r.Bytes()), data) << codec;
        }
    }
    // Reached only when no ASSERT above failed, because a failed ASSERT returns from the test and
    // leaves the folder in place.
    fs::remove_all(dir);
}

} // namespace
