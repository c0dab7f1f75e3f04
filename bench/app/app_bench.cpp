// End-to-end benchmark of the real main window, offscreen: open a 64 MiB file,
// encode it to Base64, hash it with SHA-256, save it; once for text, once for
// binary data. Prints each step's time and the process's peak memory, then the
// same work done by base64, sha256sum and cp for scale.
//
//   app_bench [MiB]          runs both kinds, each in a process of its own
//   app_bench --typing [small MiB] [large MiB] [keys]   key press to repaint, two texts side by side
//   app_bench --kind text|binary MiB folder    (one kind; used by the above)
//   app_bench --commands [MiB] [rounds] [codecs|digests|views]   every command on a large text against its kernel or lower bound
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QToolButton>

#include <fcntl.h>
#include <unistd.h>
#include <QKeyEvent>
#include <QByteArray>
#include <QCoreApplication>
#include <QLoggingCategory>

#include "AppDriver.h"
#include "platform/codecs/Codecs.h"
#include "platform/crypto/Digest.h"
#include "workbench/TextDetection.h"
#include "platform/ui/Application.h"
#include "platform/ui/TextArea.h"
#include "platform/ui/Window.h"
#include "platform/ui/textedit/BigTextEdit.h"
#include "platform/textedit/TextDocument.h"

namespace {

using Clock = std::chrono::steady_clock;
using tarnex::test::AppDriver;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Peak resident memory of this process so far, in MiB.
double PeakMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

void MakeInput(const std::string& path, const std::string& kind, std::size_t bytes) {
    std::string data;
    data.reserve(bytes);
    if (kind == "text") {
        const std::string words = "The quick brown fox jumps over the lazy dog while the buffer grows. ";
        std::size_t column = 0;
        while (data.size() < bytes) {
            const char c = words[data.size() % words.size()];
            if (++column == 76) {
                data += '\n';
                column = 0;
            } else {
                data += c;
            }
        }
    } else {
        std::mt19937_64 rng(64);
        while (data.size() < bytes) {
            const std::uint64_t v = rng();
            data.append(reinterpret_cast<const char*>(&v), sizeof v);
        }
        data[0] = '\x01';
    }
    data.resize(bytes);
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

int RunKind(const std::string& kind, std::size_t mib, const std::string& folder) {
    const std::string input = folder + "/" + kind + ".in";
    const std::string output = folder + "/" + kind + ".out";
    const double baseline = PeakMiB();

    AppDriver d;
    std::printf("%-7s %-26s %9s %11s\n", kind.c_str(), "step", "seconds", "peak MiB");
    auto step = [&](const char* name, const std::function<void()>& body) {
        const auto start = Clock::now();
        body();
        std::printf("%-7s %-26s %9.3f %11.1f\n", kind.c_str(), name, Seconds(start), PeakMiB());
        std::fflush(stdout);
    };
    step("open", [&] { d.Open(input); });
    if (d.Status().rfind("File '", 0) != 0) {
        std::fprintf(stderr, "open failed: %s\n", d.Status().c_str());
        return 1;
    }
    step("encode to BASE64", [&] { d.Choose("tbEncode", "to BASE64"); });
    std::string digest;
    step("hash SHA-2 256", [&] {
        d.WithWindow(
            [&](platform::Window& dialog) {
                if (auto* area = dynamic_cast<platform::TextArea*>(dialog._ControlByName("tbHashValue")))
                    digest = area->Text().ToUtf8();
            },
            [&] { d.Choose("tbHash", "SHA-2 256"); });
    });
    step("save", [&] { d.Save(output); });
    if (d.Status() != "File successfully written." || digest.size() != 64) {
        std::fprintf(stderr, "a step failed: %s\n", d.Status().c_str());
        return 1;
    }
    // The window stays usable: one more user action after the heavy ones.
    step("type a character", [&] { d.Type("!"); });
    step("type another character", [&] { d.Type("!"); });
    step("type a third character", [&] { d.Type("!"); });
    const double peak = PeakMiB();
    std::printf("%-7s peak %.1f MiB for a %zu MiB file (%.1fx; the process before the window: %.1f MiB)\n\n",
                kind.c_str(), peak, mib, peak / double(mib), baseline);
    return peak < 10.0 * double(mib) + baseline ? 0 : 2;
}

// Resident memory of this process now, in KiB.
double ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr);
    return 0;
}

struct Typist {
    QWidget* editor = nullptr;
    QWidget* viewport = nullptr;
    explicit Typist(AppDriver& d) : editor(d.Editor()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(editor);
        viewport = area ? area->viewport() : editor;
    }
    // Seconds from the key press to the end of the repaint of the text: the key
    // is handled, then the text area paints at once. The platform's own frame
    // pacing (an update timer of a few ms, the same whatever the text) is left out.
    double Key(QChar c) {
        const auto start = Clock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &release);
        viewport->repaint();
        const double seconds = Seconds(start);
        QCoreApplication::processEvents();
        return seconds;
    }
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Key press to repainted text in two real main windows side by side, one with
// a small text and one with a large one; the keys alternate between them, the
// first of each round alternating too, and the medians are compared.
int RunTyping(std::size_t smallMiB, std::size_t largeMiB, int rounds, const std::string& folder) {
    const std::string smallFile = folder + "/small.txt", largeFile = folder + "/large.txt";
    MakeInput(smallFile, "text", smallMiB << 20);
    MakeInput(largeFile, "text", largeMiB << 20);
    AppDriver small;
    AppDriver large{AppDriver::SecondWindow{}};
    small.Open(smallFile);
    large.Open(largeFile);
    Typist typeSmall(small), typeLarge(large);
    // The first keys wait for the large text's index, which opening starts in the background.
    for (int i = 0; i < 3; ++i) {
        typeSmall.Key(QLatin1Char('w'));
        typeLarge.Key(QLatin1Char('w'));
    }
    std::vector<double> smallTimes, largeTimes;
    for (int r = 0; r < rounds; ++r) {
        const QChar c = QLatin1Char(static_cast<char>('a' + r % 26));
        if (r % 2) {
            largeTimes.push_back(typeLarge.Key(c));
            smallTimes.push_back(typeSmall.Key(c));
        } else {
            smallTimes.push_back(typeSmall.Key(c));
            largeTimes.push_back(typeLarge.Key(c));
        }
    }
    if (std::getenv("TARNEX_BENCH_RAW"))
        for (int r = 0; r < rounds; ++r)
            std::printf("  raw %8.3f %8.3f\n", smallTimes[r] * 1e3, largeTimes[r] * 1e3);
    const double s = Median(smallTimes) * 1e3, l = Median(largeTimes) * 1e3;
    std::printf("typing, key press to repainted text, median of %d interleaved keys each:\n", rounds);
    std::printf("  %5zu MiB text  %8.3f ms\n  %5zu MiB text  %8.3f ms\n  ratio large/small %.2f\n", smallMiB, s,
                largeMiB, l, l / s);
    // Memory: what more keys into the large text add, beyond the typed bytes themselves.
    const int kKeys = std::getenv("TARNEX_BENCH_KEYS") ? std::atoi(std::getenv("TARNEX_BENCH_KEYS")) : 2000;
    const double before = ResidentKiB();
    for (int i = 0; i < kKeys; ++i)
        typeLarge.Key(QLatin1Char(static_cast<char>('a' + i % 26)));
    const double after = ResidentKiB();
    std::printf("  resident memory over %d more keys in the large text: %+.0f KiB (%.2f KiB per key)\n", kKeys,
                after - before, (after - before) / kKeys);
    std::printf("  buffer bytes shown: small %s, large %s\n", small.ByteCount().c_str(), large.ByteCount().c_str());
    // The edited text's bytes are made only now, read piece by piece from the text.
    auto start = Clock::now();
    large.Save(folder + "/large.saved");
    std::printf("  save the edited large text  %.3f s\n", Seconds(start));
    start = Clock::now();
    const std::string digest = large.HashShown("MD5");
    std::printf("  MD5 of the edited large text  %.3f s (%s)\n", Seconds(start), digest.c_str());
    const double peak = PeakMiB();
    std::printf("  peak memory %.1f MiB for the %zu + %zu MiB texts\n", peak, smallMiB, largeMiB);
    std::fflush(stdout);
    return 0;
}

// Resets the peak resident memory to what is resident now.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Every command a user has, on one large text, each against what it cannot do
// without: its kernel over the same bytes, or for commands that only move
// blocks around nothing at all (their row shows the time itself). The rounds
// interleave command and reference; the medians count. Memory: the most the
// command adds to what was resident before it, per byte of the text.
struct CommandRow {
    std::string name;
    std::string reference;
    std::vector<double> command, kernel;
    double extra = 0; // most memory added, bytes
};

int RunCommands(std::size_t mib, int rounds, const std::string& only, const std::string& folder) {
    const bool codecs = only.empty() || only == "codecs", digests = only.empty() || only == "digests",
               views = only.empty() || only == "views";
    const std::string input = folder + "/commands.txt";
    MakeInput(input, "text", mib << 20);
    const std::string data = tarnex::test::ReadFile(input);
    const auto bytes = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    AppDriver d;
    d.Open(input);
    std::vector<CommandRow> rows;
    auto row = [&](const std::string& name) -> CommandRow& {
        for (CommandRow& r : rows)
            if (r.name == name) return r;
        rows.push_back({name, {}, {}, {}, 0});
        return rows.back();
    };
    // Times `command` and its reference (none: a lower bound of nothing), alternating which goes first.
    int turn = 0;
    auto measure = [&](const std::string& name, const std::string& reference, const std::function<void()>& command,
                       const std::function<void()>& kernel) {
        CommandRow& r = row(name);
        r.reference = reference;
        auto timeKernel = [&] {
            if (!kernel) return;
            const auto start = Clock::now();
            kernel();
            r.kernel.push_back(Seconds(start));
        };
        if (turn++ % 2) timeKernel();
        // What the previous command left to the background (the index of a new text) is done first.
        if (auto* edit = dynamic_cast<platform::textedit::BigTextEdit*>(d.Editor()))
            while (!edit->document().indexReady()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        tarnex::test::Settle();
        const double resident = ResidentKiB();
        ResetPeak();
        const auto start = Clock::now();
        command();
        r.command.push_back(Seconds(start));
        r.extra = std::max(r.extra, (PeakMiB() * 1024 - resident) * 1024);
        if (turn % 2) timeKernel();
    };
    auto undo = [&](const std::string& after) { measure("  undo after " + after, "nothing", [&] { d.Click("tbUndo"); }, {}); };
    // Keys on the shown text, with the window active, repainted before the clock stops.
    auto editorKey = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QWidget* editor = d.Editor();
        editor->setFocus();
        QTest::keyClick(editor, key, modifiers);
        tarnex::test::Settle();
        if (auto* area = qobject_cast<QAbstractScrollArea*>(editor)) area->viewport()->repaint();
    };
    auto expectStatus = [&](const std::string& status) {
        if (d.Status() != status) throw std::runtime_error("unexpected status: " + d.Status());
    };

    for (int round = 0; round < rounds; ++round) {
        for (const auto& c : codecs ? platform::codecs::AllCodecs() : std::span<const platform::codecs::CodecInfo>()) {
            const std::string name(c.encodeCaption), back(c.decodeCaption);
            measure("encode " + name, "its kernel", [&] { d.Choose("tbEncode", name); },
                    [&] { (void)c.encode(bytes); });
            expectStatus("Data successfully encoded.");
            // The decoder's kernel reads the very bytes the window shows; results are let go at once on both sides.
            const platform::MemoryBlock encoded = tarnex::WindowMainTestAccess::RawData(d.Window());
            measure("decode " + back, "its kernel", [&] { d.Choose("tbDecode", back); },
                    [&] { (void)c.decode(encoded.Span()); });
            expectStatus("Data successfully decoded.");
            undo("decode");
            undo("encode");
        }
        for (const auto& a : digests ? platform::crypto::Algorithms() : std::span<const platform::crypto::DigestAlgorithm>()) {
            const std::string name(a.caption);
            measure("hash " + name, "its digest", [&] { d.HashShown(name); }, [&] { (void)a.hash(bytes); });
        }
        if (!views) continue;
        // The text and encoding detection that opening and Undo run on the data.
        const platform::MemoryBlock block = platform::MemoryBlock::FromString(data);
        measure("open", "text and encoding detection",
                [&] { d.Open(input); },
                [&] {
                    (void)tarnex::IsBinaryData(block);
                    (void)tarnex::DetectEncoding(platform::String(block));
                });
        undo("open");
        measure("wrap on", "nothing", [&] { d.Click("tbWrapText"); }, {});
        measure("scroll to the end, wrapped", "nothing", [&] { editorKey(Qt::Key_End, Qt::ControlModifier); }, {});
        measure("scroll to the start, wrapped", "nothing", [&] { editorKey(Qt::Key_Home, Qt::ControlModifier); }, {});
        measure("wrap off", "nothing", [&] { d.Click("tbWrapText"); }, {});
        measure("scroll to the end", "nothing", [&] { editorKey(Qt::Key_End, Qt::ControlModifier); }, {});
        QWidget* window = d.WindowWidget();
        const QSize size = window->size();
        measure("resize the window", "nothing", [&] {
            window->resize(size + QSize(120, 80));
            tarnex::test::Settle();
            window->repaint();
        }, {});
        window->resize(size);
        measure("select all and copy", "QString::fromUtf8 of the bytes", [&] {
            editorKey(Qt::Key_A, Qt::ControlModifier);
            editorKey(Qt::Key_C, Qt::ControlModifier);
        }, [&] { (void)QString::fromUtf8(data.data(), static_cast<qsizetype>(data.size())); });
        const QString clip = QGuiApplication::clipboard()->text();
        if (std::size_t(clip.size()) != data.size()) throw std::runtime_error("copy copied something else");
        measure("paste it over the selection", "QString::toUtf8 of the text", [&] {
            editorKey(Qt::Key_V, Qt::ControlModifier);
        }, [&] { (void)clip.toUtf8(); });
        measure("type a character", "nothing", [&] { d.Type("!"); }, {});
        const std::string saved = folder + "/saved.txt";
        measure("save the edited text", "write, flush and rename", [&] { d.Save(saved); }, [&] {
            const std::string temporary = folder + "/reference.tmp";
            const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            for (std::size_t at = 0; at < data.size();) {
                const ssize_t n = ::write(fd, data.data() + at, data.size() - at);
                if (n <= 0) break;
                at += std::size_t(n);
            }
            ::fdatasync(fd);
            ::close(fd);
            std::rename(temporary.c_str(), (folder + "/reference.txt").c_str());
        });
        expectStatus("File successfully written.");
        measure("encode the edited text", "Base64 kernel", [&] { d.Click("tbEncode"); },
                [&] { (void)platform::codecs::AllCodecs()[0].encode(bytes); });
        undo("encode of the edited text");
        measure("save the unedited text", "write, flush and rename", [&] { d.Save(saved); }, {});
        for (const char* name : {"UTF16", "ASCII", "Ansi", "UTF8"})
            measure(std::string("footer: convert to ") + name, "nothing", [&] { d.ChooseFooterEncoding(name); }, {});
        // Back to the file as loaded for the next round.
        d.Open(input);
    }

    std::printf("%zu MiB text, %d round(s); medians; memory: most added during the command per byte of the text\n", mib,
                rounds);
    std::printf("%-40s %10s %10s %7s %9s  %s\n", "command", "ms", "ref ms", "ratio", "mem/size", "reference");
    for (const CommandRow& r : rows) {
        const double c = Median(r.command) * 1e3, k = Median(r.kernel) * 1e3;
        if (r.kernel.empty())
            std::printf("%-40s %10.2f %10s %7s %9.2f  %s\n", r.name.c_str(), c, "-", "-", r.extra / double(data.size()),
                        r.reference.c_str());
        else
            std::printf("%-40s %10.2f %10.2f %7.2f %9.2f  %s\n", r.name.c_str(), c, k, c / k, r.extra / double(data.size()),
                        r.reference.c_str());
    }
    std::fflush(stdout);
    return 0;
}

double TimeShell(const std::string& command) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0)
        return -1;
    return Seconds(start);
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--typing") {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        QLoggingCategory::setFilterRules(QStringLiteral("tarnex.debug=false"));
        const std::size_t smallMiB = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1;
        const std::size_t largeMiB = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1024;
        const int rounds = argc > 4 ? std::atoi(argv[4]) : 101;
        int rc = 0;
        {
            tarnex::test::TempFolder folder;
            rc = RunTyping(smallMiB, largeMiB, rounds, folder.Path());
        }
        std::fflush(stdout);
        std::_Exit(rc);
    }
    if (argc >= 2 && std::string(argv[1]) == "--commands") {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        QLoggingCategory::setFilterRules(QStringLiteral("tarnex.debug=false"));
        const std::size_t mib = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 64;
        const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
        int rc = 0;
        {
            tarnex::test::TempFolder folder;
            rc = RunCommands(mib, rounds, argc > 4 ? argv[4] : "", folder.Path());
        }
        std::fflush(stdout);
        std::_Exit(rc);
    }
    if (argc == 5 && std::string(argv[1]) == "--kind") {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        QLoggingCategory::setFilterRules(QStringLiteral("tarnex.debug=false"));
        const int rc = RunKind(argv[2], std::strtoul(argv[3], nullptr, 10), argv[4]);
        // The figures are out; leave without tearing down the offscreen platform.
        std::fflush(stdout);
        std::_Exit(rc);
    }

    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
    tarnex::test::TempFolder folder;
    int status = 0;
    for (const char* kind : {"text", "binary"}) {
        MakeInput(folder.File(std::string(kind) + ".in"), kind, mib << 20);
        const std::string command = std::string("\"") + argv[0] + "\" --kind " + kind + " " + std::to_string(mib) +
                                    " \"" + folder.Path() + "\"";
        const int rc = std::system(command.c_str());
        if (rc != 0) {
            std::printf("%s: failed or over the memory bound (exit %d)\n", kind, rc);
            status = 1;
        }
    }

    std::printf("command-line tools on the same inputs, for scale:\n");
    for (const char* kind : {"text", "binary"}) {
        const std::string in = folder.File(std::string(kind) + ".in");
        const std::string b64 = folder.File(std::string(kind) + ".b64");
        std::printf("%-7s %-26s %9.3f\n", kind, "base64", TimeShell("base64 '" + in + "' > '" + b64 + "'"));
        std::printf("%-7s %-26s %9.3f\n", kind, "sha256sum",
                    TimeShell("sha256sum '" + b64 + "' > /dev/null"));
        std::printf("%-7s %-26s %9.3f\n", kind, "cp",
                    TimeShell("cp '" + b64 + "' '" + folder.File(std::string(kind) + ".copy") + "'"));
        std::printf("%-7s %-26s %9.3f\n", kind, "cat (read the input)",
                    TimeShell("cat '" + in + "' > /dev/null"));
    }
    return status;
}
