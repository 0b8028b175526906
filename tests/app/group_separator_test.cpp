/*
 * Checks which digit group separator a separate probe program ends up with under given locale
 * variables, both at its start and after a locale change while it runs. Each test builds an
 * environment for the child process, starts the probe with a mode word, waits for its end, then
 * compares its exit code and trimmed output. Separators travel as hexadecimal text, so 2c stands
 * for ',' and 2e for '.'. The locale variables are set only in the child, so the rows do not
 * affect each other.
 */
#include "process_driver.h"

#include <QLocale>
#include <QProcess>
#include <QTest>

class GroupSeparatorTest : public QObject {
    Q_OBJECT

private slots:
    void separatorFromLocale_data();
    void separatorFromLocale();
    void localeChangeReloads_data();
    void localeChangeReloads();
};

void GroupSeparatorTest::separatorFromLocale_data() {
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QByteArray>("separator");

    QTest::newRow("LANG=C: ','") << QStringList{"LANG=C"} << QByteArray("2c");
    QTest::newRow("LANG unset: ','") << QStringList() << QByteArray("2c");
    QTest::newRow("LANG=de_DE.UTF-8: '.'") << QStringList{"LANG=de_DE.UTF-8"} << QByteArray("2e");
    QTest::newRow("LANG=ja_JP.UTF-8: ','") << QStringList{"LANG=ja_JP.UTF-8"} << QByteArray("2c");
    // Which locales group digits with a character of several bytes changes with the locale data
    // (de_CH's U+2019 became an apostrophe): the rows take the first two that do here.
    QStringList multiByte;
    for (const char* name : {"fr_FR.UTF-8", "de_CH.UTF-8", "fr_CH.UTF-8", "ru_RU.UTF-8",
                             "cs_CZ.UTF-8", "pl_PL.UTF-8", "sv_SE.UTF-8", "nb_NO.UTF-8"}) {
        const QString locale = QString::fromLatin1(name);
        // The size is counted in UTF-8 bytes, not characters: U+00A0 is one QChar but the two
        // bytes C2 A0, so it qualifies, while ',' is one byte and does not.
        if (multiByte.size() < 2 && QLocale(locale).groupSeparator().toUtf8().size() > 1) {
            multiByte << locale;
        }
    }
    for (const QString& locale : multiByte) {
        // Only for the row's name: U+00A0 gives "a0", then "A0", then "00A0".
        const QString code = QString::number(QLocale(locale).groupSeparator().at(0).unicode(), 16)
                                 .toUpper()
                                 .rightJustified(4, u'0');
        const QString tag = QStringLiteral("LANG=%1: U+%2 is several bytes, ','").arg(locale, code);
        QTest::newRow(qPrintable(tag)) << QStringList{"LANG=" + locale} << QByteArray("2c");
    }
    // An empty separator marks this row for separatorFromLocale() to skip, so the gap shows in the
    // results.
    if (multiByte.isEmpty()) {
        QTest::newRow("no locale here groups with several bytes") << QStringList() << QByteArray();
    }
    // clang-format off
    QTest::newRow("LC_NUMERIC=de_DE.UTF-8: '.'") << QStringList{"LC_NUMERIC=de_DE.UTF-8"} << QByteArray("2e");
    QTest::newRow("LC_ALL=de_DE.UTF-8: '.'") << QStringList{"LC_ALL=de_DE.UTF-8"} << QByteArray("2e");
    // The C library's order: LC_ALL before LC_NUMERIC before LANG, an empty one counting as unset.
    QTest::newRow("LANG=de_DE.UTF-8 LC_ALL=C: LC_ALL first, ','") << QStringList{"LANG=de_DE.UTF-8", "LC_ALL=C"} << QByteArray("2c");
    QTest::newRow("LANG=de_DE.UTF-8 LC_NUMERIC=C: LC_NUMERIC before LANG, ','") << QStringList{"LANG=de_DE.UTF-8", "LC_NUMERIC=C"} << QByteArray("2c");
    QTest::newRow("LC_NUMERIC=de_DE.UTF-8 LC_ALL=C: LC_ALL before LC_NUMERIC, ','") << QStringList{"LC_NUMERIC=de_DE.UTF-8", "LC_ALL=C"} << QByteArray("2c");
    QTest::newRow("LANG=de_DE.UTF-8 LC_ALL empty: '.'") << QStringList{"LANG=de_DE.UTF-8", "LC_ALL="} << QByteArray("2e");
    // clang-format on
}

void GroupSeparatorTest::separatorFromLocale() {
    QFETCH(QStringList, variables);
    QFETCH(QByteArray, separator);
    if (separator.isEmpty()) {
        QSKIP("Qt's locale data has none of the locales tried with a separator of several bytes");
    }

    QProcessEnvironment environment = OffscreenEnvironment();
    for (const QString& variable : variables) {
        // Each entry needs an '='. "LC_ALL=" splits into the name LC_ALL and an empty value, which
        // sets the variable to nothing instead of leaving it out.
        const qsizetype equals = variable.indexOf(u'=');
        environment.insert(variable.left(equals), variable.mid(equals + 1));
    }
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(PROBE_PATH), {QStringLiteral("separator")});

    // Also fails if the probe could not start. The exit code means something only once the process
    // has ended.
    QVERIFY(probe.waitForFinished(PatienceMs));
    QCOMPARE(probe.exitCode(), 0);
    QCOMPARE(probe.readAllStandardOutput().trimmed(), separator);
}

void GroupSeparatorTest::localeChangeReloads_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QByteArray>("separators");

    // clang-format off
    QTest::newRow("C to de_DE: ',' then '.'") << "C" << "de_DE.UTF-8" << QByteArray("2c\n2e");
    // The separator differs before and after in both rows, so a value kept from the first locale
    // would fail the comparison.
    QTest::newRow("de_DE to fr_FR: '.' then ','") << "de_DE.UTF-8" << "fr_FR.UTF-8" << QByteArray("2e\n2c");
    // clang-format on
}

void GroupSeparatorTest::localeChangeReloads() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QByteArray, separators);

    QProcessEnvironment environment = OffscreenEnvironment();
    environment.insert(QStringLiteral("LANG"), before);
    QProcess probe;
    probe.setProcessEnvironment(environment);
    // The new locale goes as an argument, since a parent cannot alter the environment of a process
    // already started.
    probe.start(QStringLiteral(PROBE_PATH), {QStringLiteral("locale-change"), after});

    QVERIFY(probe.waitForFinished(PatienceMs));
    QCOMPARE(probe.exitCode(), 0);
    // Trimming takes only the outer whitespace; the newline between the two separators stays and
    // fixes their order.
    QCOMPARE(probe.readAllStandardOutput().trimmed(), separators);
}

// No application object is made here; QProcess's blocking waits work without an event loop.
QTEST_APPLESS_MAIN(GroupSeparatorTest)
#include "group_separator_test.moc"
