#include "app/display_text.h"

#include <algorithm>
#include <utility>

namespace {

constexpr QChar FirstStrongIsolate(0x2068);
constexpr QChar PopDirectionalIsolate(0x2069);

// True when `text` holds a character that can move the text around it: a strong right-to-left
// letter, or an explicit embedding, override or isolate. Anything else keeps its place in a
// left-to-right sentence without being isolated.
bool CanReorder(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

bool IsLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// Writes the display text one message character at a time: a cut where the line would grow too
// wide, the character itself, and the quote's isolate marks around it.
class DisplayTextWriter {
public:
    DisplayTextWriter(const QString& message, QuotedSpan quoted, qreal cutWidth,
                      const MeasureAdvance& advance)
        : message_(message), cutWidth_(cutWidth), advance_(advance),
          advances_(cutWidth > 0 ? 0x10000 : 0, -1) {
        if (quoted.length > 0 &&
            CanReorder(QStringView(message).mid(quoted.start, quoted.length))) {
            quoteStart_ = quoted.start;
            quoteEnd_ = quoted.start + quoted.length;
        }
        shown_.text.reserve(message.size() + 2);
    }

    DisplayText Write() && {
        for (qsizetype i = 0; i < message_.size();) {
            const QChar c = message_.at(i);
            CutBefore(c, i);
            // After the cut, so that a quote cut at its start opens its isolate in the new block.
            if (i == quoteStart_) {
                Mark(FirstStrongIsolate, i);
            }
            i = Copy(i);
            if (IsLineBreak(c)) {
                lineWidth_ = 0;
            }
            IsolateAfter(c, i);
        }
        return std::move(shown_);
    }

private:
    // A mark or a cut: a position in the text that stands for the message character `next`.
    void Mark(QChar c, qsizetype next) {
        shown_.text += c;
        shown_.anchors.push_back({shown_.text.size(), next});
    }

    bool InQuote(qsizetype i) const { return i > quoteStart_ && i < quoteEnd_; }

    // Starts a new block before `c`, at `i`, when `c` would make the line wider than the cut. A
    // cut never falls before the second half of a surrogate pair nor before a combining mark.
    void CutBefore(QChar c, qsizetype i) {
        if (cutWidth_ <= 0 || IsLineBreak(c) || c.isLowSurrogate() || c.isMark()) {
            return;
        }
        qreal& width = advances_[c.unicode()];
        if (width < 0) {
            width = advance_(c);
        }
        if (lineWidth_ > 0 && lineWidth_ + width > cutWidth_) {
            Mark(QChar::ParagraphSeparator, i);
            // A paragraph break ends every isolate; the rest of the quote needs its own.
            if (InQuote(i)) {
                Mark(FirstStrongIsolate, i);
            }
            lineWidth_ = 0;
        }
        lineWidth_ += width;
    }

    // Copies the character at `i`, and CR LF as one paragraph separator; returns the position of
    // the message character after it.
    qsizetype Copy(qsizetype i) {
        if (message_.at(i) == u'\r' && i + 1 < message_.size() && message_.at(i + 1) == u'\n') {
            Mark(QChar::ParagraphSeparator, i + 2);
            return i + 2;
        }
        shown_.text += message_.at(i);
        return i + 1;
    }

    // Closes the quote's isolate at its end, and opens it again after a paragraph break inside it.
    void IsolateAfter(QChar c, qsizetype next) {
        if (next == quoteEnd_) {
            Mark(PopDirectionalIsolate, next);
        } else if (InQuote(next) && c.direction() == QChar::DirB) {
            Mark(FirstStrongIsolate, next);
        }
    }

    const QString& message_;
    const qreal cutWidth_;
    const MeasureAdvance& advance_;
    // Where the quote's isolate opens and closes; -1 for a quote that needs none.
    qsizetype quoteStart_ = -1;
    qsizetype quoteEnd_ = -1;
    // Advances by UTF-16 unit, measured once each; negative until measured.
    std::vector<qreal> advances_;
    qreal lineWidth_ = 0;
    DisplayText shown_;
};

} // namespace

qsizetype DisplayText::ToMessage(qsizetype position) const {
    const auto after =
        std::upper_bound(anchors.begin(), anchors.end(), position,
                         [](qsizetype p, const Anchor& anchor) { return p < anchor.display; });
    const Anchor from = after == anchors.begin() ? Anchor{0, 0} : *(after - 1);
    return from.message + (position - from.display);
}

DisplayText ToDisplayText(const QString& message, QuotedSpan quoted, qreal cutWidth,
                          const MeasureAdvance& advance) {
    return DisplayTextWriter(message, quoted, cutWidth, advance).Write();
}
