// Undo and redo for a TextDocument. Steps keep pieces of the text's buffers,
// not copies: removing a whole gigabyte costs no more to undo than a word.
// Typing at the end of what was just typed extends one step.
#pragma once

#include "platform/textedit/PieceTree.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace platform::textedit {

class IndexedBuffer;
class TextDocument;

class EditHistory {
public:
    struct Step {
        std::uint64_t pos;
        std::uint64_t removedLen, insertedLen;
        std::vector<Span> removed, inserted;
        std::uint64_t cursorBefore, anchorBefore;
        bool typing;
    };

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    void clear();
    // Whether text typed next may extend the last step; a moved caret ends the run.
    void setTypingRun(bool open) { mergeTyping_ = open; }

    // Around replacing `len` bytes at `pos` of the document: before, with the
    // caret and anchor to restore; after, with the length inserted.
    void beforeReplace(const TextDocument& doc, std::uint64_t pos, std::uint64_t len, std::uint64_t cursor,
                       std::uint64_t anchor, bool typing);
    void afterReplace(const TextDocument& doc, std::uint64_t pos, std::uint64_t insertedLen);
    // The replace failed and left the document as it was: the history is as before it.
    void replaceFailed();

    // The step to undo (or redo), now on the other list; null when there is none.
    const Step* undo();
    const Step* redo();

private:
    // Spans a step can keep without holding on to a whole large block for a few of its bytes.
    std::vector<Span> keepable(std::vector<Span> spans);

    std::shared_ptr<IndexedBuffer> bytes_;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    bool mergeTyping_ = false;
    // beforeReplace began a step of its own (rather than extending the last).
    bool stepBegun_ = false;
};

} // namespace platform::textedit
