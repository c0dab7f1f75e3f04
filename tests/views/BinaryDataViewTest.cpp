// The binary-data view as the main window places it: the presumed file type,
// the fixed explanation, drops, and the labels following the view's width.
#include <gtest/gtest.h>

#include <QWidget>

#include <string>
#include <vector>

#include "OsFacts.h"
#include "layout/Streams.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "views/ContainerBinaryData.h"
#include "views/GuiDriver.h"

namespace tarnex {
namespace {

using platform::Label;
using platform::String;
using test::ControlOf;
using test::HostWindow;

// Each test gets a fresh 632 by 400 host window holding the view built from the main window's own
// stream for it; dropped records every path FileDropped reports.
class BinaryDataViewTest : public ::testing::Test {
protected:
    void SetUp() override { Open(); }
    // Kept apart from SetUp so a test can close the window and open a new one under other
    // conditions; it replaces both window and view.
    void Open() {
        window = HostWindow::Open(632, 400, [this](HostWindow& w) {
            auto& v = w.CreateControl<ContainerBinaryData>("ContainerBinaryData1",
                                                           layout::streams::WindowMain::ContainerBinaryData1.view());
            v.FileDropped.Attach([this](ContainerBinaryData&, const platform::FolderItem& f) {
                dropped.push_back(f.NativePath().toStdString());
            });
        });
        view = &window->ControlAs<ContainerBinaryData>("ContainerBinaryData1");
    }
    void TearDown() override { window->Close(); }

    std::string FileTypeText() const {
        return std::string(ControlOf<Label>(*view, "lbAssumedFileType").Text().View());
    }

    std::shared_ptr<HostWindow> window;
    // Points into window, so it is only valid until that window closes.
    ContainerBinaryData* view = nullptr;
    std::vector<std::string> dropped;
};

TEST_F(BinaryDataViewTest, ShowsThePresumedFileType) {
    // The instance stream's empty value has already run the setter.
    EXPECT_EQ(FileTypeText(), "Presumed file-type: ");
    view->AssumedFileType(String::FromUtf8("JPG Image"));
    EXPECT_EQ(FileTypeText(), "Presumed file-type: JPG Image");
    // An empty type leaves just the fixed prefix, the same text the instance stream produced.
    view->AssumedFileType(String());
    EXPECT_EQ(FileTypeText(), "Presumed file-type: ");

    const String explanation = ControlOf<Label>(*view, "Label1").Text();
    // The fixed explanation is checked only by its length and its opening blank lines.
    EXPECT_EQ(explanation.Size(), 161u);
    EXPECT_EQ(explanation.View().substr(0, 4), "\r\n\r\n");
}

TEST_F(BinaryDataViewTest, ReportsTheFirstDroppedFileOnlyWhileVisible) {
    QWidget* target = view->Widget();
    // Three files dropped at once report only the first, in the platform's native path form.
    EXPECT_TRUE(test::DropOn(target, {"/tmp/one.png", "/tmp/two.png", "/tmp/three.png"}));
    EXPECT_EQ(dropped, std::vector<std::string>{::test::NativePath("/tmp/one.png")});

    // A drop carrying only text reports nothing, and once hidden the view ignores file drops too.
    test::DropOn(target, {}, QStringLiteral("text without a file"));
    EXPECT_EQ(dropped.size(), 1u);

    view->Visible(false);
    test::DropOn(target, {"/tmp/hidden.png"});
    EXPECT_EQ(dropped.size(), 1u);
}

TEST_F(BinaryDataViewTest, LabelsStretchWithTheViewAndKeepTheirRows) {
    // Placed 265 wide by its instance stream; the labels were designed for 300.
    for (const char* name : {"lbAssumedFileType", "Label1"}) {
        auto& label = ControlOf<Label>(*view, name);
        const std::int64_t top = label.Top(), height = label.Height();
        EXPECT_EQ(label.Width(), 265) << name;
        view->Width(500);
        EXPECT_EQ(label.Width(), 500) << name;
        EXPECT_EQ(label.Left(), 0) << name;
        EXPECT_EQ(label.Top(), top) << name;
        EXPECT_EQ(label.Height(), height) << name;
        // Restored so the next label starts from the placed width of 265.
        view->Width(265);
    }
}

TEST_F(BinaryDataViewTest, TakesTheFillColourWhenOpenedInADarkScheme) {
    EXPECT_EQ(view->BackgroundColor(), platform::Color::RGB(0xFF, 0xFF, 0xFF));
    // The first window is closed here; the one opened under the dark palette is closed by
    // TearDown.
    window->Close();
    {
        test::ScopedDarkPalette dark;
        Open();
        EXPECT_EQ(view->BackgroundColor(), platform::FillColor());
    }
}

} // namespace
} // namespace tarnex
