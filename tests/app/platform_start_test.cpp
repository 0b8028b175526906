#include "process_driver.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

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

bool HasPlatformPlugin(const QString& name) {
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                       QStringLiteral("/platforms"));
    return !plugins.entryList({QStringLiteral("libq%1*.so").arg(name)}, QDir::Files).isEmpty();
}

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

class PlatformStartTest : public QObject {
    Q_OBJECT

private slots:
    void platformFails_data();
    void platformFails();
    void exitStatusDocumented();
    void messagesWhileRunning_data();
    void messagesWhileRunning();
};

void PlatformStartTest::platformFails_data() {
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
    // For as long as the rows run.
    static const TcpDisplay refusing(false);
    const QString nobody = refusing.Display();
    const QString seeQt =
        QStringLiteral("kippu: cannot start: Qt could not start its platform plugin");
    // clang-format off
    QTest::newRow("neither DISPLAY nor WAYLAND_DISPLAY: one line") << "" << "" << "" << "" << QStringList() << noDisplay + "DISPLAY and WAYLAND_DISPLAY are unset";
    QTest::newRow("DISPLAY that no X server answers: one line") << "" << dead << "" << "" << QStringList() << noDisplay + "no X server answers at DISPLAY=" + dead;
    QTest::newRow("Wayland compositor refuses the connection: one line") << "wayland" << "" << "wayland-0" << "" << QStringList() << noDisplay + refused;
    // The system's reason comes in the user's language.
    QTest::newRow("Wayland compositor refuses, in Japanese: the same line") << "wayland" << "" << "wayland-0" << "ja_JP.UTF-8" << QStringList() << noDisplay + refused;
    QTest::newRow("WAYLAND_DISPLAY that no compositor holds: one line") << "wayland" << "" << "wayland-1" << "" << QStringList() << noDisplay + "no Wayland compositor answers at WAYLAND_DISPLAY=wayland-1 (No such file or directory)";
    QTest::newRow("Wayland refuses, no X server answers either: one line") << "wayland;xcb" << dead << "wayland-0" << "" << QStringList() << noDisplay + refused + "; no X server answers at DISPLAY=" + dead;
    QTest::newRow("DISPLAY over TCP that nothing answers: one line") << "" << nobody << "" << "" << QStringList() << noDisplay + "no X server answers at DISPLAY=" + nobody;
    // Not the display's fault: Qt's explanation, naming the plugin and listing those it has, and
    // a line that points to it. Only Qt can tell what failed, so kippu reads none of its words.
    QTest::newRow("no platform plugin of that name, X server live: Qt's lines, then the pointer") << "xcbb" << "live" << "" << "" << QStringList{"\"xcbb\"", "offscreen"} << seeQt + " (QT_QPA_PLATFORM=xcbb); see Qt's messages above";
    QTest::newRow("an X server that turns the client away: Qt's lines, then the pointer") << "" << "hangs up" << "" << "" << QStringList{"xcb"} << seeQt + "; see Qt's messages above";
    // clang-format on
}

void PlatformStartTest::platformFails() {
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
void PlatformStartTest::exitStatusDocumented() {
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

void PlatformStartTest::messagesWhileRunning_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");

    // clang-format off
    QTest::newRow("Qt's warning of the start-up: out once the display is open") << QStringLiteral(KIPPU_PATH) << QStringList{"-style", "bogus"} << QByteArray("invalid style override 'bogus'");
    QTest::newRow("a warning once the window is shown: out at once") << QStringLiteral(PROBE_PATH) << QStringList{"warn-when-shown"} << QByteArray("warning once shown");
    // clang-format on
}

// Qt's messages are held back only while the application object opens its display; the running
// program's stderr has them, long before it ends.
void PlatformStartTest::messagesWhileRunning() {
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

QTEST_APPLESS_MAIN(PlatformStartTest)
#include "platform_start_test.moc"
