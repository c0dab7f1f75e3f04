#include "platform/textedit/EditHistory.h"

#include "platform/textedit/IndexedBuffer.h"
#include "platform/textedit/TextDocument.h"

namespace platform::textedit {

void EditHistory::clear() {
    undo_.clear();
    redo_.clear();
    bytes_.reset();
    mergeTyping_ = false;
}

void EditHistory::beforeReplace(const TextDocument& doc, std::uint64_t pos, std::uint64_t len, std::uint64_t cursor,
                                std::uint64_t anchor, bool typing) {
    const bool merge = typing && mergeTyping_ && !undo_.empty() && undo_.back().typing && len == 0 &&
                       undo_.back().removedLen == 0 && undo_.back().pos + undo_.back().insertedLen == pos;
    stepBegun_ = false;
    if (!merge) undo_.push_back(Step{pos, len, 0, keepable(doc.spans(pos, len)), {}, cursor, anchor, typing});
    stepBegun_ = !merge;
}

void EditHistory::replaceFailed() {
    if (stepBegun_) undo_.pop_back();
    stepBegun_ = false;
}

void EditHistory::afterReplace(const TextDocument& doc, std::uint64_t pos, std::uint64_t insertedLen) {
    // Only what was just typed is added: the run typed so far is already kept.
    // What may run out of memory comes first, so a failure leaves the step as it was.
    std::vector<Span> added = keepable(doc.spans(pos, insertedLen));
    Step& step = undo_.back();
    step.inserted.reserve(step.inserted.size() + added.size());
    for (Span& s : added) {
        if (!step.inserted.empty() && step.inserted.back().buffer == s.buffer &&
            step.inserted.back().start + step.inserted.back().len == s.start)
            step.inserted.back().len += s.len;
        else
            step.inserted.push_back(std::move(s));
    }
    step.insertedLen += insertedLen;
    // Redo is gone only once the edit has been made.
    redo_.clear();
    stepBegun_ = false;
}

std::vector<Span> EditHistory::keepable(std::vector<Span> spans) {
    constexpr std::uint64_t kLarge = 1 << 20;
    for (Span& s : spans) {
        // Typed text lives in small buffers; a large part of a block is worth keeping the block for.
        if (!s.buffer->isBlock() || (s.len >= kLarge && s.len >= s.buffer->size() / 4)) continue;
        if (!bytes_) bytes_ = std::make_shared<IndexedBuffer>();
        const std::uint64_t at =
            bytes_->append(std::string_view(reinterpret_cast<const char*>(s.buffer->data() + s.start), s.len));
        s = Span{bytes_, at, s.len};
    }
    return spans;
}

const EditHistory::Step* EditHistory::undo() {
    if (undo_.empty()) return nullptr;
    redo_.push_back(std::move(undo_.back()));
    undo_.pop_back();
    mergeTyping_ = false;
    return &redo_.back();
}

const EditHistory::Step* EditHistory::redo() {
    if (redo_.empty()) return nullptr;
    undo_.push_back(std::move(redo_.back()));
    redo_.pop_back();
    mergeTyping_ = false;
    return &undo_.back();
}

} // namespace platform::textedit
