#include "app/display_text.h"

#include <algorithm>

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
    const bool isolated =
        quoted.length > 0 && CanReorder(QStringView(message).mid(quoted.start, quoted.length));
    const qsizetype quotedEnd = isolated ? quoted.start + quoted.length : -1;
    const auto inQuote = [&](qsizetype i) { return i > quoted.start && i < quotedEnd; };
    // Advances by UTF-16 unit, measured once each; negative until measured.
    std::vector<qreal> advances(cutWidth > 0 ? 0x10000 : 0, -1);
    qreal lineWidth = 0;
    DisplayText shown;
    QString& text = shown.text;
    text.reserve(message.size() + 2);
    const auto mark = [&](QChar c, qsizetype next) {
        text += c;
        shown.anchors.push_back({text.size(), next});
    };
    for (qsizetype i = 0; i < message.size();) {
        const QChar c = message.at(i);
        const bool lineBreak =
            c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
        if (cutWidth > 0 && !lineBreak && !c.isLowSurrogate() && !c.isMark()) {
            qreal& width = advances[c.unicode()];
            if (width < 0) {
                width = advance(c);
            }
            if (lineWidth > 0 && lineWidth + width > cutWidth) {
                mark(QChar::ParagraphSeparator, i);
                // A paragraph break ends every isolate; the rest of the quote needs its own.
                if (inQuote(i)) {
                    mark(FirstStrongIsolate, i);
                }
                lineWidth = 0;
            }
            lineWidth += width;
        }
        // After the cut, so that a quote cut at its start opens its isolate in the new block.
        if (i == quoted.start && isolated) {
            mark(FirstStrongIsolate, i);
        }
        if (c == u'\r' && i + 1 < message.size() && message.at(i + 1) == u'\n') {
            i += 2;
            mark(QChar::ParagraphSeparator, i);
        } else {
            text += c;
            ++i;
        }
        if (lineBreak) {
            lineWidth = 0;
        }
        if (i == quotedEnd) {
            mark(PopDirectionalIsolate, i);
        } else if (inQuote(i) && c.direction() == QChar::DirB) {
            mark(FirstStrongIsolate, i);
        }
    }
    return shown;
}
