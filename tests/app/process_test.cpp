#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <array>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>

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

QByteArray ProcFile(qint64 pid, const QString& name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the process's descriptor refers to, as /proc names it ("/dev/null", "socket:[...]").
QByteArray DescriptorTarget(qint64 pid, int fd) {
    const QByteArray path = QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(fd).toLocal8Bit();
    char target[256];
    const ssize_t length = ::readlink(path.constData(), target, sizeof target);
    return length < 0 ? QByteArray() : QByteArray(target, length);
}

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

// The GUI thread waits in the event loop.
bool Idle(qint64 pid) {
    return ProcFile(pid, QStringLiteral("wchan")).contains("poll");
}

// Once the process has its handler for `signal` in place and its GUI thread has been seen waiting
// in the event loop; false when not within the patience. Idle comes and goes as events arrive:
// QTRY_VERIFY, which looks again after the condition held, would fail on a busy machine whenever
// an event woke the thread in between.
bool WaitUntilIdle(qint64 pid, int signal = SIGTERM) {
    QElapsedTimer waited;
    waited.start();
    while (!(Catches(pid, signal) && Idle(pid))) {
        if (waited.elapsed() > PatienceMs) {
            return false;
        }
        QThread::usleep(1'000);
    }
    return true;
}

void SleepUntil(const QElapsedTimer& clock, qint64 ms) {
    const qint64 left = ms * 1'000'000 - clock.nsecsElapsed();
    if (left > 0) {
        QThread::usleep(static_cast<unsigned long>(left / 1'000));
    }
}

QString Outcome(const QProcess& program) {
    if (program.exitStatus() != QProcess::NormalExit) {
        return QStringLiteral("killed");
    }
    return QStringLiteral("exit %1").arg(program.exitCode());
}

QString Tally(const QMap<QString, int>& outcomes) {
    QStringList counts;
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it) {
        counts << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
    }
    return counts.join(QStringLiteral(", "));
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

// Waits until the process has written `text` to stderr.
bool WaitForError(QProcess& process, const QByteArray& text) {
    process.setReadChannel(QProcess::StandardError);
    QByteArray seen;
    while (!seen.contains(text) && process.waitForReadyRead(PatienceMs)) {
        seen += process.readAllStandardError();
    }
    return seen.contains(text);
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

// The cases that go beyond the offscreen platform skip, naming the package, where a build has only
// what building needs.
bool HasXvfb() {
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

bool HasPlatformPlugin(const QString& name) {
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                       QStringLiteral("/platforms"));
    return !plugins.entryList({QStringLiteral("libq%1*.so").arg(name)}, QDir::Files).isEmpty();
}

// A private X server on a free display, for as long as the object lives.
class PrivateXServer {
public:
    PrivateXServer() {
        // Xvfb picks a free display and writes its number to the descriptor given.
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("640x480x24"),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (server_.waitForStarted(PatienceMs) && server_.waitForReadyRead(PatienceMs)) {
            display_ = QStringLiteral(":") + QString::fromLatin1(server_.readLine().trimmed());
        }
    }
    ~PrivateXServer() {
        server_.terminate();
        server_.waitForFinished(PatienceMs);
    }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Empty when the server did not start.
    const QString& Display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

// A TCP server on a free port of the loopback address that takes connections and never answers,
// as a stopped bus daemon reached over TCP. Closed on destruction.
class SilentTcpBus {
public:
    SilentTcpBus() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
            ::listen(fd_, 8) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~SilentTcpBus() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    SilentTcpBus(const SilentTcpBus&) = delete;
    SilentTcpBus& operator=(const SilentTcpBus&) = delete;

    // 0 when the server could not listen.
    int Port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

// An X display over TCP on the loopback address, as an ssh connection forwards one: where nothing
// listens, or where a server takes each connection and hangs up at once, as an X server does that
// turns the client away. Closed on destruction.
class TcpDisplay {
public:
    explicit TcpDisplay(bool listening) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            ntohs(address.sin_port) <= 6000) {
            return;
        }
        display_ = QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port) - 6000);
        if (!listening) {
            // Bound, so that no other program's socket takes the port meanwhile, and never
            // listening: every connection is refused.
            return;
        }
        if (::listen(fd_, 8) != 0) {
            display_.clear();
            return;
        }
        hangingUp_ = std::thread([fd = fd_] {
            for (int client; (client = ::accept(fd, nullptr, nullptr)) >= 0;) {
                ::close(client);
            }
        });
    }
    ~TcpDisplay() {
        if (fd_ >= 0) {
            // Ends the accept the thread waits in.
            ::shutdown(fd_, SHUT_RDWR);
        }
        if (hangingUp_.joinable()) {
            hangingUp_.join();
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    TcpDisplay(const TcpDisplay&) = delete;
    TcpDisplay& operator=(const TcpDisplay&) = delete;

    // Empty when no port could be had.
    const QString& Display() const { return display_; }

private:
    int fd_;
    QString display_;
    std::thread hangingUp_;
};

// The environment of a start with no display but what `display` and `platform` name, and a
// runtime folder of its own, where a Wayland socket would be; in the C locale unless `locale`
// names another.
QProcessEnvironment DisplayEnvironment(const QString& runtime, const QString& platform,
                                       const QString& display, const QString& locale = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        environment.remove(QString::fromLatin1(name));
    }
    if (!locale.isEmpty()) {
        environment.insert(QStringLiteral("LC_ALL"), locale);
    }
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    if (!platform.isEmpty()) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    }
    if (!display.isEmpty()) {
        environment.insert(QStringLiteral("DISPLAY"), display);
    }
    return environment;
}

// The exit codes the manual page lists under EXIT STATUS (".TP", then ".B code"), each with its
// text.
QMap<int, QString> DocumentedExitCodes(const QString& path) {
    QMap<int, QString> codes;
    QFile page(path);
    if (!page.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return codes;
    }
    const QStringList lines = QString::fromUtf8(page.readAll()).split(u'\n');
    const qsizetype section = lines.indexOf(QStringLiteral(".SH EXIT STATUS"));
    int code = -1;
    for (qsizetype i = section + 1; section >= 0 && i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.startsWith(QLatin1String(".SH"))) {
            break;
        }
        if (line == QLatin1String(".TP") && i + 1 < lines.size() &&
            lines[i + 1].startsWith(QLatin1String(".B "))) {
            bool number = false;
            code = lines[++i].mid(3).toInt(&number);
            code = number ? code : -1;
            codes[code] = QString();
        } else if (code >= 0) {
            codes[code] += line + u' ';
        }
    }
    return codes;
}

} // namespace

class ProcessTest : public QObject {
    Q_OBJECT

private slots:
    void signalEndsProgram_data();
    void signalEndsProgram();
    void signalDuringStartUp_data();
    void signalDuringStartUp();
    void signalWhileQtStarts_data();
    void signalWhileQtStarts();
    void signalBeforeWindow_data();
    void signalBeforeWindow();
    void signalInStuckLoop_data();
    void signalInStuckLoop();
    void teardownBounded();
    void signalDuringCreateError_data();
    void signalDuringCreateError();
    void noSocketPair();
    void signalDuringShutdown_data();
    void signalDuringShutdown();
    void signalClosesBox_data();
    void signalClosesBox();
    void separatorFromLocale_data();
    void separatorFromLocale();
    void localeChangeReloads_data();
    void localeChangeReloads();
    void platformFails_data();
    void platformFails();
    void exitStatusDocumented();
    void closedStandardStreams_data();
    void closedStandardStreams();
    void messagesWhileRunning_data();
    void messagesWhileRunning();
    void silentTcpBus_data();
    void silentTcpBus();
    void instanceWithoutApplication_data();
    void instanceWithoutApplication();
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

void ProcessTest::signalDuringStartUp_data() {
    QTest::addColumn<int>("signal");

    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

// Launches signalled at a spread of moments in the first 50 ms of the program's own start-up,
// counted from the first sign of it: its handler in place or, failing that, the application object
// loading its platform. The loader before main can take longer than that on a busy machine and is
// left out. Each launch is frozen at its moment, so the test sees where the signal lands.
void ProcessTest::signalDuringStartUp() {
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

void ProcessTest::signalWhileQtStarts_data() {
    QTest::addColumn<int>("signal");

    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

// The program is held inside the application object's construction, before it connects to its
// display, where Qt reads the logging rules that QT_LOGGING_CONF names; the signal sent there ends
// the start-up with exit code 0 once it goes on.
void ProcessTest::signalWhileQtStarts() {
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

void ProcessTest::signalBeforeWindow_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("released");

    QTest::newRow("SIGTERM while the window is being built") << SIGTERM << true;
    QTest::newRow("SIGINT while the window is being built") << SIGINT << true;
    QTest::newRow("SIGHUP while the window is being built") << SIGHUP << true;
    QTest::newRow("SIGTERM while the window's construction never returns") << SIGTERM << false;
    QTest::newRow("SIGHUP while the window's construction never returns") << SIGHUP << false;
}

// The probe's GUI thread waits on stdin inside the window's construction and takes the signal; the
// start-up ends before the window is shown, also when the construction is stuck for good, as in a
// blocking call to a bus that never answers.
void ProcessTest::signalBeforeWindow() {
    QFETCH(int, signal);
    QFETCH(bool, released);

    QProcess probe;
    probe.setProcessEnvironment(OffscreenEnvironment());
    probe.start(QStringLiteral(PROBE_PATH), {QStringLiteral("gated-start")});
    QVERIFY(WaitForLine(probe, "building"));

    ::kill(static_cast<pid_t>(probe.processId()), signal);
    if (released) {
        probe.write("go\n");
    }

    QVERIFY(probe.waitForFinished(PatienceMs));
    QCOMPARE(Outcome(probe), QStringLiteral("exit 0"));
    QCOMPARE(probe.readAllStandardOutput().trimmed(), QByteArray());
}

void ProcessTest::signalInStuckLoop_data() {
    QTest::addColumn<int>("signal");

    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
}

// A window's handler that never returns keeps the loop from hearing the signal; the program ends
// all the same.
void ProcessTest::signalInStuckLoop() {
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
void ProcessTest::teardownBounded() {
    QProcess probe;
    probe.setProcessEnvironment(OffscreenEnvironment());
    probe.start(QStringLiteral(PROBE_PATH), {QStringLiteral("stuck-teardown")});
    QVERIFY(WaitForLine(probe, "tearing down"));

    QVERIFY(probe.waitForFinished(PatienceMs));
    QCOMPARE(Outcome(probe), QStringLiteral("exit 0"));
}

void ProcessTest::signalDuringCreateError_data() {
    QTest::addColumn<int>("signal");

    QTest::newRow("SIGTERM while the create handler's error box is up") << SIGTERM;
    QTest::newRow("SIGHUP while the create handler's error box is up") << SIGHUP;
}

// The start-up goes on after the create handler's error box only when no signal closed it.
void ProcessTest::signalDuringCreateError() {
    QFETCH(int, signal);

    QProcess probe;
    probe.setProcessEnvironment(OffscreenEnvironment());
    probe.start(QStringLiteral(PROBE_PATH), {QStringLiteral("create-error")});
    QVERIFY(WaitForLine(probe, "box up"));

    ::kill(static_cast<pid_t>(probe.processId()), signal);

    QVERIFY(probe.waitForFinished(PatienceMs));
    QCOMPARE(Outcome(probe), QStringLiteral("exit 0"));
    QCOMPARE(probe.readAllStandardOutput().trimmed(), QByteArray());
}

// With no descriptor left for the signals' socket pair the program says so, in one line, and a
// signal still ends it.
void ProcessTest::noSocketPair() {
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

void ProcessTest::signalDuringShutdown_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("storm");

    QTest::newRow("SIGTERM, then SIGTERM 0..20 ms later") << SIGTERM << SIGTERM << false;
    QTest::newRow("SIGINT, then SIGHUP 0..20 ms later") << SIGINT << SIGHUP << false;
    QTest::newRow("SIGTERM, then SIGTERM every 1 ms") << SIGTERM << SIGTERM << true;
}

// Further signals while the program is ending change nothing.
void ProcessTest::signalDuringShutdown() {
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
        if (multiByte.size() < 2 && QLocale(locale).groupSeparator().toUtf8().size() > 1) {
            multiByte << locale;
        }
    }
    for (const QString& locale : multiByte) {
        const QString code = QString::number(QLocale(locale).groupSeparator().at(0).unicode(), 16)
                                 .toUpper()
                                 .rightJustified(4, u'0');
        QTest::newRow(
            qPrintable(QStringLiteral("LANG=%1: U+%2 is several bytes, ','").arg(locale, code)))
            << QStringList{QStringLiteral("LANG=") + locale} << QByteArray("2c");
    }
    if (multiByte.isEmpty()) {
        QTest::newRow("no locale here groups with several bytes") << QStringList() << QByteArray();
    }
    QTest::newRow("LC_NUMERIC=de_DE.UTF-8: '.'")
        << QStringList{"LC_NUMERIC=de_DE.UTF-8"} << QByteArray("2e");
    QTest::newRow("LC_ALL=de_DE.UTF-8: '.'")
        << QStringList{"LC_ALL=de_DE.UTF-8"} << QByteArray("2e");
    // The C library's order: LC_ALL before LC_NUMERIC before LANG, an empty one counting as unset.
    QTest::newRow("LANG=de_DE.UTF-8 LC_ALL=C: LC_ALL first, ','")
        << QStringList{"LANG=de_DE.UTF-8", "LC_ALL=C"} << QByteArray("2c");
    QTest::newRow("LANG=de_DE.UTF-8 LC_NUMERIC=C: LC_NUMERIC before LANG, ','")
        << QStringList{"LANG=de_DE.UTF-8", "LC_NUMERIC=C"} << QByteArray("2c");
    QTest::newRow("LC_NUMERIC=de_DE.UTF-8 LC_ALL=C: LC_ALL before LC_NUMERIC, ','")
        << QStringList{"LC_NUMERIC=de_DE.UTF-8", "LC_ALL=C"} << QByteArray("2c");
    QTest::newRow("LANG=de_DE.UTF-8 LC_ALL empty: '.'")
        << QStringList{"LANG=de_DE.UTF-8", "LC_ALL="} << QByteArray("2e");
}

void ProcessTest::separatorFromLocale() {
    QFETCH(QStringList, variables);
    QFETCH(QByteArray, separator);
    if (separator.isEmpty()) {
        QSKIP("Qt's locale data has none of the locales tried with a separator of several bytes");
    }

    QProcessEnvironment environment = OffscreenEnvironment();
    for (const QString& variable : variables) {
        const qsizetype equals = variable.indexOf(u'=');
        environment.insert(variable.left(equals), variable.mid(equals + 1));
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

void ProcessTest::platformFails_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("qtSays");
    QTest::addColumn<QString>("line");

    const QString dead = FreeDisplay();
    const QString noDisplay = QStringLiteral("kippu: no display to open: ");
    const QString refused = QStringLiteral(
        "the Wayland compositor at WAYLAND_DISPLAY=wayland-0 refused the connection");
    QTest::newRow("neither DISPLAY nor WAYLAND_DISPLAY: one line")
        << ""
        << ""
        << ""
        << "" << QStringList() << noDisplay + "DISPLAY and WAYLAND_DISPLAY are unset";
    QTest::newRow("DISPLAY that no X server answers: one line")
        << "" << dead << ""
        << "" << QStringList() << noDisplay + "no X server answers at DISPLAY=" + dead;
    QTest::newRow("Wayland compositor refuses the connection: one line")
        << "wayland"
        << ""
        << "wayland-0"
        << "" << QStringList() << noDisplay + refused;
    // The system's reason comes in the user's language.
    QTest::newRow("Wayland compositor refuses, in Japanese: the same line")
        << "wayland"
        << ""
        << "wayland-0"
        << "ja_JP.UTF-8" << QStringList() << noDisplay + refused;
    QTest::newRow("WAYLAND_DISPLAY that no compositor holds: one line")
        << "wayland"
        << ""
        << "wayland-1"
        << "" << QStringList()
        << noDisplay +
               "no Wayland compositor answers at WAYLAND_DISPLAY=wayland-1 (No such file or "
               "directory)";
    QTest::newRow("Wayland refuses, no X server answers either: one line")
        << "wayland;xcb" << dead << "wayland-0"
        << "" << QStringList() << noDisplay + refused + "; no X server answers at DISPLAY=" + dead;
    // For as long as the rows run.
    static const TcpDisplay refusing(false);
    const QString nobody = refusing.Display();
    QTest::newRow("DISPLAY over TCP that nothing answers: one line")
        << "" << nobody << ""
        << "" << QStringList() << noDisplay + "no X server answers at DISPLAY=" + nobody;
    // Not the display's fault: Qt's explanation, naming the plugin and listing those it has, and
    // a line that points to it. Only Qt can tell what failed, so kippu reads none of its words.
    const QString seeQt =
        QStringLiteral("kippu: cannot start: Qt could not start its platform plugin");
    QTest::newRow("no platform plugin of that name, X server live: Qt's lines, then the pointer")
        << "xcbb"
        << "live"
        << ""
        << "" << QStringList{"\"xcbb\"", "offscreen"}
        << seeQt + " (QT_QPA_PLATFORM=xcbb); see Qt's messages above";
    QTest::newRow("an X server that turns the client away: Qt's lines, then the pointer")
        << ""
        << "hangs up"
        << ""
        << "" << QStringList{"xcb"} << seeQt + "; see Qt's messages above";
}

void ProcessTest::platformFails() {
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(QString, locale);
    QFETCH(QStringList, qtSays);
    QFETCH(QString, line);

    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    if (platform.split(u';').contains(QLatin1String("wayland")) &&
        !HasPlatformPlugin(QStringLiteral("wayland"))) {
        QSKIP("Qt's Wayland platform plugin is not installed (qt6-wayland)");
    }
    std::unique_ptr<PrivateXServer> server;
    if (display == QLatin1String("live")) {
        if (!HasXvfb()) {
            QSKIP("Xvfb is not installed (xvfb)");
        }
        server = std::make_unique<PrivateXServer>();
        QVERIFY2(!server->Display().isEmpty(), "Xvfb did not start");
        display = server->Display();
    }
    std::unique_ptr<TcpDisplay> turningAway;
    if (display == QLatin1String("hangs up")) {
        turningAway = std::make_unique<TcpDisplay>(true);
        QVERIFY2(!turningAway->Display().isEmpty(), "no port for the display");
        display = turningAway->Display();
    }
    QProcessEnvironment environment = DisplayEnvironment(runtime.path(), platform, display, locale);
    // Only wayland-0 is there, and it refuses.
    const RefusingSocket compositor(runtime.filePath(QStringLiteral("wayland-0")));
    QVERIFY(compositor.Bound());
    if (!wayland.isEmpty()) {
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland);
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KIPPU_PATH), {});

    QVERIFY(program.waitForFinished(PatienceMs));
    // A crash exit here is the abort Qt ends with, a core dump for every crash reporter.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QString output = QString::fromLocal8Bit(program.readAllStandardError()).trimmed();
    QStringList lines = output.split(u'\n');
    QCOMPARE(lines.takeLast(), line);
    if (qtSays.isEmpty()) {
        QVERIFY2(lines.isEmpty(), qPrintable(output));
    }
    const QString before = lines.join(u'\n');
    for (const QString& part : qtSays) {
        QVERIFY2(before.contains(part), qPrintable(output));
    }
}

// The manual page lists the exit codes the program really ends with: a normal end and a start
// without a display.
void ProcessTest::exitStatusDocumented() {
    QProcess normal;
    normal.setProcessEnvironment(OffscreenEnvironment());
    normal.start(QStringLiteral(KIPPU_PATH), {});
    QVERIFY(normal.waitForStarted(PatienceMs));
    QVERIFY(WaitUntilIdle(normal.processId()));
    ::kill(static_cast<pid_t>(normal.processId()), SIGTERM);
    QVERIFY(normal.waitForFinished(PatienceMs));

    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QProcess noDisplay;
    noDisplay.setProcessEnvironment(DisplayEnvironment(runtime.path(), {}, {}));
    noDisplay.start(QStringLiteral(KIPPU_PATH), {});
    QVERIFY(noDisplay.waitForFinished(PatienceMs));

    const QMap<int, QString> documented = DocumentedExitCodes(QStringLiteral(MAN_PAGE));
    QCOMPARE(documented.keys(), (QList<int>{normal.exitCode(), noDisplay.exitCode()}));
    for (const QString& text : documented) {
        QVERIFY2(!text.trimmed().isEmpty(), "an exit code without its meaning");
    }
}

void ProcessTest::closedStandardStreams_data() {
    QTest::addColumn<QList<int>>("closed");
    QTest::addColumn<QList<int>>("broken");

    QTest::newRow("stdin closed") << QList<int>{0} << QList<int>{};
    QTest::newRow("stdout closed") << QList<int>{1} << QList<int>{};
    QTest::newRow("stderr closed") << QList<int>{2} << QList<int>{};
    QTest::newRow("stdin and stdout closed") << QList<int>{0, 1} << QList<int>{};
    QTest::newRow("stdin and stderr closed") << QList<int>{0, 2} << QList<int>{};
    QTest::newRow("stdout and stderr closed") << QList<int>{1, 2} << QList<int>{};
    QTest::newRow("all three closed") << QList<int>{0, 1, 2} << QList<int>{};
    // A launcher whose log reader has gone: the warning is written to a pipe nobody reads.
    QTest::newRow("stderr a pipe without a reader") << QList<int>{} << QList<int>{2};
    QTest::newRow("stdin closed, stdout and stderr pipes without a reader")
        << QList<int>{0} << QList<int>{1, 2};
}

// Started with standard streams closed, or writing to pipes whose reader has gone, and with a
// warning at start-up (an unknown style), the program runs as with them open, and whatever it
// writes there goes nowhere: /dev/null stands in for each closed one, so none of the program's own
// descriptors takes a standard stream's number, and a write to a broken pipe fails instead of
// ending the program. The launcher leaves SIGPIPE's default action, as most do.
void ProcessTest::closedStandardStreams() {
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

void ProcessTest::messagesWhileRunning_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("Qt's warning of the start-up: out once the display is open")
        << QStringLiteral(KIPPU_PATH) << QStringList{"-style", "bogus"}
        << QByteArray("invalid style override 'bogus'");
    QTest::newRow("a warning once the window is shown: out at once")
        << QStringLiteral(PROBE_PATH) << QStringList{"warn-when-shown"}
        << QByteArray("warning once shown");
}

// Qt's messages are held back only while the application object opens its display; the running
// program's stderr has them, long before it ends.
void ProcessTest::messagesWhileRunning() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);

    QProcess running;
    running.setProcessEnvironment(OffscreenEnvironment());
    running.start(program, arguments);
    QVERIFY(running.waitForStarted(PatienceMs));

    QVERIFY(WaitForError(running, message));
    QCOMPARE(running.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(running.processId()), SIGTERM);
    QVERIFY(running.waitForFinished(PatienceMs));
    QCOMPARE(Outcome(running), QStringLiteral("exit 0"));
}

void ProcessTest::silentTcpBus_data() {
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("bus");

    // PORT stands for the silent server's port, NONCE for a nonce file.
    QTest::newRow("the session bus over TCP") << "DBUS_SESSION_BUS_ADDRESS"
                                              << "tcp:host=127.0.0.1,port=PORT"
                                              << "the session bus";
    QTest::newRow("the session bus over nonce-tcp")
        << "DBUS_SESSION_BUS_ADDRESS"
        << "nonce-tcp:host=127.0.0.1,port=PORT,noncefile=NONCE"
        << "the session bus";
    QTest::newRow("the accessibility bus over TCP") << "AT_SPI_BUS_ADDRESS"
                                                    << "tcp:host=127.0.0.1,port=PORT"
                                                    << "the accessibility bus";
}

// A bus reached over TCP that takes the connection and never answers, where Qt's accessibility
// bridge connects on an X display while the window is built: the window comes up all the same,
// one line on stderr names the bus, and SIGTERM ends the program with exit code 0.
void ProcessTest::silentTcpBus() {
    QFETCH(QString, variable);
    QFETCH(QString, address);
    QFETCH(QString, bus);

    if (!HasXvfb()) {
        QSKIP("Xvfb is not installed (xvfb)");
    }
    const SilentTcpBus server;
    QVERIFY(server.Port() != 0);
    const PrivateXServer display;
    QVERIFY2(!display.Display().isEmpty(), "Xvfb did not start");
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QFile nonce(runtime.filePath(QStringLiteral("nonce")));
    QVERIFY(nonce.open(QIODevice::WriteOnly) && nonce.write("0123456789abcdef") == 16);
    nonce.close();
    address.replace(QStringLiteral("PORT"), QString::number(server.Port()))
        .replace(QStringLiteral("NONCE"), nonce.fileName());
    QProcessEnvironment environment =
        DisplayEnvironment(runtime.path(), QStringLiteral("xcb"), display.Display());
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    environment.insert(variable, address);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KIPPU_PATH), {});
    QVERIFY(program.waitForStarted(PatienceMs));

    const QByteArray line =
        QStringLiteral("kippu: %1 at %2 does not answer").arg(bus, address).toUtf8();
    QByteArray said;
    program.setReadChannel(QProcess::StandardError);
    while (!said.contains(line) && program.waitForReadyRead(PatienceMs)) {
        said += program.readAllStandardError();
    }
    QVERIFY2(said.contains(line), said.constData());
    QVERIFY(WaitUntilIdle(program.processId()));
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(PatienceMs));
    QCOMPARE(Outcome(program), QStringLiteral("exit 0"));
    said += program.readAllStandardError();
    QCOMPARE(said.count("kippu: "), 1);
}

void ProcessTest::instanceWithoutApplication_data() {
    QTest::addColumn<QString>("scenario");

    QTest::newRow("before the application object") << "instance-before";
    QTest::newRow("beside a plain QApplication") << "instance-beside-qapplication";
    QTest::newRow("after the application object has gone") << "instance-after";
}

// Asked for while there is no application object of its own, TApplication::Instance() ends the
// program with a line that says so, rather than hand out a pointer to something else.
void ProcessTest::instanceWithoutApplication() {
    QFETCH(QString, scenario);

    QProcess probe;
    probe.setProcessEnvironment(OffscreenEnvironment());
    probe.start(QStringLiteral(PROBE_PATH), {scenario});
    QVERIFY(probe.waitForFinished(PatienceMs));
    const QByteArray output = probe.readAllStandardOutput();
    const QByteArray error = probe.readAllStandardError();
    QVERIFY2(!output.contains("returned"), error.constData());
    QCOMPARE(Outcome(probe), QStringLiteral("killed"));
    QVERIFY2(error.contains("kippu: TApplication::Instance() called with no TApplication in place"),
             error.constData());
}

QTEST_APPLESS_MAIN(ProcessTest)
#include "process_test.moc"
