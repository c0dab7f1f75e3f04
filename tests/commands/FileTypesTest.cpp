// The two file types, their filter text, and the form Qt's dialogs get it in.
#include <gtest/gtest.h>

#include "OsFacts.h"
#include "commands/FileTypes.h"
#include "platform/ui/ModalSeam.h"
#include "platform/ui/Application.h"

using namespace tarnex;

TEST(FileTypes, FilterTextAndRegistration) {
    // The pair of types joined by a single ';'; the text is 15 + 1 + 18 = 34 bytes.
    EXPECT_EQ(FileTypeGroup::AllTypesFilter().View(), "All Files (*.*);Text Files (*.txt)");
    EXPECT_EQ(FileTypeGroup::AllTypesFilter().Size(), 34u);

    // Registers the types; the test then expects the two accessors to return non-null entries,
    // with AllFiles matching RegisteredAllFiles.
    FileTypeGroup::RegisterFileTypes();
    platform::FileType* all = FileTypeGroup::AllFiles();
    platform::FileType* text = FileTypeGroup::TextFiles();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(&FileTypeGroup::RegisteredAllFiles(), all);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(all->IsRegistered());
    EXPECT_EQ(text->UTI.View(), "public.text");
    EXPECT_EQ(all->ToString().View(), "All Files (*.*)");
    // Called twice: repeated calls give the same text.
    EXPECT_EQ(all->ToString().View(), "All Files (*.*)");

    // Qt reads the patterns inside the parentheses: "(*.*)" would hide files without a dot.
    EXPECT_EQ(platform::QtFileDialogFilter(FileTypeGroup::AllTypesFilter().View()),
              "All Files (*);;Text Files (*.txt)");
}

TEST(FileTypes, DialogsHandTheFilterToQtAndReturnTheChoice) {
    platform::Runtime::Ensure();
    FileTypeGroup::RegisterFileTypes();
    std::vector<platform::FileDialogRequest> seen;
    // The answerer records each request and returns a path for the first and nothing for the
    // second, so the open dialog gets a path and the save call returns a null item.
    platform::ScopedModalAnswerers answers({.file = [&](const platform::FileDialogRequest& request) {
        seen.push_back(request);
        return seen.size() == 1 ? std::optional<std::string>("/tmp/chosen.txt") : std::nullopt;
    }});
    platform::OpenDialog open;
    open.Title = platform::String::FromUtf8("Select a file");
    open.Filter = FileTypeGroup::AllTypesFilter();
    open.InitialDirectory = platform::DocumentsFolder();
    // NativePath puts the expected path in the platform's form before comparing.
    EXPECT_EQ(open.ShowModal().NativePath().toStdString(), ::test::NativePath("/tmp/chosen.txt"));
    EXPECT_TRUE(platform::RuntimeGetSaveFolderItem(FileTypeGroup::AllTypesFilter(),
                                                   platform::String::FromUtf8("Untitled.txt"))
                    .IsNull());
    // Exactly two requests: the open dialog, then the save prompt.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, "Select a file");
    EXPECT_EQ(seen[0].qtFilter, "All Files (*);;Text Files (*.txt)");
    EXPECT_EQ(seen[1].kind, platform::FileDialogRequest::Kind::Save);
    EXPECT_EQ(seen[1].proposedName, "Untitled.txt");
}
