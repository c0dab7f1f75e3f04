// The text model against a plain std::string: line breaks of every kind at
// piece and index-chunk boundaries, edits at the start, middle, end and across
// breaks, UTF-16 offsets, and a few thousand random edits. Every case runs on
// the vectorised and the plain scan paths.
#include "data/AllTiers.h"
#include "platform/textedit/IndexedBuffer.h"
#include "platform/textedit/PieceTree.h"
#include "platform/textedit/TextDocument.h"
#include "textedit/PlainText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using platform::MemoryBlock;
using platform::textedit::TextDocument;

namespace {

// Compares everything the view asks of the model; probes every position when
// the text is short and a sample of positions otherwise.
void ExpectSame(const TextDocument& d, const std::string& s, const std::string& where) {
    // Every failure below is labelled with the caller's case name, so one helper serves the table
    // cases, the chunk-edge cases and the random rounds alike.
    SCOPED_TRACE(where);
    // The model's own consistency check runs first and fatally, so a broken structure stops the
    // comparison before any position is probed.
    ASSERT_TRUE(d.checkInvariants());
    ASSERT_EQ(d.size(), s.size());
    // The whole text must come back byte for byte, NULs and every break included; comparing views
    // compares the lengths as well.
    ASSERT_EQ(d.text().View(), s);
    const textedit_reference::PlainText ref{s};
    const auto starts = ref.starts();
    // A trailing break opens one more, empty line: "x\r\n" has starts {0, 3}, so the model must
    // report 2 lines.
    ASSERT_EQ(d.lineCount(), starts.size());
    const std::size_t lineStep = starts.size() < 2000 ? 1 : starts.size() / 499;
    for (std::size_t n = 0; n < starts.size(); n += lineStep) ASSERT_EQ(d.startOfLine(n), starts[n]) << "line " << n;
    // The sampled loop can stop short of the last line, so that line is checked on its own.
    ASSERT_EQ(d.startOfLine(starts.size() - 1), starts.back());
    // Every position is probed in texts under 300 bytes; otherwise about 98 are sampled. For
    // example, 40000 bytes give a step of 412. The bound is inclusive, so the end-of-text position
    // is probed when the step reaches it.
    const std::size_t step = s.size() < 300 ? 1 : s.size() / 97;
    for (std::size_t pos = 0; pos <= s.size(); pos += step) {
        const std::uint64_t line = ref.lineOf(starts, pos);
        ASSERT_EQ(d.lineOf(pos), line) << "pos " << pos;
        ASSERT_EQ(d.lineStart(pos), starts[line]) << "pos " << pos;
        // The expected end is where the break begins, not where the next line starts: in "a\r\nb"
        // the line holding position 0 ends at 1, while the next line starts at 3.
        ASSERT_EQ(d.lineEnd(pos), ref.lineEnd(starts, line)) << "pos " << pos;
        const std::uint64_t units = ref.units(pos);
        // A four-byte sequence counts as two UTF-16 units. In "\xF0\x9F\x98\x80\r\n", position 4
        // has offset 2, and position 6 has offset 4.
        ASSERT_EQ(d.utf16Offset(pos), units) << "pos " << pos;
        // The reverse mapping is only defined at the first byte of a character, because a
        // continuation byte shares its unit offset with the lead byte. The end of the text fails
        // this test and is checked after the loop.
        if (ref.startsCharacter(pos)) {
            ASSERT_EQ(d.byteOffset(units), pos);
        }
    }
    ASSERT_EQ(d.utf16Length(), ref.units(s.size()));
    // The total UTF-16 length must map back to the byte size. This is the one position the
    // per-character loop above never round-trips.
    ASSERT_EQ(d.byteOffset(d.utf16Length()), s.size());
    ASSERT_EQ(d.characterCount(), ref.characters());
    std::string pieces;
    // Concatenating the chunks in the order they are handed out must rebuild the text, so the
    // chunks must be in order and must neither overlap nor leave gaps.
    d.forEachChunk([&](const std::uint8_t* p, std::size_t n) { pieces.append(reinterpret_cast<const char*>(p), n); });
    ASSERT_EQ(pieces, s);
}

// Each TEST_P below runs once per tier that TARNEX_ALL_TIERS instantiates at the end of the file.
class TextDocumentTest : public AllTiers {};

} // namespace

TEST_P(TextDocumentTest, UneditedTextIsTheSameBlock) {
    // The length 10 is passed explicitly because the literal holds a NUL, which the const char*
    // constructor of std::string would stop at.
    const MemoryBlock block = MemoryBlock::FromString(std::string("a\r\nb\rc\0\xEF\xBB\xBF", 10));
    TextDocument d;
    d.setText(block);
    // Setting a text keeps the caller's block itself rather than a copy, so identity is checked
    // here and not only equal content.
    EXPECT_TRUE(d.text().IsSameBlock(block));
    d.replace(1, 0, "x");
    const MemoryBlock edited = d.text();
    EXPECT_FALSE(edited.IsSameBlock(block));
    // After an edit, the first read builds a new block, and later reads hand that same block back
    // until the next edit.
    EXPECT_TRUE(d.text().IsSameBlock(edited)); // one copy per edit, not per read
    EXPECT_EQ(block.View(), std::string_view("a\r\nb\rc\0\xEF\xBB\xBF", 10)); // the caller's block is untouched
    // Deleting the inserted byte restores the content but not the block's identity, which is why
    // ContentEquals is used here rather than IsSameBlock.
    d.replace(1, 1, "");
    EXPECT_TRUE(d.text().ContentEquals(block));
    TextDocument empty;
    // An absent block is taken as empty text: size 0, one empty line, and text() still returns a
    // present block.
    empty.setText(MemoryBlock());
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(empty.lineCount(), 1u);
    EXPECT_TRUE(empty.text().IsPresent());
}

TEST_P(TextDocumentTest, OneTextInTwoDocumentsIsIndexedOnce) {
    using platform::textedit::IndexedBuffer;
    const MemoryBlock block = MemoryBlock::FromString(std::string(100000, 'a') + "\r\nb");
    TextDocument first, second;
    first.setText(block);
    second.setText(block);
    EXPECT_TRUE(first.text().IsSameBlock(second.text()));
    // Asking twice for the same block gives the same index pointer, so both documents read from
    // one index.
    const auto index = IndexedBuffer::ForBlock(block);
    EXPECT_EQ(index, IndexedBuffer::ForBlock(block));
    EXPECT_NE(index, IndexedBuffer::ForBlock(MemoryBlock::FromString(std::string(block.View())))); // equal bytes, other block
}

TEST_P(TextDocumentTest, LargeTextAnswersNearbyLinesWhileItIsIndexed) {
    // Large texts are indexed on other threads; what the first screen asks is answered at once.
    std::string pattern;
    // Lines alternate between "other\n" (when i is a multiple of 3) and "some line\r\n". Each is
    // followed by its number and a lone CR, so LF, CR LF and lone CR all recur, in runs of at
    // least 64 KiB.
    for (int i = 0; pattern.size() < 65536; ++i) pattern += (i % 3 ? "some line\r\n" : "other\n") + std::to_string(i) + "\r";
    std::string s;
    while (s.size() < (17u << 20)) s += pattern;
    const MemoryBlock block = MemoryBlock::FromString(s);
    std::uint64_t lines = 1;
    // The total line count is taken by the same rule as PlainText::starts. It is counted once,
    // because every round sets the same block.
    for (std::size_t i = 0; i < s.size(); ++i) lines += s[i] == '\n' || (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'));
    std::vector<std::uint64_t> starts;
    for (std::size_t i = 0; i < 20000; ++i)
        if (s[i] == '\n' || (s[i] == '\r' && s[i + 1] != '\n')) starts.push_back(i + 1);
    // Each round uses a fresh document, so each one questions a text whose index is just being
    // built, probing positions 5000, 5007 and 5014.
    for (int round = 0; round < 3; ++round) {
        TextDocument d;
        d.setText(block);
        const std::uint64_t pos = 5000 + static_cast<std::uint64_t>(round) * 7;
        // Because the leading 0 is missing, the number of starts at or before pos is already the
        // line number, with no minus one.
        const auto line = static_cast<std::uint64_t>(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin());
        EXPECT_EQ(d.lineStart(pos), line ? starts[line - 1] : 0);
        EXPECT_EQ(d.lineOf(pos), line);
        EXPECT_EQ(d.startOfLine(3), starts[2]);
        // starts[line] is where the next line begins. One byte back is the last byte of the break,
        // and for a CR LF the end moves back once more to the CR.
        std::uint64_t end = starts[line] - 1;
        if (s[end] == '\n' && s[end - 1] == '\r') --end;
        EXPECT_EQ(d.lineEnd(pos), end);
        // The pattern ends in a lone CR, so the last line's break begins on the very last byte, at
        // s.size() - 1.
        EXPECT_EQ(d.lineEnd(s.size() - 1), s.size() - 1); // far away: waits for the index
        d.replace(pos, 0, "\n");
        // The inserted LF pushes the byte after it one line down and adds one line to the whole 17
        // MiB count.
        EXPECT_EQ(d.lineOf(pos + 1), line + 1);
        EXPECT_EQ(d.lineCount(), lines + 1);
    }
}

TEST_P(TextDocumentTest, LineBreakKindsAndEditsAcrossThem) {
    struct Case {
        const char* name;
        std::string text;
        std::uint64_t pos, len;
        std::string insert;
    };
    // Each case is one replace(pos, len, insert) checked against the same edit on a std::string.
    // For example, "ab\rcd" with "\n" inserted at 3 becomes "ab\r\ncd", where the lone CR and the
    // new LF merge into one break and three lines become two.
    const Case cases[] = {
        {"insert LF after CR joins a CR LF", "ab\rcd", 3, 0, "\n"},
        {"insert CR before LF joins a CR LF", "ab\ncd", 2, 0, "\r"},
        {"split a CR LF", "ab\r\ncd", 3, 0, "x"},
        {"delete between CR and LF", "a\rx\nb", 2, 1, ""},
        {"delete a CR LF whole", "a\r\nb", 1, 2, ""},
        {"delete only the LF of CR LF", "a\r\nb", 2, 1, ""},
        {"delete only the CR of CR LF", "a\r\nb", 1, 1, ""},
        {"replace across breaks", "one\r\ntwo\rthree\nfour", 2, 12, "X\r\nY"},
        {"insert at start", "\r\nx", 0, 0, "\n\r"},
        {"insert at end after lone CR", "x\r", 2, 0, "\n"},
        {"trailing CR LF", "x\r\n", 3, 0, "y"},
        {"only breaks", "\r\r\n\n\r", 2, 0, "\r"},
        {"empty text", "", 0, 0, "\r\n"},
        {"erase everything", "a\r\nb", 0, 4, ""},
        {"NUL and BOM kept", std::string("\xEF\xBB\xBF" "a\0b", 6), 4, 0, std::string("\0", 1)},
        {"four-byte characters", "\xF0\x9F\x98\x80\r\n\xC3\xA9", 4, 0, "\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        TextDocument d;
        d.setText(MemoryBlock::FromString(c.text));
        // Checking before the edit tells a wrong first index apart from a wrong update.
        ExpectSame(d, c.text, std::string(c.name) + " (before)");
        std::string expected = c.text;
        // std::string::replace takes the same (pos, len, text) arguments, so it serves directly as
        // the expected result.
        expected.replace(c.pos, c.len, c.insert);
        d.replace(c.pos, c.len, c.insert);
        ExpectSame(d, expected, c.name);
    }
}

TEST_P(TextDocumentTest, BreaksAtIndexChunkBoundaries) {
    // The index counts per 4 KiB: put every kind of break across a chunk edge.
    const std::size_t edge = 4096;
    for (const std::string brk : {"\r\n", "\n", "\r", "\r\r", "\n\r"}) {
        for (std::size_t shift = 0; shift < 3; ++shift) {
            // With shift 0, 1 and 2, the break's first byte sits at 4095, 4094 and 4093. A
            // two-byte break then straddles the edge, ends at it, or ends before it; for example,
            // "\r\n" with shift 0 puts CR at 4095 and LF at 4096.
            std::string s(edge - 1 - shift, 'a');
            s += brk;
            // A full chunk of 'b' carries the second break across the next chunk edge as well. The
            // trailing two-byte character leaves a UTF-16 count to check after the breaks.
            s += std::string(edge, 'b');
            s += brk;
            s += "\xC3\xA9";
            TextDocument d;
            d.setText(MemoryBlock::FromString(s));
            ExpectSame(d, s, "chunk edge");
            // Inserting at byte 4096 lands between CR and LF when the break is "\r\n" with shift
            // 0, splitting one break into two across the edge.
            d.replace(edge, 0, "\n");
            s.insert(edge, "\n");
            ExpectSame(d, s, "chunk edge, edited");
        }
    }
}

TEST_P(TextDocumentTest, LineEndStyleIsTheTextsFirstBreak) {
    struct Case {
        std::string text, style;
    };
    // The style follows the first break only: "a\nb\r\n" gives LF although a CR LF follows, and
    // "x\r" gives CR even with nothing after the CR.
    const Case cases[] = {{"a\r\nb\nc", "\r\n"}, {"a\nb\r\n", "\n"}, {"a\rb\n", "\r"}, {"x\r", "\r"}};
    for (const Case& c : cases) {
        TextDocument d;
        d.setText(MemoryBlock::FromString(c.text));
        EXPECT_EQ(d.lineEndStyle(), c.style) << c.text;
    }
}

TEST_P(TextDocumentTest, RandomEditsAgreeWithAString) {
    // The fixed seed repeats the same edit sequence on every run, so a failing edit number can be
    // replayed.
    std::mt19937_64 rng(12345);
    // "\r\n" is one token besides "\r" and "\n", so random joins both form and split CR LF pairs.
    // The two- and four-byte characters and the NUL exercise the UTF-16 counts.
    const std::string alphabet[] = {"a", "b", "\r", "\n", "\r\n", "\xC3\xA9", "\xF0\x9F\x98\x80", std::string("\0", 1), " "};
    const auto randomText = [&](std::size_t n) {
        std::string s;
        while (s.size() < n) s += alphabet[rng() % std::size(alphabet)];
        return s;
    };
    for (int round = 0; round < 4; ++round) {
        // Round 0 starts from empty text; rounds 1 to 3 start from about 40000, 80000 and 120000
        // bytes.
        std::string s = randomText(round == 0 ? 0 : 40000 * round);
        TextDocument d;
        d.setText(MemoryBlock::FromString(s));
        for (int i = 0; i < 1000; ++i) {
            // Positions range over 0 to size inclusive, so appends at the end are included.
            const std::uint64_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
            // One edit in three also deletes up to 19 bytes, clamped so pos + len stays inside the
            // text. Such deletions can cut a multi-byte character or a CR LF in half, and the
            // model must follow the bytes.
            const std::uint64_t len = rng() % 3 == 0 ? std::min<std::uint64_t>(rng() % 20, s.size() - pos) : 0;
            // One insertion in four is empty, so pure deletions occur, and, when len is 0 as well,
            // edits that change nothing.
            const std::string ins = rng() % 4 == 0 ? std::string() : randomText(1 + rng() % 6);
            d.replace(pos, len, ins);
            s.replace(pos, len, ins);
            // A full comparison runs on edits 0, 97, 194, and so on, which keeps 1000 edits on
            // 120000 bytes quick. The check at the end of each round covers the final state.
            if (i % 97 == 0) ExpectSame(d, s, "round " + std::to_string(round) + " edit " + std::to_string(i));
        }
        ExpectSame(d, s, "round end");
    }
}

TEST_P(TextDocumentTest, RemovedSpansPutBackRestoreTheText) {
    // What undo does: keep the pieces an edit removed, put them back in reverse order,
    // also after reading the text has moved the document onto a new block.
    std::mt19937_64 rng(99);
    std::string s;
    // Every 7th token is CR LF, every other 11th is a lone CR, and the rest are "ab" followed by a
    // two-byte character, for about 11 KiB in all.
    for (int i = 0; i < 3000; ++i) s += (i % 7 == 0) ? "\r\n" : (i % 11 == 0) ? "\r" : "ab\xC3\xA9";
    const std::string original = s;
    TextDocument d;
    d.setText(MemoryBlock::FromString(s));
    struct Step {
        std::uint64_t pos, insertedLen;
        std::vector<platform::textedit::Span> removed;
    };
    std::vector<Step> steps;
    for (int i = 0; i < 400; ++i) {
        const std::uint64_t pos = rng() % (s.size() + 1);
        const std::uint64_t len = std::min<std::uint64_t>(rng() % 50, s.size() - pos);
        // Two steps in three insert "x\r". The rest insert "\n" when i is odd (3, 9, ...) and
        // nothing when i is even (0, 6, ...).
        const std::string ins = i % 3 ? std::string("x\r") : std::string(i % 2 ? "\n" : "");
        // The spans are taken before the replace, so they describe exactly the bytes the edit is
        // about to remove. The inserted length is saved too, so the insertion can be taken out
        // again later.
        steps.push_back(Step{pos, ins.size(), d.spans(pos, len)});
        d.replace(pos, len, ins);
        s.replace(pos, len, ins);
        // Reading the text at edits 0, 50, ..., 350 interleaves block moves with the edits, so
        // later spans are taken after a move.
        if (i % 50 == 0) {
            ASSERT_EQ(d.text().View(), s);
        }
    }
    // Undoing the last step first means each saved pos again refers to the text exactly as it was
    // when that step was made. Each undo removes insertedLen bytes and puts the saved spans back
    // in their place.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) d.replace(it->pos, it->insertedLen, it->removed);
    ExpectSame(d, original, "all undone");
}

TEST_P(TextDocumentTest, LargePasteAndTypingRuns) {
    std::string s = "head\r\ntail";
    TextDocument d;
    d.setText(MemoryBlock::FromString(s));
    std::string big;
    // About 3 MiB of numbered CR LF lines are inserted at offset 6, right after "head\r\n".
    for (int i = 0; big.size() < (3u << 20); ++i) big += "line " + std::to_string(i) + "\r\n";
    d.replace(6, 0, big);
    s.insert(6, big);
    ExpectSame(d, s, "large paste");
    // The piece count after the paste is the baseline that the typing run is measured against.
    const std::size_t pieces = d.pieceCount();
    // Typing starts in the middle of the pasted text, and at moves forward with each key, so every
    // key lands right after the one before it.
    std::uint64_t at = 6 + big.size() / 2;
    for (char c : std::string("typed in a row")) {
        d.replace(at, 0, std::string(1, c));
        s.insert(at, 1, c);
        ++at;
    }
    ExpectSame(d, s, "typing run");
    // The allowance of +2 covers splitting the pasted piece at the insertion point plus the one
    // piece that holds the typed run.
    EXPECT_LE(d.pieceCount(), pieces + 2); // one piece for the whole run
}

TEST_P(TextDocumentTest, OffsetsPastFourGiB) {
    // Takes about 5 GiB, too much to take from a shared machine unasked.
    const char* env = std::getenv("TARNEX_BIG_TESTS");
    // The test runs only when TARNEX_BIG_TESTS is exactly "1"; any other value or an unset
    // variable skips it.
    if (!env || std::string(env) != "1") GTEST_SKIP() << "takes 5 GiB of memory: set TARNEX_BIG_TESTS=1 to run it";
    // Where /proc/meminfo cannot be opened, no line is read, kb stays 0, and the memory check
    // below skips the test.
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    std::uint64_t kb = 0;
    while (std::getline(meminfo, line))
        if (line.rfind("MemAvailable:", 0) == 0) kb = std::strtoull(line.c_str() + 13, nullptr, 10);
    // 6 << 20 KiB is 6 GiB, and kb >> 20 turns KiB into whole GiB for the message.
    if (kb < (6ull << 20)) GTEST_SKIP() << "takes 5 GiB of memory; " << (kb >> 20) << " GiB available";
    // The size is one 4 KiB page past 4 GiB, so offsets and line starts pass 2^32.
    const std::uint64_t size = (4ull << 30) + 4096;
    MemoryBlock block = MemoryBlock::Uninitialized(size);
    std::uint8_t* p = block.MutableData();
    // Each 4096-byte page holds 4094 'x' followed by CR LF, so line k starts at k * 4096 and its
    // break begins at k * 4096 + 4094.
    for (std::uint64_t i = 0; i < size; i += 4096) {
        std::memset(p + i, 'x', 4094);
        p[i + 4094] = '\r';
        p[i + 4095] = '\n';
    }
    TextDocument d;
    d.setText(block);
    // There are 4 GiB / 4096 + 1 = 1048577 breaks. The text ends with one, which opens one more,
    // empty line.
    const std::uint64_t lines = size / 4096;
    ASSERT_EQ(d.lineCount(), lines + 1);
    const std::uint64_t far = (4ull << 30) + 100;
    EXPECT_EQ(d.lineOf(far), far / 4096);
    EXPECT_EQ(d.lineStart(far), far / 4096 * 4096);
    EXPECT_EQ(d.lineEnd(far), far / 4096 * 4096 + 4094);
    // The LF splits that line at column 100, so a new line starts at far + 1 and the total rises
    // by one.
    d.replace(far, 0, "\n");
    EXPECT_EQ(d.lineCount(), lines + 2);
    EXPECT_EQ(d.startOfLine(far / 4096 + 1), far + 1);
    EXPECT_EQ(d.byteAt(far), '\n');
    // Every byte is ASCII, so the UTF-16 offset equals the byte offset even past 2^32, where a
    // 32-bit count would wrap.
    EXPECT_EQ(d.utf16Offset(far + 1), far + 1);
    EXPECT_TRUE(d.checkInvariants());
}

// This instantiates every TEST_P of TextDocumentTest above once per tier.
TARNEX_ALL_TIERS(TextDocumentTest);

// When the system gives no thread (address space or thread limits run out), a
// large text is indexed on the thread that sets it: none starts, only the
// first, or only some of those that share the work.
TEST(LargeTextWithoutThreads, IsIndexedAllTheSame) {
    using platform::textedit::IndexedBuffer;
    // The limit applies for one loop pass, and the destructor puts back -1 even when an assertion
    // leaves the scope early, so later tests run without the limit.
    struct ThreadLimit {
        explicit ThreadLimit(int threads) { IndexedBuffer::SetThreadLimitForTests(threads); }
        ~ThreadLimit() { IndexedBuffer::SetThreadLimitForTests(-1); }
    };
    std::string s;
    // Lines end in LF, or in CR LF every fifth line, with no lone CR, so counting '\n' alone gives
    // the line count.
    for (int i = 0; s.size() < (17u << 20); ++i) s += "line " + std::to_string(i) + (i % 5 ? "\n" : "\r\n");
    const MemoryBlock block = MemoryBlock::FromString(s);
    const auto lines = static_cast<std::uint64_t>(std::count(s.begin(), s.end(), '\n')) + 1;
    for (int threads : {0, 1, 2}) {
        SCOPED_TRACE(threads);
        ThreadLimit limit(threads);
        TextDocument d;
        d.setText(block);
        EXPECT_EQ(d.lineCount(), lines);
        // The text ends in a break, so line lines - 1 is empty and line lines - 2 is the last one
        // with content. Searching back from size - 2 skips the final LF, and in a final CR LF it
        // starts on the CR, so both endings find the LF before it.
        EXPECT_EQ(d.startOfLine(lines - 2), s.rfind('\n', s.size() - 2) + 1);
        // The text is all ASCII, so its UTF-16 length equals its byte size.
        EXPECT_EQ(d.utf16Length(), s.size());
    }
}
