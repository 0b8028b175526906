#include "app/silent_buses.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds Bound = 250ms;

// An address that libdbus rejects at once, without trying to connect.
constexpr const char* NoBus = "disabled:";

class Socket {
public:
    Socket() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    ~Socket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int Fd() const { return fd_; }

private:
    int fd_;
};

// An address value with its %XX escapes decoded; nothing for a malformed escape.
std::optional<std::string> Unescape(std::string_view value) {
    std::string plain;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            plain += value[i];
            continue;
        }
        unsigned char byte = 0;
        const char* digits = value.data() + i + 1;
        const char* end = value.data() + std::min(value.size(), i + 3);
        if (std::from_chars(digits, end, byte, 16).ptr != digits + 2) {
            return std::nullopt;
        }
        plain += static_cast<char>(byte);
        i += 2;
    }
    return plain;
}

struct UnixSocketAddress {
    sockaddr_un address = {};
    socklen_t length = 0;
};

// The socket address of a "unix:path=..." or "unix:abstract=..." entry; nothing for any other.
std::optional<UnixSocketAddress> UnixAddress(std::string_view entry) {
    constexpr std::string_view Unix = "unix:";
    if (!entry.starts_with(Unix)) {
        return std::nullopt;
    }
    entry.remove_prefix(Unix.size());
    while (!entry.empty()) {
        const std::string_view pair = entry.substr(0, entry.find(','));
        entry.remove_prefix(std::min(entry.size(), pair.size() + 1));
        const size_t equals = pair.find('=');
        const std::string_view key = pair.substr(0, equals);
        if (equals == std::string_view::npos || (key != "path" && key != "abstract")) {
            continue;
        }
        const std::optional<std::string> name = Unescape(pair.substr(equals + 1));
        UnixSocketAddress socket;
        socket.address.sun_family = AF_UNIX;
        // An abstract name starts with a zero byte and has no terminating one.
        const bool abstract = key == "abstract";
        if (!name || name->empty() || name->size() >= sizeof socket.address.sun_path) {
            return std::nullopt;
        }
        std::memcpy(socket.address.sun_path + (abstract ? 1 : 0), name->data(), name->size());
        socket.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name->size() + 1);
        return socket;
    }
    return std::nullopt;
}

enum class Reach { Refused, Silent, Answers };

// Connects as libdbus does and asks the server for its ways to authenticate, which any D-Bus server
// answers at once; the answer itself does not matter, nor does a server that hangs up.
Reach Try(const UnixSocketAddress& server, std::chrono::milliseconds bound) {
    const Socket socket;
    if (socket.Fd() < 0) {
        return Reach::Answers;
    }
    if (::connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&server.address), server.length) !=
        0) {
        // A full backlog: the server accepts nobody, and libdbus's blocking connect would wait.
        return errno == EAGAIN || errno == EINPROGRESS ? Reach::Silent : Reach::Refused;
    }
    static constexpr char Request[] = "\0AUTH\r\n";
    if (::send(socket.Fd(), Request, sizeof Request - 1, MSG_NOSIGNAL) < 0) {
        return Reach::Answers;
    }
    pollfd answer = {socket.Fd(), POLLIN, 0};
    int ready = 0;
    do {
        ready = ::poll(&answer, 1, static_cast<int>(bound.count()));
    } while (ready < 0 && errno == EINTR);
    return ready == 0 ? Reach::Silent : Reach::Answers;
}

// The session bus's address as libdbus finds it: the variable, or else the user's bus socket in
// the runtime folder; empty when libdbus would look elsewhere.
std::string SessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        return address;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') {
        return {};
    }
    std::string path = std::string(runtime) + "/bus";
    // libdbus takes only a socket of the user's own, not a link to one.
    struct stat status = {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode) ||
        status.st_uid != ::getuid()) {
        return {};
    }
    std::string address = "unix:path=";
    for (const char c : path) {
        if (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-_/.*", c) != nullptr) {
            address += c;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02x", static_cast<unsigned char>(c));
            address += escape;
        }
    }
    return address;
}

// GTK, which Qt's GTK platform theme starts, has an accessibility bridge of its own that would
// complain about the missing bus.
void LeaveOutGtkBridge() {
    ::setenv("NO_AT_BRIDGE", "1", 1);
}

} // namespace

bool IsSilentBus(std::string_view address, std::chrono::milliseconds bound) {
    while (!address.empty()) {
        const std::string_view entry = address.substr(0, address.find(';'));
        address.remove_prefix(std::min(address.size(), entry.size() + 1));
        if (entry.empty()) {
            continue;
        }
        const std::optional<UnixSocketAddress> socketAddress = UnixAddress(entry);
        if (!socketAddress) {
            return false;
        }
        switch (Try(*socketAddress, bound)) {
        case Reach::Refused:
            continue;
        case Reach::Silent:
            return true;
        case Reach::Answers:
            return false;
        }
    }
    return false;
}

void LeaveOutSilentBuses() {
    const std::string session = SessionBusAddress();
    if (!session.empty() && IsSilentBus(session, Bound)) {
        std::fprintf(stderr,
                     "kippu: the session bus at %s does not answer; kippu runs without it, and so "
                     "without accessibility\n",
                     session.c_str());
        ::setenv("DBUS_SESSION_BUS_ADDRESS", NoBus, 1);
        LeaveOutGtkBridge();
    }
    const char* accessibility = std::getenv("AT_SPI_BUS_ADDRESS");
    if (accessibility != nullptr && IsSilentBus(accessibility, Bound)) {
        std::fprintf(stderr,
                     "kippu: the accessibility bus at %s does not answer; kippu runs without "
                     "accessibility\n",
                     accessibility);
        ::setenv("AT_SPI_BUS_ADDRESS", NoBus, 1);
        LeaveOutGtkBridge();
    }
}
