#include "platform/ui/textedit/BigTextEditLayout.h"

#include "platform/textedit/TextDocument.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace platform::textedit {

// ---- painting ---------------------------------------------------------------

void BigTextEdit::paintEvent(QPaintEvent* e) {
    ++cache_->generation;
    QPainter p(viewport());
    const QRect area = viewport()->rect();
    const QRect dirty = e->rect();
    p.fillRect(area, palette().brush(QPalette::Base));
    p.setPen(palette().color(QPalette::Text));

    const std::uint64_t s0 = std::min(anchor_, cursor_), s1 = std::max(anchor_, cursor_);
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));
    const bool showCaret = caretOn_ && hasFocus() && !readOnly_;
    const std::uint64_t caretBlock = showCaret ? blockAt(cursor_).start : kNone;
    const qreal height = area.height();
    const qreal width = area.width();

    const auto draw = [&](const Laid& laid, QPointF origin) {
        QList<QTextLayout::FormatRange> ranges;
        if (s1 > s0 && s1 > laid.block.start && s0 < laid.block.end) {
            const int u0 = laid.unitOf(std::max(s0, laid.block.start));
            const int u1 = laid.unitOf(std::min(s1, laid.block.end));
            if (u1 > u0) ranges.append(QTextLayout::FormatRange{u0, u1 - u0, selected});
        }
        laid.layout.draw(&p, origin, ranges, QRectF(dirty));
        if (!laid.controls.empty()) {
            p.save();
            p.setFont(controlFont_);
            for (const ControlMark& c : laid.controls) {
                const QTextLine line = laid.layout.lineForTextPosition(c.unit);
                if (!line.isValid()) continue;
                const qreal y = origin.y() + line.y();
                if (y > area.bottom() || y + line.height() < area.top()) continue;
                const qreal x0 = origin.x() + line.cursorToX(c.unit);
                if (x0 > area.right()) continue;
                const qreal x1 = origin.x() + line.cursorToX(c.unit + 1);
                if (x1 < area.left()) continue;
                const QRectF box(x0 + 1, y + 2, std::max<qreal>(4, x1 - x0 - 2), line.height() - 4);
                const std::uint64_t at = laid.posOf(c.unit);
                const bool inSelection = at >= s0 && at < s1;
                p.setPen(Qt::NoPen);
                p.setBrush(palette().brush(inSelection ? QPalette::HighlightedText : QPalette::Text));
                p.drawRoundedRect(box, 2, 2);
                p.setPen(palette().color(inSelection ? QPalette::Highlight : QPalette::Base));
                p.drawText(box, Qt::AlignCenter, QLatin1String(ControlName(c.code)));
            }
            p.restore();
        }
        if (caretBlock == laid.block.start) {
            int u = laid.unitOf(cursor_);
            if (laid.preeditAt >= 0 && u >= laid.preeditAt) u += preeditCursor_;
            laid.layout.drawCursor(&p, origin, u, 1);
        }
    };

    qreal y = kTopMargin;
    if (wrap_) {
        Row r = top_;
        for (;;) {
            auto laid = laidOut(r.item);
            draw(*laid, QPointF(kMargin, y - r.sub * rowHeight_));
            y += (laid->rows - r.sub) * rowHeight_;
            if (y >= height || laid->block.next == kNone) break;
            r = Row{laid->block.next, 0};
        }
        // What was just laid out may correct the rows estimate behind the scroll bar.
        const double share = extraRowsPerByte();
        if (std::abs(share - barsRowsPerByte_) > 0.05 * std::max(share, barsRowsPerByte_))
            QMetaObject::invokeMethod(this, [this] { updateScrollBars(); }, Qt::QueuedConnection);
        return;
    }
    const std::uint64_t size = doc_->size();
    qreal widest = widestSeen_;
    std::uint64_t line = top_.item;
    for (;;) {
        const std::uint64_t le = doc_->lineEnd(line);
        if (y + rowHeight_ <= dirty.top() || y >= dirty.bottom() + 1) {
            // Outside what needs repainting (a blinking caret, say).
        } else if (le - line <= longLine_) {
            auto laid = laidOut(line);
            widest = std::max(widest, laid->width);
            draw(*laid, QPointF(kMargin - hscroll_, y));
        } else {
            widest = std::max(widest, static_cast<qreal>(le - line) * charWidth_);
            const qreal firstColumn = std::max<qreal>(0, hscroll_ - kMargin) / charWidth_;
            std::uint64_t b = blockAt(std::min<std::uint64_t>(le, line + static_cast<std::uint64_t>(firstColumn))).start;
            for (;;) {
                auto laid = laidOut(b);
                const qreal segX = kMargin - hscroll_ + static_cast<qreal>(b - line) * charWidth_;
                if (segX > width) break;
                draw(*laid, QPointF(segX, y));
                if (laid->block.end >= le) break;
                b = laid->block.end;
            }
        }
        y += rowHeight_;
        if (y >= height || le >= size) break;
        line = le + static_cast<std::uint64_t>(doc_->breakLength(le));
    }
    if (widest > widestSeen_) {
        widestSeen_ = widest;
        QMetaObject::invokeMethod(this, [this] { updateScrollBars(); }, Qt::QueuedConnection);
    }
}

} // namespace platform::textedit
