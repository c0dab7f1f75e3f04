// One rule for the bytes of a shown text, checked on the real window: for every
// kind of text file and every way of changing it, the bytes Save writes, the
// digest Hash shows, the Base64 Encode gives and the footer's label and byte
// count all agree with the text in its encoding, its mark and its line ends.
// Decoding reads the shown text without its mark; its errors name characters.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QByteArray>
#include <QString>
#include <QTest>

#include "AppDriver.h"

namespace tarnex::test {
namespace {

// The encodings the reference encoders below can write; UTF-32 is covered only in little-endian
// order.
enum class Enc { Utf8, Utf16le, Utf16be, Utf32le, Ansi };
// A text without line breaks, and a new one,'s lines end as the system's do.
#ifdef _WIN32
constexpr char16_t kSystemLineEnd[] = u"\r\n";
#else
// Used for a kind whose text has no line break, and for a cleared text that Enter types into.
constexpr char16_t kSystemLineEnd[] = u"\n";
#endif

// The reference encoders, written out plainly (Qt only for UTF-8 and code points).
std::string Encode(const std::u16string& text, Enc enc) {
    // The QString copy is used only where Qt does the work: UTF-8 output, and joining surrogate
    // pairs into code points.
    const QString q = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    std::string out;
    switch (enc) {
    case Enc::Utf8: return q.toUtf8().toStdString();
    case Enc::Utf16le:
    case Enc::Utf16be:
        // Each UTF-16 code unit is copied as two bytes, so a surrogate pair stays two units; e.g.
        // U+00E9 gives E9 00 little-endian and 00 E9 big-endian.
        for (char16_t c : text) {
            const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
            out += enc == Enc::Utf16be ? std::string{hi, lo} : std::string{lo, hi};
        }
        return out;
    case Enc::Utf32le:
        // toUcs4 joins a surrogate pair into one code point, so U+1F600 is written as the four
        // bytes 00 F6 01 00 rather than as two units.
        for (char32_t c : q.toUcs4())
            for (int i = 0; i < 4; ++i)
                out += static_cast<char>((c >> (8 * i)) & 0xFF);
        return out;
    case Enc::Ansi:
        // Only U+20AC is mapped from outside the low range, to byte 0x80. Any code point below
        // 0x100 is written as its own byte, and every other one becomes a single '?', a surrogate
        // pair included.
        for (char32_t c : q.toUcs4())
            out += c == 0x20AC ? '\x80' : c < 0x100 ? static_cast<char>(c) : '?';
        return out;
    }
    return out;
}

// The bytes a marked file of each encoding starts with. Ansi has none, so a marked Ansi kind
// writes the same bytes as an unmarked one.
std::string MarkOf(Enc enc) {
    switch (enc) {
    case Enc::Utf8: return "\xEF\xBB\xBF";
    case Enc::Utf16le: return "\xFF\xFE";
    case Enc::Utf16be: return "\xFE\xFF";
    // The length is given because the two trailing zero bytes would otherwise end the literal
    // early.
    case Enc::Utf32le: return std::string("\xFF\xFE\0\0", 4);
    case Enc::Ansi: return "";
    }
    return "";
}

// One kind of text file: its characters, how they are written, whether the mark leads them, the
// footer label the window must show on opening, and the line end Enter types in it.
struct Kind {
    const char* name;
    std::u16string text; // the characters the file holds
    Enc enc;
    bool mark;
    const char* label;
    const char16_t* lineEnd; // what Enter types: the text's own style
    // The exact bytes written to disk for the kind; e.g. utf16be gives FE FF and then two bytes
    // per code unit.
    std::string File() const { return (mark ? MarkOf(enc) : "") + Encode(text, enc); }
};

// Each kind's lineEnd matches the breaks its text already has. The last kind, written as Ansi,
// starts with bytes FF FE, the same as MarkOf(Utf16le), yet has no line break and so uses the
// system's.
const Kind kKinds[] = {
    {"utf8", u"gr\u00fc\u00dfe \u20ac\n\U0001F600", Enc::Utf8, false, "UTF8", u"\n"},
    {"utf8-mark", u"a\r\nb \u00e9", Enc::Utf8, true, "UTF8", u"\r\n"},
    {"utf16le", u"h\u00e9llo \u20ac\r\nline \U0001F600", Enc::Utf16le, true, "UTF16", u"\r\n"},
    {"utf16be", u"ab\ncd \u00e9", Enc::Utf16be, true, "UTF16", u"\n"},
    {"utf32le", u"h\u00e9\n\U0001F600", Enc::Utf32le, true, "UTF32", u"\n"},
    {"windows-1252", u"caf\u00e9\r\u20ac", Enc::Ansi, false, "ANSI", u"\r"},
    {"ascii", u"plain\r\ntext", Enc::Utf8, false, "UTF8", u"\r\n"},
    {"mark-and-controls", std::u16string(u"\u00ff\u00feA\0B", 5), Enc::Ansi, false, "ANSI", kSystemLineEnd},
};

// The bytes Save must write and the footer label expected after the edit; the byte count, the
// digest and the Base64 text are all checked against these same bytes.
struct Expected {
    std::string bytes;
    std::string label;
};

// What a user does between opening the file and saving it, and what the rule
// then makes of the text.
struct Sequence {
    const char* name;
    std::function<void(AppDriver&)> act;
    std::function<Expected(const Kind&)> expect;
};

// Types a line as a user would: Return is a key click so the window picks the line end, and the
// last character takes two bytes in UTF-8.
void TypeLine(AppDriver& d) {
    d.Type("Z");
    QTest::keyClick(d.Editor(), Qt::Key_Return);
    d.Type("\xC3\xA9");
}
// Mirrors TypeLine in characters; e.g. a lineEnd of u"\r\n" gives Z, CR, LF, U+00E9.
std::u16string Typed(const char16_t* lineEnd) { return u"Z" + std::u16string(lineEnd) + u"\u00e9"; }

// e.g. 1 gives "1 byte", while 0 gives "0 bytes" and 12 gives "12 bytes".
std::string ByteCountText(std::size_t n) { return n == 1 ? "1 byte" : std::to_string(n) + " bytes"; }

bool IsUtf16(Enc e) { return e == Enc::Utf16le || e == Enc::Utf16be; }

TEST(ShownTextBytes, SaveHashEncodeAndFooterAgreeForEveryKindOfTextAndEdit) {
    const Sequence sequences[] = {
        {"open, save", [](AppDriver&) {}, [](const Kind& k) { return Expected{k.File(), k.label}; }},
        {"open, type, save", TypeLine,
         [](const Kind& k) {
             // Typing keeps the kind's encoding, mark and label; the text only gains the typed
             // line after its last character.
             return Expected{(k.mark ? MarkOf(k.enc) : "") + Encode(k.text + Typed(k.lineEnd), k.enc), k.label};
         }},
        {"open, type, hash, save",
         [](AppDriver& d) {
             TypeLine(d);
             // Hashing here, before Save, lets the checks below show whether a hash changes the
             // bytes of an edited text.
             d.HashShown("MD5");
         },
         [](const Kind& k) {
             return Expected{(k.mark ? MarkOf(k.enc) : "") + Encode(k.text + Typed(k.lineEnd), k.enc), k.label};
         }},
        {"open, footer UTF8, save", [](AppDriver& d) { d.ChooseFooterEncoding("UTF8"); },
         [](const Kind& k) { return Expected{(k.mark ? MarkOf(Enc::Utf8) : "") + Encode(k.text, Enc::Utf8), "UTF8"}; }},
        {"open, footer UTF16, save", [](AppDriver& d) { d.ChooseFooterEncoding("UTF16"); },
         [](const Kind& k) {
             // UTF-16 is read back only with its mark; a UTF-16 text keeps its byte order.
             const Enc e = k.enc == Enc::Utf16be ? Enc::Utf16be : Enc::Utf16le;
             // There is no k.mark test here: the expected UTF-16 bytes carry the mark whatever the
             // opened file had.
             return Expected{MarkOf(e) + Encode(k.text, e), "UTF16"};
         }},
        {"open, footer Ansi, save", [](AppDriver& d) { d.ChooseFooterEncoding("Ansi"); },
         [](const Kind& k) { return Expected{Encode(k.text, Enc::Ansi), "ANSI"}; }},
        {"open, clear, type, save",
         [](AppDriver& d) {
             d.Click("tbClear");
             TypeLine(d);
         },
         [](const Kind& k) {
             // A new text: a mark only where the encoding needs one.
             const bool mark = IsUtf16(k.enc) || k.enc == Enc::Utf32le;
             return Expected{(mark ? MarkOf(k.enc) : "") + Encode(Typed(kSystemLineEnd), k.enc), k.label};
         }},
    };

    TempFolder folder;
    for (const Kind& kind : kKinds) {
        const std::string path = folder.File(kind.name);
        // Written once per kind; each sequence opens it in a new driver, so no edit carries over
        // to the next sequence.
        WriteFile(path, kind.File());
        for (const Sequence& seq : sequences) {
            SCOPED_TRACE(std::string(kind.name) + ": " + seq.name);
            const Expected expected = seq.expect(kind);
            AppDriver d;
            d.Open(path);
            ASSERT_TRUE(d.TextViewShown());
            // The expectations are built from kind.label, so opening must already show that label.
            ASSERT_EQ(d.EncodingName(), kind.label);
            seq.act(d);

            EXPECT_EQ(d.EncodingName(), expected.label);
            EXPECT_EQ(d.ByteCount(), ByteCountText(expected.bytes.size()));
            d.Save(folder.File("saved"));
            EXPECT_EQ(ReadFile(folder.File("saved")), expected.bytes) << "saved bytes";
            EXPECT_EQ(d.HashShown("MD5"), Md5Hex(expected.bytes)) << "shown digest";
            d.Save(folder.File("saved"));
            // Saving again after the digest was shown checks that computing it left the bytes as
            // they were.
            EXPECT_EQ(ReadFile(folder.File("saved")), expected.bytes) << "hashing changed the bytes";
            EXPECT_EQ(d.ByteCount(), ByteCountText(expected.bytes.size()));
            d.Click("tbEncode");
            EXPECT_EQ(d.Text(), WrappedBase64(expected.bytes)) << "Base64";
            d.Click("tbUndo");
            // Undo after Encode must bring back exactly the expected bytes, not a re-encoded form
            // of the text.
            EXPECT_EQ(d.Buffer(), expected.bytes) << "undo of the encoding";
        }
    }
}

TEST(ShownTextBytes, EncodedTextWithAMarkDecodesToItsBytes) {
    std::string payload;
    // The bytes are i*7 cut down to a char, so values wrap past 255 (e.g. i=40 gives 280, byte
    // 24). The tail adds E9 FF, which is not valid UTF-8, along with '=' and a CR LF pair.
    for (int i = 0; i < 90; ++i)
        payload += static_cast<char>(i * 7);
    payload += "\xE9\xFF caf\xC3\xA9=\r\n";
    const struct {
        const char* encode;
        const char* decode;
        const char* after; // what a text editor puts after the last line
    } codecs[] = {{"to BASE64", "from BASE64", "\r\n"},
                  {"to HEX", "from HEX", "\r\n"},
                  {"to Quoted Printable text", "from Quoted Printable text", ""},
                  {"to URL encoded text", "from URL encoded text", ""}};
    const Enc forms[] = {Enc::Utf8, Enc::Utf16le, Enc::Utf16be};

    TempFolder folder;
    WriteFile(folder.File("payload"), payload);
    for (const auto& codec : codecs) {
        std::string encoded;
        {
            // The encoded text is made in a window of its own, then written below as a new file in
            // each form.
            AppDriver d;
            d.Open(folder.File("payload"));
            d.Choose("tbEncode", codec.encode);
            encoded = d.Text() + codec.after;
        }
        // Read as UTF-8, so each form below re-encodes the same characters.
        const std::u16string text = QString::fromUtf8(encoded).toStdU16String();
        for (Enc form : forms) {
            SCOPED_TRACE(std::string(codec.decode) + " of a file in form " + std::to_string(static_cast<int>(form)));
            const std::string path = folder.File("encoded");
            // Every form is written with its mark, so decoding must skip the mark and read
            // characters, not the file's raw bytes.
            WriteFile(path, MarkOf(form) + Encode(text, form));
            AppDriver d;
            d.Open(path);
            d.Choose("tbDecode", codec.decode);
            EXPECT_EQ(d.Status(), "Data successfully decoded.");
            // The buffer must hold the payload exactly, including its bytes that are not valid
            // UTF-8.
            EXPECT_EQ(d.Buffer(), payload);
            d.Save(folder.File("decoded"));
            EXPECT_EQ(ReadFile(folder.File("decoded")), payload);
        }
    }
}

// Positions count characters from 1, not bytes, and a mark is not counted: in the first three
// cases the bad character is the fifth however the file is written. In the URL case six characters
// in eight bytes come before '%', so it is at position 7. Some characters, such as U+00A0 and
// U+001B, are named by code point instead of being quoted.
TEST(ShownTextBytes, DecodingErrorsNameTheCharacterAndCountCharacters) {
    const struct {
        std::string file; // opened from a file, so a mark is part of the case
        const char* decoder;
        const char* status;
    } cases[] = {
        {"QUJD\xC3\xA9QQ==", "from BASE64", "character '\xC3\xA9' at position 5 is not Base64"},
        {"\xEF\xBB\xBF" "QUJD\xC3\xA9QQ==", "from BASE64", "character '\xC3\xA9' at position 5 is not Base64"},
        {std::string("\xFF\xFE" "Q\0U\0J\0D\0\xE9\0", 12), "from BASE64", "character '\xC3\xA9' at position 5 is not Base64"},
        {"QUJD\xC2\xA0QQ==", "from BASE64", "character U+00A0 at position 5 is not Base64"},
        {"QUJD\x1BQQ==", "from BASE64", "character U+001B at position 5 is not Base64"},
        {"\xF0\x9F\x98\x80" "ab", "from HEX", "character '\xF0\x9F\x98\x80' at position 1 is not a hexadecimal digit"},
        {"gr\xC3\xBC\xC3\x9F" "e %zz", "from URL encoded text",
         "character '%' at position 7 is not followed by two hexadecimal digits"},
        {"\xEF\xBB\xBF" "gr\xC3\xBC\xC3\x9F" "e =zz", "from Quoted Printable text",
         "character '=' at position 7 is not followed by two hexadecimal digits or a line break"},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        WriteFile(folder.File("bad"), std::string(c.file));
        AppDriver d;
        d.Open(folder.File("bad"));
        d.Choose("tbDecode", c.decoder);
        EXPECT_EQ(d.Status(), std::string("Decoding failed: ") + c.status + ".");
        // c.file still includes any mark, so the buffer must hold the file's bytes unchanged.
        EXPECT_EQ(d.Buffer(), c.file) << "a failed decoding changes nothing";
    }
}

TEST(ShownTextBytes, CharactersTheEncodingCannotHoldAreToldWhereTheyBecomeQuestionMarks) {
    TempFolder folder;
    // Four bytes with no mark; the loop asserts that the window opens them as ANSI.
    WriteFile(folder.File("cafe.txt"), "caf\xE9");
    const struct {
        const char* typed;
        const char* note;
    } cases[] = {
        {"\xE6\xBC\xA2", "1 character became \"?\": ANSI cannot hold it."},
        {"\xE6\xBC\xA2\xE5\xAD\x97", "2 characters became \"?\": ANSI cannot hold them."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        // One '?' for each typed character the encoding lacks: the first case types one such
        // character, the second two.
        const std::string bytes = c.note[0] == '1' ? "caf\xE9?" : "caf\xE9??";
        AppDriver d;
        d.Open(folder.File("cafe.txt"));
        ASSERT_EQ(d.EncodingName(), "ANSI");
        d.Type(c.typed);

        d.Save(folder.File("saved.txt"));
        EXPECT_EQ(ReadFile(folder.File("saved.txt")), bytes);
        // The note follows each command's success message, and after Hash it stands alone.
        EXPECT_EQ(d.Status(), std::string("File successfully written. ") + c.note);
        EXPECT_EQ(d.HashShown("MD5"), Md5Hex(bytes));
        EXPECT_EQ(d.Status(), c.note);
        d.Click("tbEncode");
        EXPECT_EQ(d.Text(), WrappedBase64(bytes));
        EXPECT_EQ(d.Status(), std::string("Data successfully encoded. ") + c.note);
        d.Click("tbUndo");  // the text as typed, characters and all
        // Undo of Encode brings back the typed characters, not the '?' bytes that Save wrote.
        EXPECT_EQ(d.Text(), std::string("caf\xC3\xA9") + c.typed);
    }
    // Characters the encoding holds bring the plain texts.
    AppDriver d;
    d.Open(folder.File("cafe.txt"));
    // The reference Ansi encoder maps U+20AC to 0x80, so no '?' appears and no note follows either
    // message.
    d.Type("\xE2\x82\xAC");
    d.Save(folder.File("saved.txt"));
    EXPECT_EQ(d.Status(), "File successfully written.");
    d.Click("tbEncode");
    EXPECT_EQ(d.Status(), "Data successfully encoded.");
}

TEST(ShownTextBytes, EditedTextStaysTextWhateverItsBytes) {
    // A mark followed by control bytes shows as text; edits keep it text, so
    // Encode reads the edited text's bytes, NUL and all.
    TempFolder folder;
    // The length is given because of the NUL; the first two bytes equal MarkOf(Utf16le).
    const std::string file("\xFF\xFE" "A\0B", 5);
    WriteFile(folder.File("marked"), file);
    AppDriver d;
    d.Open(folder.File("marked"));
    ASSERT_TRUE(d.TextViewShown());
    d.Type("C");
    // The text view must survive the wrap toggle between typing and Encode, since the check
    // follows it.
    d.Click("tbWrapText");
    EXPECT_TRUE(d.TextViewShown());
    d.Click("tbEncode");
    // The expected bytes are the file's five, NUL included, plus one byte for the typed C.
    EXPECT_EQ(d.Text(), WrappedBase64(file + "C"));
}

} // namespace
} // namespace tarnex::test
