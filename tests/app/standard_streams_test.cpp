#include "process_driver.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

// What the process's descriptor refers to, as /proc names it ("/dev/null", "socket:[...]").
QByteArray DescriptorTarget(qint64 pid, int fd) {
    const QByteArray path = QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(fd).toLocal8Bit();
    char target[256];
    const ssize_t length = ::readlink(path.constData(), target, sizeof target);
    return length < 0 ? QByteArray() : QByteArray(target, length);
}

} // namespace

class StandardStreamsTest : public QObject {
    Q_OBJECT

private slots:
    void closedStandardStreams_data();
    void closedStandardStreams();
};

void StandardStreamsTest::closedStandardStreams_data() {
    QTest::addColumn<QList<int>>("closed");
    QTest::addColumn<QList<int>>("broken");

    // clang-format off
    QTest::newRow("stdin closed") << QList<int>{0} << QList<int>{};
    QTest::newRow("stdout closed") << QList<int>{1} << QList<int>{};
    QTest::newRow("stderr closed") << QList<int>{2} << QList<int>{};
    QTest::newRow("stdin and stdout closed") << QList<int>{0, 1} << QList<int>{};
    QTest::newRow("stdin and stderr closed") << QList<int>{0, 2} << QList<int>{};
    QTest::newRow("stdout and stderr closed") << QList<int>{1, 2} << QList<int>{};
    QTest::newRow("all three closed") << QList<int>{0, 1, 2} << QList<int>{};
    // A launcher whose log reader has gone: the warning is written to a pipe nobody reads.
    QTest::newRow("stderr a pipe without a reader") << QList<int>{} << QList<int>{2};
    QTest::newRow("stdin closed, stdout and stderr pipes without a reader") << QList<int>{0} << QList<int>{1, 2};
    // clang-format on
}

// Started with standard streams closed, or writing to pipes whose reader has gone, and with a
// warning at start-up (an unknown style), the program runs as with them open, and whatever it
// writes there goes nowhere: /dev/null stands in for each closed one, so none of the program's own
// descriptors takes a standard stream's number, and a write to a broken pipe fails instead of
// ending the program. The launcher leaves SIGPIPE's default action, as most do.
void StandardStreamsTest::closedStandardStreams() {
    QFETCH(QList<int>, closed);
    QFETCH(QList<int>, broken);

    QProcess program;
    program.setProcessEnvironment(OffscreenEnvironment());
    program.setChildProcessModifier([closed, broken] {
        ::signal(SIGPIPE, SIG_DFL);
        for (const int stream : closed) {
            ::close(stream);
        }
        for (const int stream : broken) {
            int ends[2];
            if (::pipe(ends) == 0) {
                ::close(ends[0]);
                ::dup2(ends[1], stream);
                ::close(ends[1]);
            }
        }
    });
    program.start(QStringLiteral(KIPPU_PATH), {QStringLiteral("-style"), QStringLiteral("bogus")});
    QVERIFY(program.waitForStarted(PatienceMs));
    const auto pid = static_cast<pid_t>(program.processId());
    QElapsedTimer clock;
    clock.start();
    while (!(Catches(pid, SIGTERM) && Idle(pid)) && !program.waitForFinished(10) &&
           clock.elapsed() < PatienceMs) {
    }
    QVERIFY2(program.state() == QProcess::Running,
             qPrintable(QStringLiteral("ended by itself: ") + Outcome(program)));

    for (const int stream : closed) {
        const QByteArray link = DescriptorTarget(pid, stream);
        QVERIFY2(link == "/dev/null", qPrintable(QStringLiteral("%1 is %2").arg(stream).arg(link)));
    }

    ::kill(pid, SIGTERM);
    QVERIFY(program.waitForFinished(PatienceMs));
    QCOMPARE(Outcome(program), QStringLiteral("exit 0"));
    if (!closed.contains(STDERR_FILENO) && !broken.contains(STDERR_FILENO)) {
        QVERIFY(program.readAllStandardError().contains("bogus"));
    }
}

QTEST_APPLESS_MAIN(StandardStreamsTest)
#include "standard_streams_test.moc"
