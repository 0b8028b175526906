#include "app/silent_buses.h"

#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Long enough for a server thread on a loaded machine; a silent row waits this long.
constexpr std::chrono::milliseconds Bound = 1s;

enum class Server { Silent, Full, Answers, HangsUp };

// A D-Bus server stand-in on a Unix socket. Silent: listens and never accepts, as a stopped bus
// daemon does (the kernel completes the connection). Full: silent, and its listen queue filled,
// so that a connection is not even completed. Answers: accepts and replies as a bus to "AUTH".
// HangsUp: accepts and closes. Abstract names start with '@'.
class FakeBus {
public:
    FakeBus(const std::string& name, Server kind) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.data(), name.size());
        socklen_t length = sizeof address;
        if (name.starts_with('@')) {
            address.sun_path[0] = '\0';
            length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
        }
        if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
            ::listen(fd_, kind == Server::Full ? 0 : 4) != 0) {
            qFatal("fake bus %s: %s", name.c_str(), std::strerror(errno));
        }
        if (kind == Server::Full) {
            Fill(address, length);
        } else if (kind != Server::Silent) {
            server_ = std::thread([this, kind] { Serve(kind); });
        }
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

private:
    // Connects until the queue takes no more.
    void Fill(const sockaddr_un& address, socklen_t length) {
        constexpr int MostWaiting = 64;
        while (waiting_.size() < MostWaiting) {
            const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            waiting_.push_back(client);
            if (::connect(client, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
                if (errno != EAGAIN) {
                    qFatal("filling the fake bus: %s", std::strerror(errno));
                }
                return;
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
            if (kind == Server::Answers) {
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

} // namespace

class SilentBusesTest : public QObject {
    Q_OBJECT

private slots:
    void isSilentBus_data();
    void isSilentBus();
};

void SilentBusesTest::isSilentBus_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("silent");

    // SILENT, FULL, ANSWERS, HANGSUP and ABSENT stand for socket paths, ABSTRACT for an abstract
    // name that never answers, ESCAPED for SILENT with every byte escaped.
    QTest::newRow("a socket that accepts and never answers") << "unix:path=SILENT" << true;
    QTest::newRow("a socket whose queue is full: libdbus would wait to connect")
        << "unix:path=FULL" << true;
    QTest::newRow("a bus that answers") << "unix:path=ANSWERS" << false;
    QTest::newRow("a server that hangs up: libdbus fails at once") << "unix:path=HANGSUP" << false;
    QTest::newRow("nothing at the path") << "unix:path=ABSENT" << false;
    QTest::newRow("an abstract socket that never answers") << "unix:abstract=ABSTRACT" << true;
    QTest::newRow("the path escaped byte by byte") << "unix:path=ESCAPED" << true;
    QTest::newRow("a guid after the path") << "unix:path=SILENT,guid=0123abcd" << true;
    QTest::newRow("the path after another key") << "unix:guid=0123abcd,path=SILENT" << true;
    QTest::newRow("refused, then silent: libdbus goes on to the next")
        << "unix:path=ABSENT;unix:path=SILENT" << true;
    QTest::newRow("silent, then answering: libdbus stops at the first that accepts")
        << "unix:path=SILENT;unix:path=ANSWERS" << true;
    QTest::newRow("answering, then silent") << "unix:path=ANSWERS;unix:path=SILENT" << false;
    QTest::newRow("TCP first: only libdbus can tell")
        << "tcp:host=localhost,port=1;unix:path=SILENT" << false;
    QTest::newRow("a malformed escape is not tried") << "unix:path=SILENT%zz" << false;
    QTest::newRow("a Unix entry without a socket name") << "unix:tmpdir=/tmp" << false;
    QTest::newRow("the address that replaces a silent bus") << "disabled:" << false;
    QTest::newRow("no address") << "" << false;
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
    std::string resolved = address.toStdString();
    for (const auto& [placeholder, value] :
         {std::pair<std::string, std::string>{"ESCAPED", Escaped(path("silent"))},
          {"SILENT", path("silent")},
          {"FULL", path("full")},
          {"ANSWERS", path("answers")},
          {"HANGSUP", path("hangs-up")},
          {"ABSENT", path("absent")},
          {"ABSTRACT", abstract.substr(1)}}) {
        for (size_t at = resolved.find(placeholder); at != std::string::npos;
             at = resolved.find(placeholder, at + value.size())) {
            resolved.replace(at, placeholder.size(), value);
        }
    }

    QCOMPARE(IsSilentBus(resolved, Bound), silent);
}

QTEST_APPLESS_MAIN(SilentBusesTest)
#include "silent_buses_test.moc"
