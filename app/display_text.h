#pragma once

#include <QString>

#include <functional>
#include <vector>

// Characters of a message that come from outside, such as a mistyped count.
struct QuotedSpan {
    qsizetype start;
    qsizetype length;
};

// The text a box shows for a message, and the way back from its positions to the message's, so
// that a selection copies the message's own characters.
struct DisplayText {
    // From `display` on, positions in `text` count up along the message from `message`.
    struct Anchor {
        qsizetype display;
        qsizetype message;
    };

    QString text;
    std::vector<Anchor> anchors;

    // The message position that a position in `text`, 0 to its size, stands for; a mark or a cut
    // stands for the message character after it.
    qsizetype ToMessage(qsizetype position) const;
};

// The advance of one UTF-16 unit in the font that shows the text.
using MeasureAdvance = std::function<qreal(QChar)>;

// The message as a box shows it. The quoted part is isolated from the sentence around it where
// it holds a right-to-left letter or an explicit direction control. A positive `cutWidth` cuts
// lines into blocks no wider than that, each UTF-16 unit measured once by `advance`; a cut never
// falls between the halves of a surrogate pair nor before a combining mark. Marks and cuts take a
// position but no message character; CR LF takes two message characters but one position, a
// paragraph separator, as a text document takes it. Without marks, cuts or CR LF, the text is
// the message.
DisplayText ToDisplayText(const QString& message, QuotedSpan quoted, qreal cutWidth = 0,
                          const MeasureAdvance& advance = {});
