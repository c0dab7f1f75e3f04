// What the parts of BigTextEdit share: laid-out blocks and the cache that
// keeps them. Private to the widget's sources.
#pragma once

#include "platform/ui/textedit/BigTextEdit.h"
#include "platform/data/Utf8.h"
#include "platform/ui/textedit/DisplayText.h"
#include "platform/textedit/PieceTree.h"

#include <QTextLayout>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform::textedit {

inline constexpr qreal kMargin = 4;
inline constexpr qreal kTopMargin = 2;
// Laid-out text costs some 50 bytes a character: the cache keeps about this
// much text besides what the last paint used.
inline constexpr std::uint64_t kCacheBytes = 128 * 1024;
inline constexpr std::size_t kCacheEntries = 2048;

struct BigTextEdit::Laid {
    Block block;
    QTextLayout layout;
    std::vector<std::uint32_t> byteOf; // UTF-16 unit -> byte offset from block.start
    int rows = 1;
    qreal width = 0;
    int preeditAt = -1; // unit where a preedit string sits, or -1
    std::uint64_t used = 0; // cache generation of its last use
    std::vector<ControlMark> controls;

    int unitOf(std::uint64_t pos) const {
        const std::uint64_t rel = pos > block.start ? pos - block.start : 0;
        auto it = std::lower_bound(byteOf.begin(), byteOf.end(), static_cast<std::uint32_t>(std::min<std::uint64_t>(rel, byteOf.back())));
        return static_cast<int>(it - byteOf.begin());
    }
    std::uint64_t posOf(int unit) const {
        unit = std::clamp(unit, 0, static_cast<int>(byteOf.size()) - 1);
        return block.start + byteOf[static_cast<std::size_t>(unit)];
    }
    int units() const { return static_cast<int>(byteOf.size()) - 1; }
};

struct BigTextEdit::Cache {
    std::unordered_map<std::uint64_t, std::shared_ptr<Laid>> map;
    std::uint64_t bytes = 0;      // text bytes held
    std::uint64_t generation = 0; // bumped by every paint

    void forget(std::uint64_t start) {
        auto it = map.find(start);
        if (it == map.end()) return;
        bytes -= it->second->block.end - it->second->block.start;
        map.erase(it);
    }
    // Drops what the current paint has not used, once over budget.
    void trim() {
        if (bytes <= kCacheBytes && map.size() <= kCacheEntries) return;
        for (auto it = map.begin(); it != map.end();) {
            if (it->second->used < generation) {
                bytes -= it->second->block.end - it->second->block.start;
                it = map.erase(it);
            } else {
                ++it;
            }
        }
    }
};

} // namespace platform::textedit
