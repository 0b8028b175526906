#include "process_driver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stops the process and returns once every thread of it has stopped, so that what /proc shows
// stays true until SIGCONT.
bool Freeze(qint64 pid) {
    ::kill(static_cast<pid_t>(pid), SIGSTOP);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < PatienceMs) {
        bool allStopped = true;
        const QStringList tasks = QDir(QStringLiteral("/proc/%1/task").arg(pid))
                                      .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& task : tasks) {
            const QByteArray stat = ProcFile(pid, QStringLiteral("task/%1/stat").arg(task));
            // The state follows the parenthesised command name.
            const qsizetype close = stat.lastIndexOf(')');
            allStopped = allStopped && close > 0 && stat.mid(close + 2, 1) == "T";
        }
        if (allStopped && !tasks.isEmpty()) {
            return true;
        }
        QThread::usleep(100);
    }
    return false;
}

// The application object has begun connecting to its display: Qt has loaded the platform plugin.
bool PlatformLoaded(qint64 pid) {
    return ProcFile(pid, QStringLiteral("maps")).contains("platforms/libqoffscreen");
}

void SleepUntil(const QElapsedTimer& clock, qint64 ms) {
    const qint64 left = ms * 1'000'000 - clock.nsecsElapsed();
    if (left > 0) {
        QThread::usleep(static_cast<unsigned long>(left / 1'000));
    }
}

QString Tally(const QMap<QString, int>& outcomes) {
    QStringList counts;
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it) {
        counts << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
    }
    return counts.join(QStringLiteral(", "));
}

// A named pipe that the program under test reads as the file a variable names. Opening a pipe
// waits for a writer, and reading it waits for data: the program stops right there, at a point of
// its own start-up, until Release.
class Gate {
public:
    explicit Gate(const QString& path) : path_(QFile::encodeName(path)) {
        made_ = ::mkfifo(path_.constData(), 0600) == 0;
    }
    ~Gate() { Release(); }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    bool Made() const { return made_; }

    // Returns once the program has opened the pipe and waits on it; false when it never did.
    bool Reached() {
        QElapsedTimer waited;
        waited.start();
        // Without a reader, opening for writing fails at once instead of waiting.
        while ((fd_ = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 &&
               waited.elapsed() < PatienceMs) {
            QThread::usleep(200);
        }
        return fd_ >= 0;
    }

    // Gives the program `content` and the end of the file; it goes on from there.
    void Release(const QByteArray& content = {}) {
        if (fd_ >= 0) {
            [[maybe_unused]] const auto written = ::write(fd_, content.constData(), content.size());
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    QByteArray path_;
    bool made_ = false;
    int fd_ = -1;
};

// The signals that end the program, each with what sends it where a row's tag says so.
struct EndingSignal {
    int number;
    const char* name;
    const char* sender;
};
constexpr std::array<EndingSignal, 3> EndingSignals{{
    {SIGTERM, "SIGTERM", ""},
    {SIGINT, "SIGINT", " (Ctrl+C)"},
    {SIGHUP, "SIGHUP", " (log-out)"},
}};

enum class Tags { Names, NamesAndSenders };

// The `signal` column, with one row for each signal that ends the program.
void AddEndingSignalRows(Tags tags = Tags::Names) {
    QTest::addColumn<int>("signal");

    for (const EndingSignal& ending : EndingSignals) {
        const QByteArray tag =
            QByteArray(ending.name) + (tags == Tags::NamesAndSenders ? ending.sender : "");
        QTest::newRow(tag.constData()) << ending.number;
    }
}

} // namespace

class TerminationSignalsTest : public QObject {
    Q_OBJECT

private slots:
    void signalEndsProgram_data();
    void signalEndsProgram();
    void signalDuringStartUp_data();
    void signalDuringStartUp();
    void signalWhileQtStarts_data();
    void signalWhileQtStarts();
    void signalInStuckLoop_data();
    void signalInStuckLoop();
    void teardownBounded();
    void noSocketPair();
    void signalDuringShutdown_data();
    void signalDuringShutdown();
};

void TerminationSignalsTest::signalEndsProgram_data() {
    AddEndingSignalRows(Tags::NamesAndSenders);
}

void TerminationSignalsTest::signalEndsProgram() {
    QFETCH(int, signal);

    QProcess program;
    program.setProcessEnvironment(OffscreenEnvironment());
    program.start(QStringLiteral(KIPPU_PATH), {});
    QVERIFY(program.waitForStarted(PatienceMs));
    QTRY_VERIFY_WITH_TIMEOUT(Catches(program.processId(), signal), PatienceMs);

    ::kill(static_cast<pid_t>(program.processId()), signal);

    QVERIFY(program.waitForFinished(PatienceMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

void TerminationSignalsTest::signalDuringStartUp_data() {
    AddEndingSignalRows();
}

// Launches signalled at a spread of moments in the first 50 ms of the program's own start-up,
// counted from the first sign of it: its handler in place or, failing that, the application object
// loading its platform. The loader before main can take longer than that on a busy machine and is
// left out. Each launch is frozen at its moment, so the test sees where the signal lands.
void TerminationSignalsTest::signalDuringStartUp() {
    QFETCH(int, signal);

    constexpr int LastDelayMs = 50;
    constexpr int StepMs = 2;
    int launches = 0;
    int beforeHandler = 0;
    QMap<QString, int> outcomes;
    QStringList faults;
    for (int delay = 0; delay <= LastDelayMs; delay += StepMs) {
        QProcess program;
        program.setProcessEnvironment(OffscreenEnvironment());
        program.start(QStringLiteral(KIPPU_PATH), {});
        QVERIFY(program.waitForStarted(PatienceMs));
        const qint64 pid = program.processId();
        QElapsedTimer clock;
        clock.start();
        while (!Catches(pid, signal) && !PlatformLoaded(pid) && clock.elapsed() < PatienceMs) {
            QThread::usleep(200);
        }
        clock.start();
        SleepUntil(clock, delay);

        QVERIFY(Freeze(pid));
        const bool caught = Catches(pid, signal);
        const bool platformLoaded = PlatformLoaded(pid);
        ::kill(static_cast<pid_t>(pid), signal);
        ::kill(static_cast<pid_t>(pid), SIGCONT);
        QVERIFY(program.waitForFinished(PatienceMs));

        ++launches;
        beforeHandler += caught ? 0 : 1;
        ++outcomes[Outcome(program)];
        const bool clean = program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
        if (!clean || !caught) {
            faults << QStringLiteral("%1 ms: %2 (handler %3, platform loaded %4)")
                          .arg(delay)
                          .arg(Outcome(program))
                          .arg(caught)
                          .arg(platformLoaded);
        }
    }
    qInfo("%d launches, signal at 0..%d ms: %s; %d of them before the handler existed", launches,
          LastDelayMs, qPrintable(Tally(outcomes)), beforeHandler);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TerminationSignalsTest::signalWhileQtStarts_data() {
    AddEndingSignalRows();
}

// The program is held inside the application object's construction, before it connects to its
// display, where Qt reads the logging rules that QT_LOGGING_CONF names; the signal sent there ends
// the start-up with exit code 0 once it goes on.
void TerminationSignalsTest::signalWhileQtStarts() {
    QFETCH(int, signal);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Gate rules(folder.filePath(QStringLiteral("rules")));
    QVERIFY(rules.Made());
    QProcessEnvironment environment = OffscreenEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_CONF"), folder.filePath(QStringLiteral("rules")));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KIPPU_PATH), {});
    QVERIFY(program.waitForStarted(PatienceMs));
    QVERIFY(rules.Reached());
    QVERIFY(!PlatformLoaded(program.processId()));

    ::kill(static_cast<pid_t>(program.processId()), signal);
    rules.Release("[Rules]\n");

    QVERIFY(program.waitForFinished(PatienceMs));
    QCOMPARE(Outcome(program), QStringLiteral("exit 0"));
}

void TerminationSignalsTest::signalInStuckLoop_data() {
    QTest::addColumn<int>("signal");

    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

// A window's handler that never returns keeps the loop from hearing the signal; the program ends
// all the same.
void TerminationSignalsTest::signalInStuckLoop() {
    QFETCH(int, signal);

    QProcess probe;
    probe.setProcessEnvironment(OffscreenEnvironment());
    probe.start(QStringLiteral(PROBE_PATH), {QStringLiteral("stuck-loop")});
    QVERIFY(WaitForLine(probe, "stuck"));

    ::kill(static_cast<pid_t>(probe.processId()), signal);

    QVERIFY(probe.waitForFinished(PatienceMs));
    QCOMPARE(Outcome(probe), QStringLiteral("exit 0"));
}

// Once the loop has ended, a teardown that never ends, as Qt 6.4's Wayland display's can, still
// ends the process with the exit code.
void TerminationSignalsTest::teardownBounded() {
    QProcess probe;
    probe.setProcessEnvironment(OffscreenEnvironment());
    probe.start(QStringLiteral(PROBE_PATH), {QStringLiteral("stuck-teardown")});
    QVERIFY(WaitForLine(probe, "tearing down"));

    QVERIFY(probe.waitForFinished(PatienceMs));
    QCOMPARE(Outcome(probe), QStringLiteral("exit 0"));
}

// With no descriptor left for the signals' socket pair the program says so, in one line, and a
// signal still ends it.
void TerminationSignalsTest::noSocketPair() {
    QProcess probe;
    probe.setProcessEnvironment(OffscreenEnvironment());
    probe.start(QStringLiteral(PROBE_PATH), {QStringLiteral("no-socket-pair")});
    QVERIFY(WaitForLine(probe, "caught"));

    ::kill(static_cast<pid_t>(probe.processId()), SIGTERM);

    QVERIFY(probe.waitForFinished(PatienceMs));
    QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
    const QList<QByteArray> lines = probe.readAllStandardError().trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    QVERIFY2(
        lines.first().startsWith("kippu: SIGTERM, SIGINT and SIGHUP end the program at once: "),
        lines.first().constData());
}

void TerminationSignalsTest::signalDuringShutdown_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("storm");

    QTest::newRow("SIGTERM, then SIGTERM 0..20 ms later") << SIGTERM << SIGTERM << false;
    QTest::newRow("SIGINT, then SIGHUP 0..20 ms later") << SIGINT << SIGHUP << false;
    QTest::newRow("SIGTERM, then SIGTERM every 1 ms") << SIGTERM << SIGTERM << true;
}

// Further signals while the program is ending change nothing.
void TerminationSignalsTest::signalDuringShutdown() {
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, storm);

    constexpr int LastGapMs = 20;
    const int launches = storm ? 10 : LastGapMs + 1;
    QMap<QString, int> outcomes;
    QStringList faults;
    for (int launch = 0; launch < launches; ++launch) {
        QProcess program;
        program.setProcessEnvironment(OffscreenEnvironment());
        program.start(QStringLiteral(KIPPU_PATH), {});
        QVERIFY(program.waitForStarted(PatienceMs));
        const auto pid = static_cast<pid_t>(program.processId());
        QVERIFY(WaitUntilIdle(pid, first));

        QElapsedTimer clock;
        clock.start();
        ::kill(pid, first);
        if (storm) {
            // QProcess reaps the child only inside waitForFinished, so pid stays ours until then.
            while (!program.waitForFinished(1) && clock.elapsed() < PatienceMs) {
                ::kill(pid, second);
            }
            QCOMPARE(program.state(), QProcess::NotRunning);
        } else {
            SleepUntil(clock, launch);
            ::kill(pid, second);
            QVERIFY(program.waitForFinished(PatienceMs));
        }

        ++outcomes[Outcome(program)];
        if (Outcome(program) != QStringLiteral("exit 0")) {
            faults << QStringLiteral("launch %1: %2").arg(launch).arg(Outcome(program));
        }
    }
    qInfo("%d launches: %s", launches, qPrintable(Tally(outcomes)));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

QTEST_APPLESS_MAIN(TerminationSignalsTest)
#include "termination_signals_test.moc"
