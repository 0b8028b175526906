#include "app/silent_buses.h"
#include "process_driver.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Long enough for a server thread on a loaded machine; a silent row waits this long.
constexpr std::chrono::milliseconds Bound = 1s;

enum class Server { Silent, Full, Answers, HangsUp, AnswersAfterNonce, Refuses };

// A D-Bus server stand-in, on a Unix socket or on a TCP port of the loopback address. Silent:
// listens and never accepts, as a stopped bus daemon does (the kernel completes the connection).
// Full: silent, and its listen queue filled, so that a connection is not even completed. Answers:
// accepts and replies as a bus to "AUTH". HangsUp: accepts and closes. AnswersAfterNonce: accepts,
// reads a nonce-tcp client's 16 bytes of nonce, waiting for them as a bus daemon does, then
// replies. Refuses: bound and not listening. Abstract names start with '@'.
class FakeBus {
public:
    // On the Unix socket `name`.
    FakeBus(const std::string& name, Server kind) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.data(), name.size());
        socklen_t length = sizeof address;
        if (name.starts_with('@')) {
            address.sun_path[0] = '\0';
            length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
        }
        Start(reinterpret_cast<const sockaddr*>(&address), length, kind);
    }
    // On a free TCP port of 127.0.0.1.
    explicit FakeBus(Server kind) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Start(reinterpret_cast<const sockaddr*>(&address), sizeof address, kind);
    }
    ~FakeBus() {
        // Wakes a server still waiting in accept.
        ::shutdown(fd_, SHUT_RDWR);
        if (server_.joinable()) {
            server_.join();
        }
        ::close(fd_);
        for (const int client : waiting_) {
            ::close(client);
        }
    }
    FakeBus(const FakeBus&) = delete;
    FakeBus& operator=(const FakeBus&) = delete;

    std::string Port() const {
        sockaddr_in address = {};
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        return std::to_string(ntohs(address.sin_port));
    }

private:
    void Start(const sockaddr* address, socklen_t length, Server kind) {
        if (::bind(fd_, address, length) != 0 ||
            (kind != Server::Refuses && ::listen(fd_, kind == Server::Full ? 0 : 4) != 0)) {
            qFatal("fake bus: %s", std::strerror(errno));
        }
        if (kind == Server::Full) {
            // A TCP port of 0 was a free one: the one taken is connected to.
            sockaddr_storage bound = {};
            socklen_t boundLength = sizeof bound;
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &boundLength);
            Fill(reinterpret_cast<const sockaddr*>(&bound), boundLength);
        } else if (kind != Server::Silent && kind != Server::Refuses) {
            server_ = std::thread([this, kind] { Serve(kind); });
        }
    }

    // Connects until the queue takes no more: a Unix socket says so at once, a TCP port leaves the
    // connection unmade. A loopback handshake takes microseconds; a slow one taken for a full
    // queue still leaves a server that never answers.
    void Fill(const sockaddr* address, socklen_t length) {
        constexpr int MostWaiting = 64;
        constexpr int HandshakeMs = 50;
        while (waiting_.size() < MostWaiting) {
            const int client = ::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK, 0);
            waiting_.push_back(client);
            if (::connect(client, address, length) == 0) {
                continue;
            }
            pollfd made = {client, POLLOUT, 0};
            if (errno == EAGAIN || (errno == EINPROGRESS && ::poll(&made, 1, HandshakeMs) == 0)) {
                return;
            }
            if (errno != EINPROGRESS) {
                qFatal("filling the fake bus: %s", std::strerror(errno));
            }
        }
        qFatal("the fake bus's queue never filled");
    }

    void Serve(Server kind) {
        while (true) {
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) {
                return;
            }
            bool answer = kind == Server::Answers;
            if (kind == Server::AnswersAfterNonce) {
                // Bounded, so that a client that never sends it cannot keep the test waiting.
                const timeval patience = {5, 0};
                ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
                char nonce[16];
                answer = ::recv(client, nonce, sizeof nonce, MSG_WAITALL) == sizeof nonce;
            }
            if (answer) {
                static constexpr char Reply[] = "REJECTED EXTERNAL\r\n";
                [[maybe_unused]] const auto sent =
                    ::send(client, Reply, sizeof Reply - 1, MSG_NOSIGNAL);
            }
            ::close(client);
        }
    }

    int fd_;
    std::thread server_;
    std::vector<int> waiting_;
};

std::string Escaped(const std::string& value) {
    std::string escaped;
    for (const char c : value) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
        escaped += hex;
    }
    return escaped;
}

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

} // namespace

class SilentBusesTest : public QObject {
    Q_OBJECT

private slots:
    void isSilentBus_data();
    void isSilentBus();
    void silentTcpBus_data();
    void silentTcpBus();
};

void SilentBusesTest::isSilentBus_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("silent");

    // clang-format off
    // SILENT, FULL, ANSWERS, HANGSUP and ABSENT stand for socket paths, ABSTRACT for an abstract
    // name that never answers, ESCAPED for SILENT with every byte escaped; QUIETPORT,
    // CROWDEDPORT, BUSPORT, NONCEPORT and SHUTPORT for TCP ports of servers Silent, Full, Answers,
    // AnswersAfterNonce and Refuses, NONCEFILE for a file of 16 bytes.
    QTest::newRow("a socket that accepts and never answers") << "unix:path=SILENT" << true;
    QTest::newRow("a socket whose queue is full: libdbus would wait to connect") << "unix:path=FULL" << true;
    QTest::newRow("a bus that answers") << "unix:path=ANSWERS" << false;
    QTest::newRow("a server that hangs up: libdbus fails at once") << "unix:path=HANGSUP" << false;
    QTest::newRow("nothing at the path") << "unix:path=ABSENT" << false;
    QTest::newRow("an abstract socket that never answers") << "unix:abstract=ABSTRACT" << true;
    QTest::newRow("the path escaped byte by byte") << "unix:path=ESCAPED" << true;
    QTest::newRow("a guid after the path") << "unix:path=SILENT,guid=0123abcd" << true;
    QTest::newRow("the path after another key") << "unix:guid=0123abcd,path=SILENT" << true;
    QTest::newRow("refused, then silent: libdbus goes on to the next") << "unix:path=ABSENT;unix:path=SILENT" << true;
    QTest::newRow("silent, then answering: libdbus stops at the first that accepts") << "unix:path=SILENT;unix:path=ANSWERS" << true;
    QTest::newRow("answering, then silent") << "unix:path=ANSWERS;unix:path=SILENT" << false;
    QTest::newRow("a TCP server that accepts and never answers") << "tcp:host=127.0.0.1,port=QUIETPORT" << true;
    QTest::newRow("a TCP server whose queue is full: libdbus would wait to connect") << "tcp:host=127.0.0.1,port=CROWDEDPORT" << true;
    QTest::newRow("a bus on TCP that answers") << "tcp:host=127.0.0.1,port=BUSPORT" << false;
    QTest::newRow("no host: localhost, as for libdbus") << "tcp:port=QUIETPORT" << true;
    QTest::newRow("family=ipv4: the IPv4 address tried") << "tcp:host=127.0.0.1,port=QUIETPORT,family=ipv4" << true;
    QTest::newRow("family=ipv6: an IPv4 host resolves to nothing, libdbus fails at once") << "tcp:host=127.0.0.1,port=QUIETPORT,family=ipv6" << false;
    QTest::newRow("an unknown family: libdbus rejects the entry") << "tcp:host=127.0.0.1,port=QUIETPORT,family=ipx" << false;
    QTest::newRow("a refused TCP port, then silent: libdbus goes on to the next") << "tcp:host=127.0.0.1,port=SHUTPORT;unix:path=SILENT" << true;
    QTest::newRow("nonce-tcp that never answers") << "nonce-tcp:host=127.0.0.1,port=QUIETPORT,noncefile=NONCEFILE" << true;
    QTest::newRow("nonce-tcp that answers once it has the nonce") << "nonce-tcp:host=127.0.0.1,port=NONCEPORT,noncefile=NONCEFILE" << false;
    QTest::newRow("nonce-tcp without its nonce file: libdbus gives up on it") << "nonce-tcp:host=127.0.0.1,port=QUIETPORT,noncefile=ABSENT" << false;
    QTest::newRow("another kind first: only libdbus can tell") << "autolaunch:;unix:path=SILENT" << false;
    QTest::newRow("a malformed escape is not tried") << "unix:path=SILENT%zz" << false;
    QTest::newRow("a Unix entry without a socket name") << "unix:tmpdir=/tmp" << false;
    QTest::newRow("the address that replaces a silent bus") << "disabled:" << false;
    QTest::newRow("no address") << "" << false;
    // clang-format on
}

void SilentBusesTest::isSilentBus() {
    QFETCH(QString, address);
    QFETCH(bool, silent);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const auto path = [&folder](const char* name) {
        return QFile::encodeName(folder.filePath(QString::fromLatin1(name))).toStdString();
    };
    const std::string abstract = "@kippu-test-" + std::to_string(::getpid());
    const FakeBus silentBus(path("silent"), Server::Silent);
    const FakeBus fullBus(path("full"), Server::Full);
    const FakeBus answeringBus(path("answers"), Server::Answers);
    const FakeBus hangingUpBus(path("hangs-up"), Server::HangsUp);
    const FakeBus abstractBus(abstract, Server::Silent);
    const FakeBus quietPort(Server::Silent);
    const FakeBus crowdedPort(Server::Full);
    const FakeBus busPort(Server::Answers);
    const FakeBus noncePort(Server::AnswersAfterNonce);
    const FakeBus shutPort(Server::Refuses);
    QFile nonce(QString::fromStdString(path("nonce")));
    QVERIFY(nonce.open(QIODevice::WriteOnly) && nonce.write("0123456789abcdef") == 16);
    nonce.close();
    std::string resolved = address.toStdString();
    for (const auto& [placeholder, value] :
         {std::pair<std::string, std::string>{"ESCAPED", Escaped(path("silent"))},
          {"SILENT", path("silent")},
          {"FULL", path("full")},
          {"ANSWERS", path("answers")},
          {"HANGSUP", path("hangs-up")},
          {"ABSENT", path("absent")},
          {"ABSTRACT", abstract.substr(1)},
          {"QUIETPORT", quietPort.Port()},
          {"CROWDEDPORT", crowdedPort.Port()},
          {"BUSPORT", busPort.Port()},
          {"NONCEPORT", noncePort.Port()},
          {"SHUTPORT", shutPort.Port()},
          {"NONCEFILE", path("nonce")}}) {
        for (size_t at = resolved.find(placeholder); at != std::string::npos;
             at = resolved.find(placeholder, at + value.size())) {
            resolved.replace(at, placeholder.size(), value);
        }
    }

    QCOMPARE(IsSilentBus(resolved, Bound), silent);
}

void SilentBusesTest::silentTcpBus_data() {
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("bus");

    // clang-format off
    // PORT stands for the silent server's port, NONCE for a nonce file.
    QTest::newRow("the session bus over TCP") << "DBUS_SESSION_BUS_ADDRESS" << "tcp:host=127.0.0.1,port=PORT" << "the session bus";
    QTest::newRow("the session bus over nonce-tcp") << "DBUS_SESSION_BUS_ADDRESS" << "nonce-tcp:host=127.0.0.1,port=PORT,noncefile=NONCE" << "the session bus";
    QTest::newRow("the accessibility bus over TCP") << "AT_SPI_BUS_ADDRESS" << "tcp:host=127.0.0.1,port=PORT" << "the accessibility bus";
    // clang-format on
}

// A bus reached over TCP that takes the connection and never answers, where Qt's accessibility
// bridge connects on an X display while the window is built: the window comes up all the same,
// one line on stderr names the bus, and SIGTERM ends the program with exit code 0.
void SilentBusesTest::silentTcpBus() {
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

QTEST_APPLESS_MAIN(SilentBusesTest)
#include "silent_buses_test.moc"
