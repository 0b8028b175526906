/*
 * Checks how a program's path becomes its title: a table of paths and expected titles is run
 * through DeriveApplicationTitle, which needs no application object.
 */
#include "app/application_title.h"

#include <QTest>

class ApplicationTitleTest : public QObject {
    Q_OBJECT

private slots:
    void derive_data();
    void derive();
};

void ApplicationTitleTest::derive_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");

    // clang-format off
    QTest::newRow("upper-case name, extension dropped") << "/usr/bin/TICKET.EXE" << "Ticket";
    QTest::newRow("cut at the first dot") << "/opt/fare.calc.exe" << "fare";
    QTest::newRow("space kept, rest lowercased") << "/opt/Fare Calc.EXE" << "Fare calc";
    QTest::newRow("no dot: whole name") << "/usr/local/bin/KIPPU" << "Kippu";
    // The first letter is kept as it is, not raised to a capital; lowercasing applies to what
    // follows.
    QTest::newRow("lower-case first letter stays") << "/usr/bin/kippu" << "kippu";
    QTest::newRow("no slash") << "Kippu.bin" << "Kippu";
    QTest::newRow("dot in a directory does not cut") << "/home/a.b/TooL" << "Tool";
    QTest::newRow("name starting with a dot is empty") << "/tmp/.Hidden" << "";
    QTest::newRow("path ending in a slash is empty") << "/tmp/" << "";
    QTest::newRow("multi-byte first character unchanged") << "/x/ÄBC.exe" << "Äbc";
    QTest::newRow("multi-byte capitals lowercased") << "/x/ÉCOLE" << "École";
    QTest::newRow("Japanese name kept whole") << "/x/切符KEISAN.exe" << "切符keisan";
    // This first character takes two QChars, a surrogate pair. Both must be kept together, and
    // lowercasing starts at the "B" after them.
    QTest::newRow("four-byte first character unchanged") << "/x/𝐀BC" << "𝐀bc";
    // The limit counts characters, not bytes: the 255 that remain take 765 bytes in UTF-8.
    QTest::newRow("longer than 255 characters is cut to 255") << "/x/" + QString(300, QChar(0x3042)) << QString(255, QChar(0x3042));
    // clang-format on
}

void ApplicationTitleTest::derive() {
    QFETCH(QString, path);
    QFETCH(QString, title);

    QCOMPARE(DeriveApplicationTitle(path), title);
}

QTEST_APPLESS_MAIN(ApplicationTitleTest)
#include "application_title_test.moc"
