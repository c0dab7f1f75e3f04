// Digests and CRC-32 against published vectors, the incremental form against
// the one-shot form, and every algorithm against python3's hashlib and zlib.
#include "platform/crypto/Crc32.h"
#include "platform/crypto/Digest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>
#include <random>
#include <string>
#include <vector>

using platform::MemoryBlock;
using namespace platform::crypto;

namespace {

// Views the string's characters as bytes without copying, so the span is valid only while the
// string lives.
std::span<const std::uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Lower-case hex, two digits per byte with the high nibble first: 0xcb becomes "cb".
std::string Hex(const MemoryBlock& b) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::uint8_t c : b.Span()) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The same seed always gives the same bytes, each the low 8 bits of one mt19937 output, so a
// failure repeats from run to run.
std::vector<std::uint8_t> RandomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>(rng());
    return v;
}

// Built once and used wherever a row's input is "*".
const std::string kMillionA(1000000, 'a');

struct Vector {
    Algorithm id;
    std::string_view input;
    std::string_view hex;
};

// RFC 1321 appendix A.5 (MD5); FIPS 180-4 examples via NIST CSRC (SHA-1, SHA-256,
// SHA-512); FIPS 202 examples via NIST CSRC (SHA3-256, SHA3-512): empty, "abc",
// and one million "a" (input "*" below).
const Vector kVectors[] = {
    {Algorithm::Md5, "", "d41d8cd98f00b204e9800998ecf8427e"},
    {Algorithm::Md5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {Algorithm::Md5, "*", "7707d6ae4e027c70eea2a935c2296f21"},
    {Algorithm::Sha1, "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {Algorithm::Sha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {Algorithm::Sha1, "*", "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    {Algorithm::Sha256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {Algorithm::Sha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {Algorithm::Sha256, "*", "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {Algorithm::Sha512, "",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
    {Algorithm::Sha512, "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    {Algorithm::Sha512, "*",
     "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
    {Algorithm::Sha3_256, "", "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"},
    {Algorithm::Sha3_256, "abc", "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
    {Algorithm::Sha3_256, "*", "5c8875ae474a3634ba4fd55ec85bffd661f32aca75c6d699d0cdcb6c115891c1"},
    {Algorithm::Sha3_512, "",
     "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a615b2123af1f5f94c11e3e9402c3ac558f500199d95b6d3e301758586281dcd26"},
    {Algorithm::Sha3_512, "abc",
     "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e3934057340b4cf408d5a56592f8274eec53f0"},
    {Algorithm::Sha3_512, "*",
     "3c3a876da14034ab60627c077bb98f7e120a2a5370212dffb3385a18d4f38859ed311d0a9d5141ce9cc5c66ee689b266a8aa18ace8282a0e0db596c90b0a7b87"},
    // CRC-32 check value (zlib/gzip/PNG polynomial), its bytes big-endian; empty input is 0.
    {Algorithm::Crc32, "123456789", "cbf43926"},
    {Algorithm::Crc32, "", "00000000"},
};

} // namespace

TEST(Digest, PublishedVectors) {
    for (const Vector& v : kVectors) {
        // "*" in the table stands for the million-byte input, which is too long to write inline.
        const std::string_view input = v.input == "*" ? std::string_view(kMillionA) : v.input;
        const MemoryBlock digest = Hash(v.id, Bytes(input));
        EXPECT_TRUE(digest.IsPresent());
        // The size must match the table: MD5's 32 hex digits are 16 bytes.
        EXPECT_EQ(digest.Size(), Describe(v.id).size) << Describe(v.id).caption;
        // Only the first 10 input bytes are printed, so a failure does not dump a million
        // characters.
        EXPECT_EQ(Hex(digest), v.hex) << Describe(v.id).caption << " of " << input.substr(0, 10);
    }
}

TEST(Digest, TableListsEachAlgorithmOnceInMenuOrder) {
    std::vector<std::string_view> names;
    std::map<Algorithm, int> seen;
    for (const DigestAlgorithm& a : Algorithms()) {
        names.push_back(a.caption);
        ++seen[a.id];
        // Describe must return a reference into the same table that Algorithms walks, not a copy.
        EXPECT_EQ(&Describe(a.id), &a);
    }
    // Menu order puts CRC32 first and then alternates SHA-2 and SHA-3 at each size.
    EXPECT_EQ(names, (std::vector<std::string_view>{"CRC32", "MD5", "SHA-1", "SHA-2 256", "SHA-3 256", "SHA-2 512",
                                                    "SHA-3 512"}));
    // Each count of 1 shows that no algorithm appears twice.
    for (const auto& [id, count] : seen) EXPECT_EQ(count, 1);
}

TEST(Digest, IncrementalMatchesOneShotAndRestartsAfterFinal) {
    // The data comes from seed 7 and the chunk sizes from seed 11. Chunk sizes run from 0 to 4999,
    // so empty updates occur too, and min clips the last chunk to what is left.
    const auto data = RandomBytes(300000, 7);
    std::mt19937 rng(11);
    for (const DigestAlgorithm& a : Algorithms()) {
        const MemoryBlock whole = a.hash(data);
        Hasher h(a.id);
        for (int round = 0; round < 2; ++round) { // second round checks the reset after Final
            std::size_t pos = 0;
            while (pos < data.size()) {
                const std::size_t n = std::min<std::size_t>(rng() % 5000, data.size() - pos);
                h.Update(std::span(data).subspan(pos, n));
                pos += n;
            }
            // Final both returns the digest and resets the hasher, so the second round starts from
            // nothing.
            EXPECT_TRUE(h.Final().ContentEquals(whole)) << a.caption << " round " << round;
        }
        // Nothing fed: the digest of zero bytes.
        EXPECT_TRUE(h.Final().ContentEquals(a.hash({}))) << a.caption;
    }
}

TEST(Digest, Crc32ChainsAcrossChunks) {
    const auto data = RandomBytes(1 << 16, 3);
    // Crc32 takes the running value as its first argument; 0 starts a new sum.
    const std::uint32_t whole = Crc32(0, data);
    // Cut 0 makes the head empty and 65535 leaves a one-byte tail. Feeding the head's sum back in
    // as the start for the tail must give the whole buffer's sum.
    for (std::size_t cut : {0u, 1u, 15u, 64u, 4095u, 65535u}) {
        const auto head = std::span(data).first(cut);
        const auto tail = std::span(data).subspan(cut);
        EXPECT_EQ(Crc32(Crc32(0, head), tail), whole) << cut;
    }
}

// Sizes around the block boundaries (MD5/SHA-1/SHA-256 64 bytes, SHA-512 128,
// SHA3-256 136, SHA3-512 72) plus a larger buffer, checked against python3.
TEST(Digest, AgreesWithPythonHashlibAndZlib) {
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty()) GTEST_SKIP() << "python3 not found";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Under the usual Merkle–Damgård padding, 55 bytes plus the 0x80 byte and an 8-byte length
    // still fit one 64-byte block, but 56 do not. With SHA-512's 128-byte block and 16-byte
    // length, the same split falls between 111 and 112.
    const std::size_t sizes[] = {0, 1, 3, 55, 56, 63, 64, 65, 71, 72, 111, 112, 127, 128, 135, 136, 137, 1000, 100003};
    std::vector<std::vector<std::uint8_t>> corpus;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        // Each buffer gets seed 100+i and is written to a file named by its index i, which the
        // script opens by that number.
        corpus.push_back(RandomBytes(sizes[i], 100 + static_cast<std::uint32_t>(i)));
        QFile f(dir.filePath(QString::number(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(corpus.back().data()), static_cast<qint64>(corpus.back().size()));
    }
    // Prints one line per file: CRC-32 as 8 hex digits, then the digests. The column order must
    // stay the same as Algorithms(), because column k is compared with entry k.
    const char* script = R"(
import hashlib, sys, zlib, os
d = sys.argv[1]
for i in range(int(sys.argv[2])):
    b = open(os.path.join(d, str(i)), 'rb').read()
    out = ['%08x' % zlib.crc32(b)]
    out += [hashlib.new(n, b).hexdigest() for n in ('md5', 'sha1', 'sha256', 'sha3_256', 'sha512', 'sha3_512')]
    print(' '.join(out))
)";
    QProcess p;
    p.start(python, {"-c", script, dir.path(), QString::number(corpus.size())});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // trimmed drops the final newline, so the split gives exactly one line per file.
    const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(static_cast<std::size_t>(lines.size()), corpus.size());
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        const QList<QByteArray> expected = lines[static_cast<qsizetype>(i)].split(' ');
        // A column count different from the table's size stops the test before columns are matched
        // to the wrong algorithm.
        ASSERT_EQ(static_cast<std::size_t>(expected.size()), Algorithms().size());
        for (std::size_t k = 0; k < Algorithms().size(); ++k) {
            const DigestAlgorithm& a = Algorithms()[k];
            EXPECT_EQ(Hex(a.hash(corpus[i])), expected[static_cast<qsizetype>(k)].toStdString())
                << a.caption << " of " << sizes[i] << " bytes";
        }
    }
}
