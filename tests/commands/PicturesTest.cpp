// The picture accessors: loaded by file name beside the program, kept once
// loaded, asked again while missing.
#include <gtest/gtest.h>

#include <map>

#include "commands/Pictures.h"
#include "platform/ui/Application.h"

using namespace tarnex;

TEST(Pictures, MissingFileIsAskedForAgainAndKeptOnceItLoads) {
    platform::Runtime::Ensure();
    std::map<std::string, int> asked;
    bool present = false;
    auto previous = SetPictureLoader([&](const std::vector<std::string>& names) -> std::shared_ptr<platform::Picture> {
        ++asked[names.at(0)];
        return present ? std::make_shared<platform::Picture>(23, 23) : nullptr;
    });
    // Runs before anything else asks for hash.png: the cache is still empty.
    EXPECT_EQ(picHash(), nullptr);
    EXPECT_EQ(picHash(), nullptr);
    EXPECT_EQ(asked["hash.png"], 2);

    present = true;
    auto loaded = picHash();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(picHash(), loaded);
    EXPECT_EQ(asked["hash.png"], 3);
    SetPictureLoader(previous);
}

TEST(Pictures, AllTwelveLoadFromBesideTheProgram) {
    platform::Runtime::Ensure();
    const std::vector<std::shared_ptr<platform::Picture> (*)()> accessors = {
        picWordWrap, picUndo, picCellClear, picLogo, picControlPowerBlue, picFolderBlue,
        picFileSaveAs, picEncode, picDecode, picInfoRhombus, picSizeGrip, picHash};
    for (auto accessor : accessors) {
        auto picture = accessor();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(accessor(), picture); // the very same object
        EXPECT_GT(picture->Width(), 0);
    }
    EXPECT_EQ(picSizeGrip()->Width(), 16);
    EXPECT_EQ(picSizeGrip()->Height(), 16);
    EXPECT_EQ(picLogo()->Width(), 64);
}
