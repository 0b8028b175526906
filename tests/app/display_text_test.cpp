#include "app/display_text.h"

#include <QTest>

namespace {

constexpr QChar FirstStrongIsolate(0x2068);
constexpr QChar PopDirectionalIsolate(0x2069);

// A display text written out: '[' and ']' open and close an isolate, '|' is a cut, CR LF the one
// paragraph separator it becomes; every other character is the message's own.
struct Written {
    QString message;
    QString text;
    // The message position that each position of `text` stands for, its end included.
    QList<qsizetype> toMessage;
};

Written Read(const QString& notation) {
    Written written;
    for (qsizetype i = 0; i < notation.size(); ++i) {
        // Recorded before the message grows, so a mark or cut shares the position of the message
        // character after it: "ab|[" gives 0, 1, 2, 2.
        written.toMessage << written.message.size();
        const QChar c = notation[i];
        if (c == u'[') {
            written.text += FirstStrongIsolate;
        } else if (c == u']') {
            written.text += PopDirectionalIsolate;
        } else if (c == u'|') {
            written.text += QChar::ParagraphSeparator;
        } else if (notation.mid(i, 2) == QStringLiteral("\r\n")) {
            written.text += QChar::ParagraphSeparator;
            written.message += QStringLiteral("\r\n");
            // Steps over the LF, as the pair yields one text unit: "1\r\n2\r\n" maps to 0, 1, 3,
            // 4, 6. A lone CR or LF fails the two-character match and is copied.
            ++i;
        } else {
            written.text += c;
            written.message += c;
        }
    }
    written.toMessage << written.message.size();
    return written;
}

// One unit for each UTF-16 unit, two for the CJK blocks, as a full-width font has them.
qreal Advance(QChar c) {
    // Surrogates lie above this range, so a pair counts 2, one for each half; a combining mark
    // counts 1.
    return c.unicode() >= 0x3000 && c.unicode() <= 0x9FFF ? 2 : 1;
}

} // namespace

// Qt Test pairs the slots by name and runs shown() once for each row of shown_data().
class DisplayTextTest : public QObject {
    Q_OBJECT

private slots:
    void shown_data();
    void shown();
};

void DisplayTextTest::shown_data() {
    QTest::addColumn<QString>("notation");
    QTest::addColumn<int>("quoteStart");
    QTest::addColumn<int>("quoteLength");
    QTest::addColumn<int>("cutWidth"); // in units of Advance(); 0 cuts nothing

    // clang-format off
    QTest::newRow("digits and Latin letters: not isolated") << QStringLiteral("'12x' は整数ではありません.") << 1 << 3 << 0;
    QTest::newRow("Arabic digits around a blank: not isolated") << QStringLiteral("'\u0661 \u0662' x") << 1 << 3 << 0;
    QTest::newRow("Hebrew letters isolated") << QStringLiteral("'[\u05D0\u05D1\u05D2]' は整数ではありません.") << 1 << 3 << 0;
    QTest::newRow("Arabic letters isolated") << QStringLiteral("'[\u0639\u062F\u062F]' は整数ではありません.") << 1 << 3 << 0;
    QTest::newRow("an explicit override isolated") << QStringLiteral("'[\u202E" "abc]' x") << 1 << 4 << 0;
    QTest::newRow("right-to-left letters beyond the BMP isolated") << QStringLiteral("'[\U00010900\U00010901]' x") << 1 << 4 << 0;
    QTest::newRow("a quote at the very start") << QStringLiteral("[\u05D0\u05D1]' x") << 0 << 2 << 0;
    QTest::newRow("a quote at the very end") << QStringLiteral("x '[\u05D0\u05D1]") << 3 << 2 << 0;
    QTest::newRow("a message of only a quote") << QStringLiteral("[\u05D0\u05D1\u05D2]") << 0 << 3 << 0;
    QTest::newRow("CR LF: one paragraph separator for two characters") << QStringLiteral("1\r\n2\r\n") << 0 << 0 << 0;
    QTest::newRow("a lone CR and LF stay as they are") << QStringLiteral("1\r2\n3") << 0 << 0 << 0;
    QTest::newRow("CR LF inside a right-to-left quote: isolated again after it") << QStringLiteral("'[\u05D0\r\n[\u05D1]' x") << 1 << 4 << 0;

    QTest::newRow("a line cut where it reaches the width") << QStringLiteral("abc|def|g") << 0 << 0 << 3;
    QTest::newRow("wide characters cut by their width") << QStringLiteral("数数|数数|a") << 0 << 0 << 4;
    QTest::newRow("each line break starts the width afresh") << QStringLiteral("ab\nabc|d\r\nabc|d\rabc") << 0 << 0 << 3;
    QTest::newRow("a quote that needs no isolate cut like the rest") << QStringLiteral("'ab|cd'| x") << 1 << 4 << 3;
    QTest::newRow("a right-to-left quote across a cut: isolated again after it") << QStringLiteral("'[\u05D0\u05D1|[\u05D2\u05D3]'") << 1 << 4 << 3;
    QTest::newRow("a right-to-left quote longer than a block: isolated again after each cut") << QStringLiteral("'[\u05D0\u05D1|[\u05D2\u05D3\u05D4|[\u05D5\u05D6\u05D7]|' x") << 1 << 8 << 3;
    QTest::newRow("a cut at the start of a quote: its isolate opens after the cut") << QStringLiteral("ab|[\u05D0\u05D1]") << 2 << 2 << 2;
    QTest::newRow("a surrogate pair at the width stays whole") << QStringLiteral("ab\U0001F600|c") << 0 << 0 << 3;
    QTest::newRow("a surrogate pair past the width moves whole") << QStringLiteral("abc|\U0001F600") << 0 << 0 << 3;
    QTest::newRow("combining marks at the width stay with their letter") << QStringLiteral("abe\u0301\u0301|c") << 0 << 0 << 3;
    // clang-format on
}

// The text shows the message with its marks and cuts, and every position of it leads back to the
// message: the selection between two positions copies exactly the message's characters there.
void DisplayTextTest::shown() {
    QFETCH(QString, notation);
    QFETCH(int, quoteStart);
    QFETCH(int, quoteLength);
    QFETCH(int, cutWidth);

    const Written expected = Read(notation);
    const DisplayText shown =
        ToDisplayText(expected.message, {quoteStart, quoteLength}, cutWidth, Advance);

    // QCOMPARE leaves the function on failure, so positions are compared only once the texts
    // agree.
    QCOMPARE(shown.text, expected.text);
    QList<qsizetype> toMessage;
    for (qsizetype position = 0; position <= shown.text.size(); ++position) {
        toMessage << shown.ToMessage(position);
    }
    QCOMPARE(toMessage, expected.toMessage);
}

QTEST_APPLESS_MAIN(DisplayTextTest)
#include "display_text_test.moc"
