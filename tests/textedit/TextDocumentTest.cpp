#include "platform/ui/textedit/TextDocument.h"

#include <gtest/gtest.h>

using platform::MemoryBlock;
using platform::textedit::TextDocument;

TEST(TextDocument, Placeholder) {
    TextDocument d;
    d.setText(MemoryBlock::FromString("a\r\nb"));
    EXPECT_EQ(d.lineCount(), 2u);
}
