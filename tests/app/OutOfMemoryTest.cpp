// Commands that run out of memory: the user is told, and the window is left
// exactly as before the command (text, buffer, undo stack, encoding, footer,
// views and tool items); nothing the user had is lost.
#include <gtest/gtest.h>

#include <fstream>

#include <QClipboard>
#include <QDeadlineTimer>
#include <QThread>
#include <QGuiApplication>
#include <QToolButton>
#include <QWidget>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "AppDriver.h"
#include "platform/ui/Application.h"
#include "commands/MenuBar1.h"
#include "platform/data/TextEncoding.h"
#include "views/ContainerTextArea.h"
#include "workbench/UndoManager.h"

namespace tarnex::test {
namespace {

// What the user can see of the window, and the data its commands would work on.
struct Seen {
    std::string text, buffer, bytes, encodingName, encoding;
    bool textView = false, binaryView = false, wrapped = false, undo = false;
    std::int64_t snapshots = 0;

    static Seen Of(const AppDriver& d) {
        return {d.TextPieces(),
                d.Buffer(),
                d.ByteCount(),
                d.EncodingName(),
                WindowMainTestAccess::Encoding(d.Window()).InternetName().toStdString(),
                d.TextViewShown(),
                d.BinaryViewShown(),
                d.ToolButton("tbWrapText")->isChecked(),
                d.Enabled("tbUndo"),
                UndoManager::This().Count()};
    }
};

void ExpectSame(const Seen& before, const Seen& after) {
    EXPECT_EQ(after.text, before.text);
    EXPECT_EQ(after.buffer, before.buffer);
    EXPECT_EQ(after.bytes, before.bytes);
    EXPECT_EQ(after.encodingName, before.encodingName);
    EXPECT_EQ(after.encoding, before.encoding);
    EXPECT_EQ(after.textView, before.textView);
    EXPECT_EQ(after.binaryView, before.binaryView);
    EXPECT_EQ(after.wrapped, before.wrapped);
    EXPECT_EQ(after.undo, before.undo);
    EXPECT_EQ(after.snapshots, before.snapshots);
}

// Any block larger than `bytes` fails while the guard lives.
struct MemoryLimit {
    explicit MemoryLimit(std::size_t bytes) { platform::MemoryBlock::SetAllocationLimitForTests(bytes); }
    ~MemoryLimit() { platform::MemoryBlock::SetAllocationLimitForTests(0); }
};

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// 300 characters in Windows-1252: 300 bytes as a file, 360 as UTF-8.
const std::string kAnsiText = Repeat("caf\xE9 ", 60);
// Its UTF-8 form, and with a character that Windows-1252 lacks ("\xC5\x91").
const std::string kUtf8Text = Repeat("caf\xC3\xA9 ", 60);
const std::string kMixedText = kUtf8Text + "\xC5\x91";

TEST(OutOfMemory, EveryCommandLeavesTheWindowAsItWas) {
    TempFolder folder;
    const std::string ansiFile = folder.File("ansi.txt");
    WriteFile(ansiFile, kAnsiText);
    const struct {
        const char* name;
        std::function<void(AppDriver&)> before;
        std::size_t limit;
        std::function<void(AppDriver&)> command;
        std::string step;
    } cases[] = {
        // The footer's choice names the new encoding before the text is converted.
        {"footer choice on typed text", [](AppDriver& d) { d.Paste(kMixedText); }, 200,
         [](AppDriver& d) { d.ChooseFooterEncoding("ASCII"); }, "convert"},
        // The text is taken into the buffer and the encoding set before the converted text fails.
        {"footer choice after a conversion",
         [](AppDriver& d) {
             d.Paste("x");
             d.ChooseFooterEncoding("ASCII");
             d.Paste(kMixedText);
         },
         330, [](AppDriver& d) { d.ChooseFooterEncoding("Ansi"); }, "convert"},
        // The encoding chosen in the footer is not the one the buffer's bytes would be detected in.
        {"encode after a conversion",
         [](AppDriver& d) {
             d.Paste(kMixedText);
             d.ChooseFooterEncoding("ASCII");
         },
         200, [](AppDriver& d) { d.Click("tbEncode"); }, "encode"},
        // Showing the buffer again would need as much memory as the command had.
        {"encode of an opened text", [&](AppDriver& d) { d.Open(ansiFile); }, 350,
         [](AppDriver& d) { d.Click("tbEncode"); }, "encode"},
        // The loaded text cannot be shown: the edited text stays.
        {"open over edited text", [](AppDriver& d) { d.Type("typed"); }, 350,
         [&](AppDriver& d) { d.Open(ansiFile); }, "load"},
        {"drop over edited text", [](AppDriver& d) { d.Type("typed"); }, 350,
         [&](AppDriver& d) { d.Drop(ansiFile); }, "load"},
        {"undo to a text that cannot be shown",
         [&](AppDriver& d) {
             d.Open(ansiFile);
             d.Click("tbClear");
             d.Type("typed");
         },
         350, [](AppDriver& d) { d.Click("tbUndo"); }, "handle"},
        // The snapshot of the edited text needs its bytes; the tool item and Edit > Delete alike.
        {"clear of edited text", [](AppDriver& d) { d.Paste(kUtf8Text); }, 200,
         [](AppDriver& d) { d.Click("tbClear"); }, "handle"},
        {"Edit > Delete of edited text", [](AppDriver& d) { d.Paste(kUtf8Text); }, 200,
         [](AppDriver& d) { d.Window().DispatchMenuItem(*d.Window().MenuBar()->_Lookup("EditClear")); }, "handle"},
        // The toggle has flipped before the text is moved into the other area.
        {"wrap of edited text", [](AppDriver& d) { d.Paste(kUtf8Text); }, 200,
         [](AppDriver& d) { d.Click("tbWrapText"); }, "handle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppDriver d;
        c.before(d);
        const Seen before = Seen::Of(d);
        {
            MemoryLimit limit(c.limit);
            c.command(d);
        }
        const std::string message = "There is not enough memory to " + c.step + " that much data.";
        ASSERT_EQ(d.messages.size(), 1u);
        EXPECT_EQ(d.messages[0], message);
        EXPECT_EQ(d.Status(), message);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(d.Editor()->isEnabled());
        ExpectSame(before, Seen::Of(d));

        // Nothing is lost: every snapshot comes back, and the window goes on working.
        d.Type("!");
        EXPECT_EQ(d.TextPieces(), before.text + "!");
        for (std::int64_t i = 0; i < before.snapshots; ++i)
            d.Click("tbUndo");
        EXPECT_FALSE(d.Enabled("tbUndo"));
    }
}

// A large paste takes a buffer of its own; when that fails the selection it
// would replace stays, the footer and tool items still match the text, and
// Undo steps back over what was typed, not over the paste that never happened.
// The Edit menu's key and the text area's own one alike; the program goes on.
TEST(OutOfMemory, PasteOverASelectionLeavesTheTextAsItWas) {
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Ctrl+V", Qt::Key_V, Qt::ControlModifier}, {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        AppDriver d;
        d.Type("abcdef");
        d.Key(Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(QString(2 << 20, QChar('x')));
        {
            MemoryLimit limit(1 << 20);
            d.Key(k.key, static_cast<int>(k.modifiers));
        }
        ASSERT_EQ(d.messages.size(), 1u);
        EXPECT_NE(d.messages[0].find("not enough memory"), std::string::npos) << d.messages[0];
        EXPECT_EQ(d.TextPieces(), "abcdef");
        EXPECT_EQ(d.ByteCount(), "6 bytes");
        EXPECT_TRUE(d.DataItemsEnabled());

        d.Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(d.TextPieces(), "");
    }
}

// Under an address-space limit that leaves no room for the threads Qt starts
// for itself, Qt would wait for them forever: the program says so and ends
// before it starts Qt. (Large thread stacks make any processor count too many.)
TEST(OutOfMemory, NoRoomForThreadsIsToldBeforeQtStarts) {
#ifdef _WIN32
    GTEST_SKIP() << "the address-space limit is a POSIX one";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit leaves, and ends the program when memory runs out";
#else
    EXPECT_TRUE(platform::Runtime::CanStart());
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        const rlimit space{100u << 20, RLIM_INFINITY}, stack{64u << 20, RLIM_INFINITY};
        setrlimit(RLIMIT_STACK, &stack);
        setrlimit(RLIMIT_AS, &space);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execl(TARNEX_PROGRAM, TARNEX_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    // Ends by itself; a program that hangs is ended here and fails the test.
    int status = 0;
    const QDeadlineTimer deadline(60000);
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && !deadline.hasExpired())
        QThread::msleep(10);
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    std::string told;
    char piece[256];
    for (ssize_t n; (n = read(pipeEnds[0], piece, sizeof piece)) > 0;)
        told.append(piece, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    ASSERT_EQ(ended, child) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(told.find("There is not enough memory to start the program.\n"), std::string::npos) << told;
#endif
}

#ifndef _WIN32
std::size_t AddressSpaceHeld() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// Ends the process: 0 once the window painted; a paint that hangs ends it by the alarm.
void PaintWithRoomForNoThread() {
    alarm(60);
    if (!platform::Runtime::CanStart())
        _exit(2);
    const rlimit space{AddressSpaceHeld() + (16u << 20), RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &space);
    AppDriver d;
    d.Type(std::string(200, 'x'));
    d.WindowWidget()->repaint();
    _exit(0);
}

// Ends the process with what Run gives: room for two thread stacks, none for a window.
[[maybe_unused]] void RunWithRoomForThreadsOnly() {
    alarm(60);
    if (!platform::Runtime::CanStart())
        _exit(2);
    int argc = 1;
    char name[] = "tarnex";
    char* argv[] = {name, nullptr};
    platform::Runtime runtime(argc, argv);
    const rlimit space{AddressSpaceHeld() + (32u << 20), RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &space);
    _exit(runtime.Run([] {}));
}
#endif

// Once Qt has started, the window's fonts and pictures need room too, and their
// libraries do not all survive running out of memory: without it the program
// says so and ends before it opens its window.
TEST(OutOfMemory, NoRoomForTheWindowIsToldBeforeItOpens) {
#ifdef _WIN32
    GTEST_SKIP() << "the address-space limit is a POSIX one";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit leaves, and ends the program when memory runs out";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunWithRoomForThreadsOnly(), testing::ExitedWithCode(1),
                "There is not enough memory to start the program.");
#endif
}

// Qt paints on threads of its own pool and waits for them. With the address
// space nearly full (room for a window, none for thread stacks) the window
// still paints: its painters were started when the program was.
TEST(OutOfMemory, PaintingWaitsForNoThreadWhenTheAddressSpaceIsFull) {
#ifdef _WIN32
    GTEST_SKIP() << "the address-space limit is a POSIX one";
#else
    // A process of its own, whose thread pool nothing has used yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(PaintWithRoomForNoThread(), testing::ExitedWithCode(0), "");
#endif
}

} // namespace
} // namespace tarnex::test
