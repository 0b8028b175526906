#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Guards against a hang only; nothing is measured.
constexpr int PatienceMs = 20'000;

QProcessEnvironment OffscreenEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG", "LANGUAGE"}) {
        environment.remove(QString::fromLatin1(name));
    }
    return environment;
}

// True once the process has its handler for `signal` in place, as /proc reports it.
bool Catches(qint64 pid, int signal) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            const quint64 mask = line.mid(7).trimmed().toULongLong(nullptr, 16);
            return (mask >> (signal - 1)) & 1U;
        }
    }
    return false;
}

bool WaitForLine(QProcess& process, const QByteArray& line) {
    QByteArray seen;
    while (process.waitForReadyRead(PatienceMs)) {
        seen += process.readAllStandardOutput();
        if (seen.split('\n').contains(line)) {
            return true;
        }
    }
    return false;
}

// An X display number that no server holds.
QString FreeDisplay() {
    for (int number = 4000;; ++number) {
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) {
            return QStringLiteral(":%1").arg(number);
        }
    }
}

// A socket file that refuses every connection: bound, never listening. Closed on destruction.
class RefusingSocket {
public:
    explicit RefusingSocket(const QString& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
        bound_ = fd_ >= 0 &&
                 ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RefusingSocket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    RefusingSocket(const RefusingSocket&) = delete;
    RefusingSocket& operator=(const RefusingSocket&) = delete;

    bool Bound() const { return bound_; }

private:
    int fd_;
    bool bound_ = false;
};

} // namespace

class ProcessTest : public QObject {
    Q_OBJECT

private slots:
    void signalEndsProgram_data();
    void signalEndsProgram();
    void signalClosesBox_data();
    void signalClosesBox();
    void separatorFromLocale_data();
    void separatorFromLocale();
    void localeChangeReloads_data();
    void localeChangeReloads();
    void noDisplay_data();
    void noDisplay();
};

void ProcessTest::signalEndsProgram_data() {
    QTest::addColumn<int>("signal");

    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT (Ctrl+C)") << SIGINT;
    QTest::newRow("SIGHUP (log-out)") << SIGHUP;
}

void ProcessTest::signalEndsProgram() {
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

void ProcessTest::signalClosesBox_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("signal");
    QTest::addColumn<QByteArray>("outcome");

    QTest::newRow("notice up, SIGTERM: closed as cancelled")
        << QStringLiteral("notice") << SIGTERM << QByteArray("rejected");
    QTest::newRow("notice up, SIGHUP: closed as cancelled")
        << QStringLiteral("notice") << SIGHUP << QByteArray("rejected");
    QTest::newRow("error box up, SIGINT: closed")
        << QStringLiteral("error") << SIGINT << QByteArray("reported");
}

void ProcessTest::signalClosesBox() {
    QFETCH(QString, box);
    QFETCH(int, signal);
    QFETCH(QByteArray, outcome);

    QProcess probe;
    probe.setProcessEnvironment(OffscreenEnvironment());
    probe.start(QStringLiteral(PROBE_PATH), {box});
    QVERIFY(WaitForLine(probe, "box up"));

    ::kill(static_cast<pid_t>(probe.processId()), signal);

    QVERIFY(probe.waitForFinished(PatienceMs));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);
    QCOMPARE(probe.readAllStandardOutput().trimmed(), outcome);
}

void ProcessTest::separatorFromLocale_data() {
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("separator");

    QTest::newRow("LANG=C: ','") << "LANG"
                                 << "C" << QByteArray("2c");
    QTest::newRow("LANG unset: ','") << ""
                                     << "" << QByteArray("2c");
    QTest::newRow("LANG=de_DE.UTF-8: '.'") << "LANG"
                                           << "de_DE.UTF-8" << QByteArray("2e");
    QTest::newRow("LANG=ja_JP.UTF-8: ','") << "LANG"
                                           << "ja_JP.UTF-8" << QByteArray("2c");
    QTest::newRow("LANG=fr_FR.UTF-8: U+202F is several bytes, ','")
        << "LANG"
        << "fr_FR.UTF-8" << QByteArray("2c");
    QTest::newRow("LANG=de_CH.UTF-8: U+2019 is several bytes, ','")
        << "LANG"
        << "de_CH.UTF-8" << QByteArray("2c");
    QTest::newRow("LC_NUMERIC=de_DE.UTF-8: '.'") << "LC_NUMERIC"
                                                 << "de_DE.UTF-8" << QByteArray("2e");
    QTest::newRow("LC_ALL=de_DE.UTF-8: '.'") << "LC_ALL"
                                             << "de_DE.UTF-8" << QByteArray("2e");
}

void ProcessTest::separatorFromLocale() {
    QFETCH(QString, variable);
    QFETCH(QString, locale);
    QFETCH(QByteArray, separator);

    QProcessEnvironment environment = OffscreenEnvironment();
    if (!variable.isEmpty()) {
        environment.insert(variable, locale);
    }
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(PROBE_PATH), {QStringLiteral("separator")});

    QVERIFY(probe.waitForFinished(PatienceMs));
    QCOMPARE(probe.exitCode(), 0);
    QCOMPARE(probe.readAllStandardOutput().trimmed(), separator);
}

void ProcessTest::localeChangeReloads_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QByteArray>("separators");

    QTest::newRow("C to de_DE: ',' then '.'") << "C"
                                              << "de_DE.UTF-8" << QByteArray("2c\n2e");
    QTest::newRow("de_DE to fr_FR: '.' then ','") << "de_DE.UTF-8"
                                                  << "fr_FR.UTF-8" << QByteArray("2e\n2c");
}

void ProcessTest::localeChangeReloads() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QByteArray, separators);

    QProcessEnvironment environment = OffscreenEnvironment();
    environment.insert(QStringLiteral("LANG"), before);
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(PROBE_PATH), {QStringLiteral("locale-change"), after});

    QVERIFY(probe.waitForFinished(PatienceMs));
    QCOMPARE(probe.exitCode(), 0);
    QCOMPARE(probe.readAllStandardOutput().trimmed(), separators);
}

void ProcessTest::noDisplay_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("wayland");

    QTest::newRow("neither DISPLAY nor WAYLAND_DISPLAY") << ""
                                                         << "" << false;
    QTest::newRow("DISPLAY that no X server answers") << "" << FreeDisplay() << false;
    QTest::newRow("Wayland compositor refuses the connection") << "wayland"
                                                               << "" << true;
    QTest::newRow("Wayland refuses, no X server answers either")
        << "wayland;xcb" << FreeDisplay() << true;
}

void ProcessTest::noDisplay() {
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(bool, wayland);

    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    if (!platform.isEmpty()) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    }
    if (!display.isEmpty()) {
        environment.insert(QStringLiteral("DISPLAY"), display);
    }
    const RefusingSocket compositor(runtime.filePath(QStringLiteral("wayland-0")));
    if (wayland) {
        QVERIFY(compositor.Bound());
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KIPPU_PATH), {});

    QVERIFY(program.waitForFinished(PatienceMs));
    // A crash exit here is the abort Qt ends with, a core dump for every crash reporter.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QList<QByteArray> lines = program.readAllStandardError().trimmed().split('\n');
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith("kippu: no display to open; kippu looks for one in "),
             lines.first().constData());
}

QTEST_APPLESS_MAIN(ProcessTest)
#include "process_test.moc"
