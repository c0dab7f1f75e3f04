// Exact data from file to file: for every kind of file, open (or drop) then
// save gives the same bytes, hashing gives what python's hashlib and zlib
// give, encoding gives the encoding of the file's own bytes, and decoding
// that text then saving gives the original again. After the user edits a
// text, encode and hash work on it in its own encoding, mark and line ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>

#include <QByteArray>
#include <QTest>

#include "AppDriver.h"

namespace tarnex::test {
namespace {

// One test input: name is both its file name under "in" and "out" and its key in python's results;
// binary says whether the binary view, not the text view, is expected.
struct Fixture {
    std::string name;
    std::string bytes;
    bool binary;
};

// Writes each UTF-16 code unit as two bytes, high byte first when bigEndian; e.g. 0x20AC gives
// 0x20 0xAC, or 0xAC 0x20 little-endian. No byte order mark is added; the fixtures prepend it.
std::string Utf16(const std::u16string& text, bool bigEndian) {
    std::string out;
    for (char16_t c : text) {
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

// Writes each code point as four bytes, least significant first; e.g. 0x1F600 gives 00 F6 01 00.
std::string Utf32le(const std::u32string& text) {
    std::string out;
    for (char32_t c : text)
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((c >> (8 * i)) & 0xFF);
    return out;
}

std::vector<Fixture> Fixtures() {
    std::string nulText(6000, 'a');
    // The NUL sits at byte 5500, and the fixture still expects the text view, so a NUL this far in
    // must not make the file binary.
    nulText[5500] = '\0';
    std::string random(4096, '\0');
    // A fixed seed gives the same bytes on every run.
    std::mt19937 rng(20261212);
    for (char& c : random)
        c = static_cast<char>(rng() & 0xFF);
    random[3] = '\x01';  // binary for sure
    // The separate "a" literal keeps it from being read as part of the preceding hex escape, since
    // hex escapes take every hex digit that follows.
    static constexpr char kPngHead[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0\x1f\xf3\xff" "a";
    // sizeof - 1 drops only the terminating NUL; building from the bare pointer would stop at the
    // first embedded NUL.
    const std::string png = std::string(kPngHead, sizeof kPngHead - 1) + random.substr(0, 200);
    return {
        {"empty", "", false},
        {"ascii-lf", "first line\nsecond line\n", false},
        {"ascii-crlf", "first line\r\nsecond line\r\n", false},
        {"lone-cr", "one\rtwo\rthree", false},
        {"utf8-bom", "\xEF\xBB\xBF" "gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\r\n", false},
        {"utf8", "gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\n", false},
        {"utf16le-bom", "\xFF\xFE" + Utf16(u"h\u00e9llo \u20ac\r\nline", false), false},
        {"utf16be-bom", "\xFE\xFF" + Utf16(u"h\u00e9llo \u20ac\r\nline", true), false},
        {"utf32le-bom", std::string("\xFF\xFE\0\0", 4) + Utf32le(U"h\u00e9llo \U0001F600\n"), false},
        {"cp1252-odd", "caf\xE9!", false},
        {"cp1252-even", "caf\xE9 au lait \x80\x9F", false},
        {"nul-after-5001", nulText, false},
        {"png", png, true},
        {"random", random, true},
    };
}

// What python computes for each file: the seven digests, Base64 (76 columns,
// CR LF between lines) and upper-case hexadecimal. One run for all files.
std::map<std::string, std::map<std::string, std::string>> PythonExpectations(const TempFolder& folder,
                                                                             const std::vector<Fixture>& fixtures) {
    // Prints one line per file and key, as name, key and value separated by tabs. CR LF inside the
    // wrapped Base64 is printed as '|' so each value stays on one line; '|' never occurs in Base64
    // or hex, so turning it back below loses nothing.
    std::ostringstream script;
    script << "import base64, binascii, hashlib, zlib, sys\n"
              "for name in sys.argv[2:]:\n"
              "    d = open(sys.argv[1] + '/' + name, 'rb').read()\n"
              "    b = base64.b64encode(d).decode()\n"
              "    rows = {\n"
              "        'CRC32': '%08x' % (zlib.crc32(d) & 0xffffffff),\n"
              "        'MD5': hashlib.md5(d).hexdigest(),\n"
              "        'SHA-1': hashlib.sha1(d).hexdigest(),\n"
              "        'SHA-2 256': hashlib.sha256(d).hexdigest(),\n"
              "        'SHA-3 256': hashlib.sha3_256(d).hexdigest(),\n"
              "        'SHA-2 512': hashlib.sha512(d).hexdigest(),\n"
              "        'SHA-3 512': hashlib.sha3_512(d).hexdigest(),\n"
              "        'to BASE64': '\\r\\n'.join(b[i:i + 76] for i in range(0, len(b), 76)),\n"
              "        'to HEX': binascii.hexlify(d).decode().upper(),\n"
              "    }\n"
              "    for k, v in rows.items():\n"
              "        print(name + '\\t' + k + '\\t' + v.replace('\\r\\n', '|'))\n";
    WriteFile(folder.File("expect.py"), script.str());
    // The script joins argv[1], '/' and each name, so only bare fixture names are passed. The
    // command is not quoted, so it relies on paths without spaces or shell characters.
    std::string command = "python3 " + folder.File("expect.py") + " " + folder.Path() + "/in";
    for (const Fixture& f : fixtures)
        command += " " + f.name;
    std::map<std::string, std::map<std::string, std::string>> expected;
    FILE* out = popen(command.c_str(), "r");
    // An empty map makes the caller's size check fail with its own message.
    if (!out)
        return expected;
    std::string all;
    char chunk[4096];
    // Reads until fread returns 0, at end of output or on error.
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, out))
        all.append(chunk, n);
    pclose(out);
    std::istringstream lines(all);
    std::string line;
    while (std::getline(lines, line)) {
        const auto a = line.find('\t'), b = line.find('\t', a + 1);
        // Skips any line without two tabs, such as stray output.
        if (a == std::string::npos || b == std::string::npos)
            continue;
        std::string value = line.substr(b + 1);
        // For a 100-byte file, Base64 is 136 characters, so one '|' after column 76 becomes one CR
        // LF.
        for (std::size_t at; (at = value.find('|')) != std::string::npos;)
            value.replace(at, 1, "\r\n");
        expected[line.substr(0, a)][line.substr(a + 1, b - a - 1)] = value;
    }
    return expected;
}

bool PythonChecks(const std::string& script) {
    TempFolder folder;
    WriteFile(folder.File("check.py"), script);
    // True only when python exits with 0; the check script exits with its bad flag.
    return std::system(("python3 " + folder.File("check.py")).c_str()) == 0;
}

// Equal bytes; on a difference, where it starts instead of both whole texts.
testing::AssertionResult Same(const std::string& actual, const std::string& expected) {
    if (actual == expected)
        return testing::AssertionSuccess();
    std::size_t at = 0;
    // at ends as the length of the common prefix: "abc" against "abd" gives 2. When one string is
    // a prefix of the other, it ends as the shorter size.
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    return testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                       << ", first difference at byte " << at;
}

// Each name must match both the app's hash name and a key in the python script.
const char* const kDigests[] = {"CRC32", "MD5", "SHA-1", "SHA-2 256", "SHA-3 256", "SHA-2 512", "SHA-3 512"};
// Each pair is an encoding and the decoding that undoes it, chosen by menu text. Only BASE64 and
// HEX have python reference values; the other two are checked by python decoding them back.
const std::pair<const char*, const char*> kCodecs[] = {{"to BASE64", "from BASE64"},
                                                       {"to HEX", "from HEX"},
                                                       {"to Quoted Printable text", "from Quoted Printable text"},
                                                       {"to URL encoded text", "from URL encoded text"}};

TEST(ExactData, EveryKindOfFileSurvivesOpenDropEncodeDecodeHashAndSave) {
    if (std::system("python3 -c 'import hashlib' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is needed for the reference digests and encodings";
    const std::vector<Fixture> fixtures = Fixtures();
    TempFolder folder;
    std::filesystem::create_directories(folder.File("in"));
    for (const Fixture& f : fixtures)
        WriteFile(folder.File("in/" + f.name), f.bytes);
    auto expected = PythonExpectations(folder, fixtures);
    // Every fixture must have printed rows. A failed popen or script leaves the map short.
    ASSERT_EQ(expected.size(), fixtures.size()) << "python3 gave no reference values";

    std::ostringstream qpUrlCheck;
    // Gathers one python check per written quoted-printable and URL text, run once after all
    // fixtures.
    qpUrlCheck << "import quopri, urllib.parse, sys\nbad = 0\n";

    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        const std::string path = folder.File("in/" + f.name);
        // Each fixture is loaded twice, by Open and by Drop, each time into a fresh AppDriver.
        for (bool drop : {false, true}) {
            SCOPED_TRACE(drop ? "dropped" : "opened");
            AppDriver d;
            auto load = [&] {
                if (drop)
                    d.Drop(path);
                else
                    d.Open(path);
            };
            load();
            EXPECT_EQ(d.BinaryViewShown(), f.binary);
            EXPECT_EQ(d.TextViewShown(), !f.binary);
            EXPECT_EQ(d.Status(), "File '" + path + "' loaded.");

            const std::string saved = folder.File("out/" + f.name);
            std::filesystem::create_directories(folder.File("out"));
            d.Save(saved);
            EXPECT_TRUE(Same(ReadFile(saved), f.bytes)) << "open then save";

            for (const char* digest : kDigests)
                EXPECT_EQ(d.HashShown(digest), expected[f.name][digest]) << digest;
            EXPECT_TRUE(Same(d.Buffer(), f.bytes)) << "hashing leaves the bytes as they are";

            for (const auto& [encode, decode] : kCodecs) {
                SCOPED_TRACE(encode);
                // Reloading before each encoding makes each one start from the file's bytes, not
                // from the previous decode's result.
                load();
                d.Choose("tbEncode", encode);
                EXPECT_EQ(d.Status(), "Data successfully encoded.");
                EXPECT_TRUE(d.TextViewShown());
                const std::string encoded = d.Text();
                // count guards the lookup, so fixtures with no reference value for this encoding
                // add no empty entry.
                if (expected[f.name].count(encode)) {
                    EXPECT_TRUE(Same(encoded, expected[f.name][encode]));
                }
                // Written only on the opened pass, so each fixture adds one check per encoding to
                // the script.
                if (!drop && (encode == std::string("to Quoted Printable text") || encode == std::string("to URL encoded text"))) {
                    // encode[3] is the letter after "to ": 'Q' for quoted-printable, otherwise
                    // URL.
                    const std::string kind = encode[3] == 'Q' ? "qp" : "url";
                    const std::string file = folder.File("out/" + f.name + "." + kind);
                    WriteFile(file, encoded);
                    // URL text is decoded as ASCII first, so output that is not ASCII raises in
                    // python, and the script's non-zero exit fails the check.
                    qpUrlCheck << "t = open('" << file << "', 'rb').read()\n"
                               << "o = open('" << path << "', 'rb').read()\n"
                               << (kind == "qp" ? "r = quopri.decodestring(t)\n"
                                                : "r = urllib.parse.unquote_to_bytes(t.decode('ascii'))\n")
                               << "if r != o:\n    print('python decodes differently: " << file << "'); bad = 1\n";
                }
                d.Choose("tbDecode", decode);
                EXPECT_EQ(d.Status(), "Data successfully decoded.");
                // Decoding must bring back the view the file first got, as well as the bytes.
                EXPECT_EQ(d.BinaryViewShown(), f.binary);
                d.Save(saved);
                EXPECT_TRUE(Same(ReadFile(saved), f.bytes)) << "encode, decode, save";
            }
        }
    }
    // The script's exit status is bad: 0 only when every check matched.
    qpUrlCheck << "sys.exit(bad)\n";
    EXPECT_TRUE(PythonChecks(qpUrlCheck.str())) << "python reads our quoted-printable and URL text back";
}

TEST(ExactData, EditedTextIsEncodedAndHashedInItsOwnEncodingMarkAndLineEnds) {
    struct Case {
        const char* name;
        std::string file;
        std::string afterEdit;  // the file's bytes with "X", Enter, "Y" typed at the end
        const char* encodingName;
    };
    // Each expected text uses the file's own line end (CR LF, LF, lone CR) and keeps its mark, so
    // Enter must insert that same line end.
    const Case cases[] = {
        {"utf16le", "\xFF\xFE" + Utf16(u"ab\r\ncd", false), "\xFF\xFE" + Utf16(u"ab\r\ncdX\r\nY", false), "UTF16"},
        {"utf16be", "\xFE\xFF" + Utf16(u"ab\ncd", true), "\xFE\xFF" + Utf16(u"ab\ncdX\nY", true), "UTF16"},
        {"cp1252", "caf\xE9\rno", "caf\xE9\rnoX\rY", "ANSI"},
        {"utf8-bom", "\xEF\xBB\xBF" "a\r\nb", "\xEF\xBB\xBF" "a\r\nbX\r\nY", "UTF8"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(folder.File(c.name), c.file);
        AppDriver d;
        d.Open(folder.File(c.name));
        EXPECT_EQ(d.EncodingName(), c.encodingName);
        d.Type("X");
        // Enter is sent as a key press to the editor, not as typed text.
        QTest::keyClick(d.Editor(), Qt::Key_Return);
        d.Type("Y");

        // The hash covers the re-encoded bytes. For utf16le that is 2 mark bytes plus 10 code
        // units at 2 bytes each: 22 bytes.
        EXPECT_EQ(d.HashShown("MD5"), Md5Hex(c.afterEdit));
        d.Choose("tbEncode", "to BASE64");
        EXPECT_EQ(d.Text(), WrappedBase64(c.afterEdit));
    }
}

} // namespace
} // namespace tarnex::test
