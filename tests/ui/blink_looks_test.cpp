#include "ui/blink_looks.h"

#include <QColor>
#include <QPixmap>
#include <QStringList>
#include <QTest>

#include <optional>

class TestBlinkLooks : public QObject {
    Q_OBJECT

private slots:
    void phases_data();
    void phases();
};

namespace {

// A look told apart by its colour, named by the letter that the table uses for it.
QPixmap Look(QChar name) {
    QPixmap look(4, 4);
    look.fill(name == u'A' ? QColor(Qt::black) : QColor(Qt::white));
    return look;
}

QString Name(const QPixmap* look) {
    if (look == nullptr) {
        return QStringLiteral("-");
    }
    return look->toImage().pixelColor(0, 0) == QColor(Qt::black) ? QStringLiteral("A")
                                                                 : QStringLiteral("B");
}

} // namespace

void TestBlinkLooks::phases_data() {
    // Steps: "tick", "forget", "ask" (a look is asked for: its stamp is taken now) and "keep X"
    // (look X is handed over, with the stamp asked for last, or taken now when none is pending).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("shown"); // at the next blink paint and a tick later; "-": Qt's own
    QTest::addColumn<bool>("complete");

    QTest::newRow("nothing kept") << QStringList() << "- -" << false;
    QTest::newRow("a look is shown in its own phase only")
        << QStringList{"keep A"} << "A -" << false;
    QTest::newRow("two ticks come back to its phase")
        << QStringList{"keep A", "tick", "tick"} << "A -" << false;
    QTest::newRow("both phases kept alternate")
        << QStringList{"keep A", "tick", "keep B"} << "B A" << true;
    QTest::newRow("a look rendered across a tick is dropped")
        << QStringList{"keep A", "ask", "tick", "keep B"} << "- A" << false;
    QTest::newRow("a look rendered across a change is dropped")
        << QStringList{"ask", "forget", "keep A"} << "- -" << false;
    QTest::newRow("a change forgets both looks")
        << QStringList{"keep A", "tick", "keep B", "forget"} << "- -" << false;
    QTest::newRow("after a change the phases start from the tick it came at")
        << QStringList{"keep A", "tick", "keep B", "forget", "keep A"} << "A -" << false;
}

// Each look is shown in the phase of the tick it was rendered at and in no other, and a look
// whose rendering a tick or a change overtook is never shown.
void TestBlinkLooks::phases() {
    QFETCH(QStringList, steps);
    QFETCH(QString, shown);
    QFETCH(bool, complete);

    const QRect cursor(10, 0, 9, 20);
    BlinkLooks looks;
    std::optional<BlinkLooks::Stamp> asked;
    for (const QString& step : steps) {
        if (step == u"tick") {
            looks.Tick();
        } else if (step == u"forget") {
            looks.Forget();
        } else if (step == u"ask") {
            asked = looks.Now();
        } else {
            QVERIFY(step.startsWith(u"keep "));
            looks.Keep(asked.value_or(looks.Now()), Look(step.back()), cursor);
            asked.reset();
        }
    }

    QCOMPARE(looks.Complete(), complete);
    QCOMPARE(looks.CursorRect(), shown == u"- -" ? QRect() : cursor);
    const QString now = Name(looks.Current());
    looks.Tick();
    QCOMPARE(now + u' ' + Name(looks.Current()), shown);
}

QTEST_MAIN(TestBlinkLooks)
#include "blink_looks_test.moc"
