#include "app/silent_buses.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds Bound = 250ms;

// An address that libdbus rejects at once, without trying to connect.
constexpr const char* NoBus = "disabled:";

using Clock = std::chrono::steady_clock;

// A nonce-tcp server reads this many bytes of its nonce before anything else.
constexpr std::size_t NonceSize = 16;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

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

// One entry of an address list: its kind ("unix", "tcp") and its keys, values unescaped.
struct Entry {
    std::string_view method;
    std::vector<std::pair<std::string_view, std::string>> values;

    const std::string* Value(std::string_view key) const {
        const auto found = std::find_if(values.begin(), values.end(),
                                        [key](const auto& value) { return value.first == key; });
        return found == values.end() ? nullptr : &found->second;
    }
};

// Nothing for a malformed entry, for which libdbus rejects the whole address.
std::optional<Entry> Parse(std::string_view text) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    Entry entry{text.substr(0, colon), {}};
    text.remove_prefix(colon + 1);
    while (!text.empty()) {
        const std::string_view pair = text.substr(0, text.find(','));
        text.remove_prefix(std::min(text.size(), pair.size() + 1));
        const size_t equals = pair.find('=');
        if (equals == std::string_view::npos) {
            return std::nullopt;
        }
        std::optional<std::string> value = Unescape(pair.substr(equals + 1));
        if (!value) {
            return std::nullopt;
        }
        entry.values.emplace_back(pair.substr(0, equals), std::move(*value));
    }
    return entry;
}

struct Endpoint {
    sockaddr_storage address = {};
    socklen_t length = 0;
};

// The socket of a "unix:" entry, by its path or abstract name; nothing when it names none.
std::optional<Endpoint> UnixEndpoint(const Entry& entry) {
    for (const auto& [key, name] : entry.values) {
        if (key != "path" && key != "abstract") {
            continue;
        }
        Endpoint endpoint;
        auto& socket = reinterpret_cast<sockaddr_un&>(endpoint.address);
        socket.sun_family = AF_UNIX;
        // An abstract name starts with a zero byte and has no terminating one.
        const bool abstract = key == "abstract";
        if (name.empty() || name.size() >= sizeof socket.sun_path) {
            return std::nullopt;
        }
        std::memcpy(socket.sun_path + (abstract ? 1 : 0), name.data(), name.size());
        endpoint.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + 1);
        return endpoint;
    }
    return std::nullopt;
}

// The addresses of a "tcp:" or "nonce-tcp:" entry's host and port, in the order libdbus tries
// them, resolved as it resolves them (a host name may wait for the resolver as long); nothing for
// an entry libdbus rejects, no address for a host that resolves to none.
std::optional<std::vector<Endpoint>> TcpEndpoints(const Entry& entry) {
    const std::string* port = entry.Value("port");
    const std::string* host = entry.Value("host");
    const std::string* family = entry.Value("family");
    addrinfo hints = {};
    hints.ai_family = family == nullptr   ? AF_UNSPEC
                      : *family == "ipv4" ? AF_INET
                      : *family == "ipv6" ? AF_INET6
                                          : -1;
    if (port == nullptr || hints.ai_family < 0) {
        return std::nullopt;
    }
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    std::vector<Endpoint> endpoints;
    if (::getaddrinfo(host == nullptr ? "localhost" : host->c_str(), port->c_str(), &hints,
                      &found) != 0) {
        return endpoints;
    }
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
        Endpoint endpoint;
        std::memcpy(&endpoint.address, address->ai_addr, address->ai_addrlen);
        endpoint.length = address->ai_addrlen;
        endpoints.push_back(endpoint);
    }
    ::freeaddrinfo(found);
    return endpoints;
}

// What libdbus sends a nonce-tcp server first: the file's first bytes, as many as the server
// reads; nothing when the file has none, and then libdbus gives up on the entry.
std::optional<std::string> Nonce(const std::string& path) {
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::string nonce(NonceSize, '\0');
    std::size_t size = 0;
    ssize_t got = 1;
    while (file.Fd() >= 0 && size < NonceSize && got > 0) {
        got = ::read(file.Fd(), nonce.data() + size, NonceSize - size);
        size += got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    return size > 0 ? std::optional(nonce) : std::nullopt;
}

// False when `deadline` passes before `fd` is ready for `events`.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
    pollfd ready = {fd, events, 0};
    int count = 0;
    do {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        count = ::poll(&ready, 1, static_cast<int>(std::max<decltype(left)>(left, 0)));
    } while (count < 0 && errno == EINTR);
    return count != 0;
}

enum class Reach { Refused, Silent, Answers };

// Connects as libdbus does, sends what libdbus sends before authenticating (`preamble`), and asks
// the server for its ways to authenticate, which any D-Bus server answers at once; the answer
// itself does not matter, nor does a server that hangs up.
Reach Try(const Endpoint& server, std::string_view preamble, std::chrono::milliseconds bound) {
    const Clock::time_point deadline = Clock::now() + bound;
    const Descriptor socket(
        ::socket(server.address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.Fd() < 0) {
        return Reach::Answers;
    }
    if (::connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&server.address), server.length) !=
        0) {
        // A Unix socket's full backlog: the server accepts nobody, and libdbus's blocking connect
        // would wait.
        if (errno == EAGAIN) {
            return Reach::Silent;
        }
        if (errno != EINPROGRESS) {
            return Reach::Refused;
        }
        // A TCP connection under way; one that is not made in time keeps libdbus waiting too.
        if (!WaitFor(socket.Fd(), POLLOUT, deadline)) {
            return Reach::Silent;
        }
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(socket.Fd(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            return Reach::Refused;
        }
    }
    static constexpr std::string_view Request("\0AUTH\r\n", 7);
    std::string request(preamble);
    request += Request;
    if (::send(socket.Fd(), request.data(), request.size(), MSG_NOSIGNAL) < 0) {
        return Reach::Answers;
    }
    return WaitFor(socket.Fd(), POLLIN, deadline) ? Reach::Answers : Reach::Silent;
}

// Where libdbus connects for an entry, in its order, and what it sends before authenticating.
struct Target {
    std::vector<Endpoint> endpoints;
    std::string preamble;
};

// Nothing for an entry that only libdbus can judge; no endpoint for one it passes over at once.
std::optional<Target> TargetOf(const Entry& entry) {
    Target target;
    if (entry.method == "unix") {
        const std::optional<Endpoint> endpoint = UnixEndpoint(entry);
        if (!endpoint) {
            return std::nullopt;
        }
        target.endpoints.push_back(*endpoint);
        return target;
    }
    const bool nonce = entry.method == "nonce-tcp";
    if (entry.method != "tcp" && !nonce) {
        return std::nullopt;
    }
    std::optional<std::vector<Endpoint>> endpoints = TcpEndpoints(entry);
    const std::string* nonceFile = entry.Value("noncefile");
    if (!endpoints || (nonce && nonceFile == nullptr)) {
        return std::nullopt;
    }
    if (nonce) {
        const std::optional<std::string> read = Nonce(*nonceFile);
        // libdbus passes over an entry whose nonce it cannot read.
        if (!read) {
            return target;
        }
        target.preamble = *read;
    }
    target.endpoints = std::move(*endpoints);
    return target;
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

// A bus whose address may be left out, and what the program loses without it.
struct Bus {
    const char* variable;
    const char* name;
    const char* without;
    // The address as libdbus finds it; empty when there is none to try.
    std::string (*address)();
};

std::string AccessibilityBusAddress() {
    const char* address = std::getenv("AT_SPI_BUS_ADDRESS");
    return address == nullptr ? std::string() : address;
}

constexpr Bus LeftOutBuses[] = {
    {"DBUS_SESSION_BUS_ADDRESS", "session", "it, and so without accessibility", SessionBusAddress},
    {"AT_SPI_BUS_ADDRESS", "accessibility", "accessibility", AccessibilityBusAddress},
};

} // namespace

bool IsSilentBus(std::string_view address, std::chrono::milliseconds bound) {
    while (!address.empty()) {
        const std::string_view text = address.substr(0, address.find(';'));
        address.remove_prefix(std::min(address.size(), text.size() + 1));
        if (text.empty()) {
            continue;
        }
        const std::optional<Entry> entry = Parse(text);
        const std::optional<Target> target = entry ? TargetOf(*entry) : std::nullopt;
        if (!target) {
            return false;
        }
        for (const Endpoint& endpoint : target->endpoints) {
            switch (Try(endpoint, target->preamble, bound)) {
            case Reach::Refused:
                continue;
            case Reach::Silent:
                return true;
            case Reach::Answers:
                return false;
            }
        }
    }
    return false;
}

void LeaveOutSilentBuses(const TerminationSignals& /*inPlace*/) {
    for (const Bus& bus : LeftOutBuses) {
        const std::string address = bus.address();
        if (!IsSilentBus(address, Bound)) {
            continue;
        }
        std::fprintf(stderr, "kippu: the %s bus at %s does not answer; kippu runs without %s\n",
                     bus.name, address.c_str(), bus.without);
        ::setenv(bus.variable, NoBus, 1);
        // GTK, which Qt's GTK platform theme starts, has an accessibility bridge of its own that
        // would complain about the missing bus.
        ::setenv("NO_AT_BRIDGE", "1", 1);
    }
}
