// The large-text area on Qt's offscreen platform, beside QPlainTextEdit on the
// same text: first paint from the bytes, jump to the end, a scroll step, typing
// a character (model alone, and with the repaint), reading the text back, and
// the memory taken beyond the text's bytes.
//
// Texts: CR LF prose of 1 MiB, 64 MiB and 1 GiB, and a 64 MiB single line.
// TARNEX_TEXTEDIT_BENCH_MAX_MIB caps the sizes (default 1024).
// QPlainTextEdit runs in a child process that is stopped after 60 s.
//
// usage: textedit_bench [google-benchmark flags]
#include "platform/data/MemoryBlock.h"
#include "platform/ui/textedit/BigTextEdit.h"
#include "platform/textedit/TextDocument.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <poll.h>
#include <random>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using platform::MemoryBlock;
using platform::textedit::BigTextEdit;
using platform::textedit::TextDocument;

namespace {

using Clock = std::chrono::steady_clock;
// Elapsed time since t0 as fractional milliseconds.
double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The name keys both the text cache and the figure table, so it must be unique per case.
struct Case {
    std::string name;
    std::uint64_t bytes;
    bool singleLine;
};

// CR LF prose in lines of varying length, or hex digits without any break.
MemoryBlock MakeText(std::uint64_t bytes, bool singleLine) {
    std::string pattern;
    // Fixed seed, so the child process, calling MakeText with the same arguments, builds the same
    // bytes as this process.
    std::mt19937_64 rng(7);
    if (singleLine) {
        static const char kHex[] = "0123456789ABCDEF";
        // One 1 MiB pattern of hex digits is repeated to fill the text, so 64 MiB is 64 whole
        // copies with no line break anywhere.
        pattern.resize(1 << 20);
        for (char& c : pattern) c = kHex[rng() % 16];
    } else {
        static const char* kWords[] = {"the", "data", "buffer", "of", "and", "Base64", "text", "encoding", "a",
                                       "quoted-printable", "URL", "to", "from", "value,", "hash.", "line", "2026"};
        // Lines of 20 to 119 characters or a little more, each ending in CR LF, until the pattern
        // reaches at least 1 MiB.
        while (pattern.size() < (1u << 20)) {
            std::string line;
            const std::size_t width = 20 + rng() % 100;
            while (line.size() < width) line += std::string(kWords[rng() % std::size(kWords)]) + ' ';
            pattern += line + "\r\n";
        }
        pattern.resize(pattern.rfind("\r\n") + 2);
    }
    // Uninitialized is enough because the loop below writes every byte.
    MemoryBlock block = MemoryBlock::Uninitialized(bytes);
    std::uint8_t* p = block.MutableData();
    // The pattern is repeated and the last copy is cut short. The prose pattern is slightly over 1
    // MiB, so the 1 MiB text is only its first part and may end mid-line.
    for (std::uint64_t at = 0; at < bytes; at += pattern.size())
        std::memcpy(p + at, pattern.data(), std::min<std::uint64_t>(pattern.size(), bytes - at));
    return block;
}

// Resident set size in bytes: the second field of statm is resident pages, times the page size.
// The result is 0 if the file cannot be read.
std::uint64_t ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<std::uint64_t>(resident) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// Figures gathered for the closing table: case -> figure -> (ours, QPlainTextEdit).
struct Figure {
    // -1 means not measured. The table then prints plainNote, or "-" when that is empty.
    double ours = -1, plain = -1;
    std::string plainNote;
};
// Filled by the benchmark lambdas while they run and printed after RunSpecifiedBenchmarks. The
// inner map orders each case's figures alphabetically.
std::map<std::string, std::map<std::string, Figure>> gFigures;

// The returned reference stays valid until a different case is asked for.
MemoryBlock& TextFor(const Case& c) {
    static std::map<std::string, MemoryBlock> texts;
    auto it = texts.find(c.name);
    if (it == texts.end()) {
        // The old text is dropped before the new one is built, so two large texts never coexist,
        // for example 1 GiB beside 64 MiB.
        texts.clear(); // one large text alive at a time
        it = texts.emplace(c.name, MakeText(c.bytes, c.singleLine)).first;
    }
    return it->second;
}

// processEvents lets the show finish before the caller starts timing.
std::unique_ptr<BigTextEdit> ShownEdit(bool wrap) {
    auto w = std::make_unique<BigTextEdit>();
    w->setWordWrap(wrap);
    w->resize(900, 640);
    w->show();
    QApplication::processEvents();
    return w;
}

// repaint paints synchronously, so the time taken includes the painting itself.
void Paint(QWidget* viewport) { viewport->repaint(); }

// ---- our widget -----------------------------------------------------------------

void RegisterOurs(const Case& c) {
    // Texts of 512 MiB and up get 3 rounds, for example the 1 GiB case; smaller texts get 10.
    const int bigIters = c.bytes >= (512u << 20) ? 3 : 10;

    for (bool wrap : {false, true}) {
        const std::string figure = wrap ? "first paint, wrapped (ms)" : "first paint (ms)";
        // Names read, for example, "FirstPaintWrapped/BigTextEdit/crlf_64MiB".
        benchmark::RegisterBenchmark(("FirstPaint" + std::string(wrap ? "Wrapped" : "") + "/BigTextEdit/" + c.name).c_str(),
                                     [c, wrap, figure](benchmark::State& state) {
                                         const MemoryBlock& text = TextFor(c);
                                         double best = 1e300;
                                         std::uint64_t extra = 0;
                                         bool first = true;
                                         for (auto _ : state) {
                                             // A new widget each round makes each paint a first
                                             // paint. It is made before rss0 and t0, so its own
                                             // creation is neither timed nor counted as memory.
                                             auto w = ShownEdit(wrap);
                                             const std::uint64_t rss0 = ResidentBytes();
                                             const auto t0 = Clock::now();
                                             w->setText(text);
                                             Paint(w->viewport());
                                             const double ms = MsSince(t0);
                                             // Freed memory is reused by later rounds: the first one shows the growth.
                                             if (first)
                                                 extra = std::max<std::uint64_t>(ResidentBytes() - rss0, w->document().extraBytes());
                                             // Only the first round records memory. The larger of
                                             // the resident growth and the document's own
                                             // extraBytes is kept.
                                             first = false;
                                             // Manual time, so the reported figure covers setText
                                             // and the paint only.
                                             state.SetIterationTime(ms / 1000);
                                             // The closing table shows the best round, while the
                                             // benchmark line reports the mean of the manual
                                             // times.
                                             best = std::min(best, ms);
                                         }
                                         state.counters["extra_MiB"] = static_cast<double>(extra) / (1 << 20);
                                         // For example, 3.2 MiB extra on a 64 MiB text gives 5.
                                         state.counters["extra_pct"] = 100.0 * static_cast<double>(extra) / static_cast<double>(c.bytes);
                                         gFigures[c.name][figure].ours = best;
                                         // Only the unwrapped run feeds the memory row, matching
                                         // the child's QPlainTextEdit, which runs with NoWrap.
                                         if (!wrap)
                                             gFigures[c.name]["memory beyond the text (% of its size)"].ours =
                                                 100.0 * static_cast<double>(extra) / static_cast<double>(c.bytes);
                                     })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(bigIters);
    }

    for (bool wrap : {false, true}) {
        const std::string suffix = wrap ? ", wrapped (ms)" : " (ms)";
        benchmark::RegisterBenchmark(("JumpToEndAndScroll" + std::string(wrap ? "Wrapped" : "") + "/BigTextEdit/" + c.name).c_str(),
                                     [c, wrap, suffix](benchmark::State& state) {
            // One widget and one load for all rounds; only the jump and the scroll step are timed.
            auto w = ShownEdit(wrap);
            w->setText(TextFor(c));
            Paint(w->viewport());
            double jumpBest = 1e300, stepBest = 1e300;
            for (auto _ : state) {
                // The caret goes back to the start and is painted first, so each timed jump
                // travels the whole text.
                w->setSelection(0, 0);
                Paint(w->viewport());
                auto t0 = Clock::now();
                // Ctrl+End, then a synchronous paint, so the figure includes drawing the last
                // screen.
                QTest::keyClick(w.get(), Qt::Key_End, Qt::ControlModifier);
                Paint(w->viewport());
                const double jump = MsSince(t0);
                // The caret moves to the middle byte, untimed, before the scroll step.
                w->setSelection(w->byteLength() / 2, w->byteLength() / 2);
                Paint(w->viewport());
                t0 = Clock::now();
                w->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
                Paint(w->viewport());
                const double step = MsSince(t0);
                // The round's time is the sum of both parts; the table keeps each part's best
                // separately.
                state.SetIterationTime((jump + step) / 1000);
                jumpBest = std::min(jumpBest, jump);
                stepBest = std::min(stepBest, step);
            }
            state.counters["jump_ms"] = jumpBest;
            state.counters["step_ms"] = stepBest;
            gFigures[c.name]["jump to end" + suffix].ours = jumpBest;
            gFigures[c.name]["scroll step" + suffix].ours = stepBest;
        })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(20);
    }

    // The model alone, with no widget or painting.
    benchmark::RegisterBenchmark(("InsertChar/TextDocument/" + c.name).c_str(), [c](benchmark::State& state) {
        TextDocument doc;
        doc.setText(TextFor(c));
        std::mt19937_64 rng(3);
        double sum = 0, worst = 0;
        int n = 0;
        for (auto _ : state) {
            // The position ranges over 0 to size inclusive, so an insert at the very end can be
            // drawn. The document grows by one byte per round, 2000 bytes over the run.
            const std::uint64_t at = rng() % (doc.size() + 1);
            const auto t0 = Clock::now();
            // Replacing zero bytes at `at` is a plain insert.
            doc.replace(at, 0, "x");
            const double ms = MsSince(t0);
            state.SetIterationTime(ms / 1000);
            sum += ms;
            worst = std::max(worst, ms);
            ++n;
        }
        state.counters["worst_us"] = worst * 1000;
        // Mean in microseconds: the sum in milliseconds divided by the rounds, times 1000.
        gFigures[c.name]["insert a character, model (us)"].ours = sum / n * 1000;
    })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(2000);

    benchmark::RegisterBenchmark(("TypeAndRepaint/BigTextEdit/" + c.name).c_str(), [c](benchmark::State& state) {
        auto w = ShownEdit(false);
        w->setText(TextFor(c));
        // Focus makes the key click below arrive as typed text.
        w->setFocus();
        Paint(w->viewport());
        std::mt19937_64 rng(5);
        double worst = 0, sum = 0;
        int n = 0;
        for (auto _ : state) {
            // The position ranges over 0 to byteLength minus 1, so the text must not be empty.
            const qint64 at = static_cast<qint64>(rng() % static_cast<std::uint64_t>(w->byteLength()));
            // The caret is placed and painted before t0, so only the keystroke and its repaint are
            // timed.
            w->setSelection(at, at);
            Paint(w->viewport());
            const auto t0 = Clock::now();
            QTest::keyClick(w.get(), Qt::Key_X);
            Paint(w->viewport());
            const double ms = MsSince(t0);
            state.SetIterationTime(ms / 1000);
            worst = std::max(worst, ms);
            sum += ms;
            ++n;
        }
        state.counters["worst_ms"] = worst;
        gFigures[c.name]["type a character + repaint (ms)"].ours = sum / n;
    })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(30);

    benchmark::RegisterBenchmark(("ReadText/BigTextEdit/" + c.name).c_str(), [c](benchmark::State& state) {
        auto w = ShownEdit(false);
        w->setText(TextFor(c));
        const auto t0 = Clock::now();
        // Reading an unedited text is timed once, outside the rounds.
        const MemoryBlock same = w->text();
        const double unedited = MsSince(t0);
        // An unedited text() must hand back the very block given to setText, not a copy.
        if (!same.IsSameBlock(TextFor(c))) state.SkipWithError("unedited text was copied");
        double sum = 0;
        int n = 0;
        for (auto _ : state) {
            // Each round edits first, untimed, so the timed text() must build a new block from the
            // edited document.
            w->setSelection(w->byteLength() / 3, w->byteLength() / 3);
            w->replaceSelection("x", true);
            const auto t1 = Clock::now();
            MemoryBlock copy = w->text();
            benchmark::DoNotOptimize(copy.Data());
            const double ms = MsSince(t1);
            state.SetIterationTime(ms / 1000);
            sum += ms;
            ++n;
        }
        state.counters["unedited_ms"] = unedited;
        gFigures[c.name]["read text after an edit (ms)"].ours = sum / n;
    })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
}

// ---- QPlainTextEdit, in a child process -------------------------------------------

int RunPlainChild(std::uint64_t bytes, bool singleLine) {
    // Same arguments and seed as the parent, so the bytes match those BigTextEdit gets.
    const MemoryBlock text = MakeText(bytes, singleLine);
    int argc = 1;
    char arg0[] = "plain";
    char* argv[] = {arg0, nullptr};
    QApplication app(argc, argv);
    QPlainTextEdit edit;
    // NoWrap, so these figures sit beside the unwrapped BigTextEdit rows.
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.resize(900, 640);
    edit.show();
    QApplication::processEvents();
    // "ready" tells the parent that setup is over, and the parent's 60 s limit starts from here.
    std::printf("ready\n");
    std::fflush(stdout);
    // Each figure goes out as one "key value" line, flushed at once, so the parent keeps what
    // arrived even if it later kills the child.
    const auto report = [](const char* key, double value) {
        std::printf("%s %.4f\n", key, value);
        std::fflush(stdout);
    };
    const std::uint64_t rss0 = ResidentBytes();
    auto t0 = Clock::now();
    edit.setPlainText(QString::fromUtf8(reinterpret_cast<const char*>(text.Data()), static_cast<qsizetype>(text.Size())));
    edit.viewport()->repaint();
    report("first_paint", MsSince(t0));
    // Resident growth from loading and painting, as a percentage of the text's size.
    report("memory", 100.0 * static_cast<double>(ResidentBytes() - rss0) / static_cast<double>(bytes));
    t0 = Clock::now();
    QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
    edit.viewport()->repaint();
    report("jump", MsSince(t0));
    // The scroll step is timed from the top of the text.
    edit.moveCursor(QTextCursor::Start);
    edit.viewport()->repaint();
    t0 = Clock::now();
    edit.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    edit.viewport()->repaint();
    report("step", MsSince(t0));
    QTextCursor cursor(edit.document());
    // Half the character count, so the character is typed in the middle of the text.
    cursor.setPosition(edit.document()->characterCount() / 2);
    edit.setTextCursor(cursor);
    edit.setFocus();
    edit.viewport()->repaint();
    t0 = Clock::now();
    QTest::keyClick(&edit, Qt::Key_X);
    edit.viewport()->repaint();
    report("type", MsSince(t0));
    t0 = Clock::now();
    // Reading back converts to UTF-8 bytes, the same form BigTextEdit's text() returns.
    const QByteArray back = edit.toPlainText().toUtf8();
    report("read", MsSince(t0));
    // "done" ends the parent's reading loop.
    std::printf("done %lld\n", static_cast<long long>(back.size()));
    std::fflush(stdout);
    return 0;
}

void RegisterPlain(const Case& c) {
    // A single round that launches the child once and collects all its figures.
    benchmark::RegisterBenchmark(("AllFigures/QPlainTextEdit/" + c.name).c_str(), [c](benchmark::State& state) {
        for (auto _ : state) {
            int out[2];
            if (pipe(out) != 0) {
                state.SkipWithError("pipe");
                return;
            }
            const pid_t pid = fork();
            if (pid == 0) {
                // The child's stdout becomes the pipe's write end, so its printf lines reach the
                // parent.
                dup2(out[1], 1);
                close(out[0]);
                close(out[1]);
                const std::string bytes = std::to_string(c.bytes);
                // The child re-runs this executable with --plain-child, so it starts a fresh
                // process rather than continuing the forked copy of the parent's Qt state.
                execl("/proc/self/exe", "textedit_bench", "--plain-child", bytes.c_str(), c.singleLine ? "1" : "0",
                      static_cast<char*>(nullptr));
                // Reached only if exec fails. _exit leaves without running the parent's copied
                // destructors or atexit handlers.
                _exit(127);
            }
            // The parent closes its write end so read returns 0 once the child exits.
            close(out[1]);
            std::string buffer;
            bool ready = false, done = false;
            // Ten minutes to reach "ready", which covers building the text; after that the limit
            // is 60 s.
            Clock::time_point deadline = Clock::now() + std::chrono::minutes(10);
            auto& figures = gFigures[c.name];
            const std::map<std::string, std::string> names = {
                {"first_paint", "first paint (ms)"}, {"memory", "memory beyond the text (% of its size)"},
                {"jump", "jump to end (ms)"},       {"step", "scroll step (ms)"},
                {"type", "type a character + repaint (ms)"}, {"read", "read text after an edit (ms)"}};
            while (!done) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                if (left <= 0) break;
                pollfd pfd{out[0], POLLIN, 0};
                // Waits at most a second at a time so the deadline is checked again; a timeout or
                // error just loops.
                if (poll(&pfd, 1, static_cast<int>(std::min<long long>(left, 1000))) <= 0) continue;
                char chunk[512];
                const ssize_t n = read(out[0], chunk, sizeof chunk);
                // End of file or a read error ends the loop.
                if (n <= 0) break;
                buffer.append(chunk, static_cast<std::size_t>(n));
                std::size_t nl;
                // Takes whole lines only; a partial line stays in buffer until the rest arrives.
                while ((nl = buffer.find('\n')) != std::string::npos) {
                    const std::string line = buffer.substr(0, nl);
                    buffer.erase(0, nl + 1);
                    if (line == "ready") {
                        ready = true;
                        deadline = Clock::now() + std::chrono::seconds(60);
                    } else if (line.rfind("done", 0) == 0) {
                        done = true;
                    } else {
                        const auto space = line.find(' ');
                        const std::string key = line.substr(0, space);
                        const double value = std::atof(line.c_str() + space + 1);
                        // Every key becomes a counter, and only the known keys reach the table.
                        state.counters[key] = value;
                        if (names.count(key)) figures[names.at(key)].plain = value;
                    }
                }
            }
            // Without "done", the child is killed. Figures still at -1 show "> 60 s" if the child
            // got ready, or "failed" if it never did.
            if (!done) {
                kill(pid, SIGKILL);
                for (const auto& [key, name] : names)
                    if (figures[name].plain < 0) figures[name].plainNote = ready ? "> 60 s" : "failed";
            }
            // Reaps the child, whether it finished or was killed.
            waitpid(pid, nullptr, 0);
            close(out[0]);
            // A fixed 1 s, because the real figures travel in the counters.
            state.SetIterationTime(1);
        }
    })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
}

} // namespace

int main(int argc, char** argv) {
    // The child dispatch comes before any QApplication or benchmark setup.
    if (argc >= 4 && std::strcmp(argv[1], "--plain-child") == 0)
        return RunPlainChild(std::strtoull(argv[2], nullptr, 10), std::strcmp(argv[3], "1") == 0);
    // Offscreen unless the caller chose a platform. The exec'd child inherits this environment, so
    // it runs offscreen too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const char* maxEnv = std::getenv("TARNEX_TEXTEDIT_BENCH_MAX_MIB");
    // For example, 64 keeps crlf_1MiB, crlf_64MiB and line_64MiB and drops crlf_1GiB.
    const std::uint64_t maxMib = maxEnv ? std::strtoull(maxEnv, nullptr, 10) : 1024;
    const std::vector<Case> cases = {
        {"crlf_1MiB", 1u << 20, false},
        {"crlf_64MiB", 64u << 20, false},
        {"crlf_1GiB", 1ull << 30, false},
        {"line_64MiB", 64u << 20, true},
    };
    // Setting TARNEX_TEXTEDIT_BENCH_NO_PLAIN to anything skips every child run.
    const bool withPlain = !std::getenv("TARNEX_TEXTEDIT_BENCH_NO_PLAIN");
    for (const Case& c : cases) {
        if (c.bytes > (maxMib << 20)) continue;
        RegisterOurs(c);
        if (withPlain) RegisterPlain(c);
    }
    {
        // Fonts, glyph caches and the paint engine start once per process; keep them out of the figures.
        auto warm = ShownEdit(false);
        // A 64 KiB text is enough to start the one-time machinery.
        warm->setText(MakeText(1 << 16, false));
        Paint(warm->viewport());
    }
    // Called after registration; it parses the google-benchmark flags from argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    // Goals for each figure, printed as the table's last column.
    const std::map<std::string, std::string> targets = {
        {"first paint (ms)", "64 MiB <= 50, 1 GiB <= 350"},
        {"first paint, wrapped (ms)", "64 MiB <= 50, 1 GiB <= 350"},
        {"jump to end (ms)", "<= 3"},
        {"jump to end, wrapped (ms)", "<= 3"},
        {"scroll step, wrapped (ms)", "<= 3"},
        {"scroll step (ms)", "<= 3"},
        {"insert a character, model (us)", "<= 50 (64 MiB)"},
        {"type a character + repaint (ms)", "<= 16"},
        {"memory beyond the text (% of its size)", "<= 10"},
        {"read text after an edit (ms)", "one copy"},
    };
    std::printf("\nBigTextEdit: paint, jump and step are the best run, typing, inserting and reading the mean.\n"
                "QPlainTextEdit: one run, unwrapped, stopped 60 s after its text was ready.\n");
    std::printf("%-12s %-40s %14s %16s   %s\n", "text", "figure", "BigTextEdit", "QPlainTextEdit", "target");
    for (const Case& c : cases) {
        auto it = gFigures.find(c.name);
        // A case whose benchmarks were all filtered out or capped has no entry and is skipped.
        if (it == gFigures.end()) continue;
        for (const auto& [figure, f] : it->second) {
            char plain[64];
            // The child's figure if it arrived, otherwise its note, otherwise "-".
            if (f.plain >= 0) std::snprintf(plain, sizeof plain, "%.3f", f.plain);
            else std::snprintf(plain, sizeof plain, "%s", f.plainNote.empty() ? "-" : f.plainNote.c_str());
            const auto t = targets.find(figure);
            std::printf("%-12s %-40s %14.3f %16s   %s\n", c.name.c_str(), figure.c_str(), f.ours, plain,
                        t == targets.end() ? "" : t->second.c_str());
        }
    }
    return 0;
}
