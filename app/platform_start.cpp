#include "app/platform_start.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;

    // The context Qt gave, as far as it is kept: the category, which Qt prints before the text.
    QMessageLogContext Context() const {
        return {nullptr, 0, nullptr, category.isNull() ? nullptr : category.constData()};
    }
};

std::mutex held_mutex;
std::vector<HeldMessage> held;
QtMessageHandler previous = nullptr;

// How long a display that takes no connection at once is given; Qt has already given up on it.
constexpr int PatienceMs = 250;

// 0 when something takes a connection at `address`, else why not, as an errno value.
int Connect(const sockaddr* address, socklen_t length) {
    const int fd = ::socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return errno;
    }
    int error = ::connect(fd, address, length) == 0 ? 0 : errno;
    if (error == EINPROGRESS) {
        pollfd connecting{fd, POLLOUT, 0};
        socklen_t size = sizeof error;
        if (::poll(&connecting, 1, PatienceMs) != 1 ||
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
            error = ETIMEDOUT;
        }
    }
    ::close(fd);
    return error;
}

// A Unix socket by path or, as libxcb tries first, by abstract name.
int ConnectUnix(const QByteArray& name, bool abstract = false) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (offset + static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) {
        return ENAMETOOLONG;
    }
    std::memcpy(address.sun_path + offset, name.constData(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               name.size() + (abstract ? 0 : 1));
    return Connect(reinterpret_cast<const sockaddr*>(&address), length);
}

int ConnectTcp(const QByteArray& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &found) !=
        0) {
        return EHOSTUNREACH;
    }
    int error = EHOSTUNREACH;
    for (const addrinfo* entry = found; entry != nullptr && error != 0; entry = entry->ai_next) {
        error = Connect(entry->ai_addr, entry->ai_addrlen);
    }
    ::freeaddrinfo(found);
    return error;
}

// Whether an X server takes a connection at `display` ([protocol/][host]:number[.screen]), where
// libxcb would look for it.
bool XServerAnswers(const QString& display) {
    const qsizetype colon = display.lastIndexOf(u':');
    bool numbered = false;
    const int number = display.mid(colon + 1).section(u'.', 0, 0).toInt(&numbered);
    if (colon < 0 || !numbered) {
        return false;
    }
    QByteArray host = display.left(colon).toLocal8Bit();
    if (host.startsWith('/')) {
        return ConnectUnix(host) == 0;
    }
    if (const qsizetype slash = host.indexOf('/'); slash >= 0) {
        if (host.left(slash) == "unix") {
            host.clear();
        } else {
            host = host.mid(slash + 1);
        }
    }
    if (host.isEmpty() || host == "unix") {
        const QByteArray socket = "/tmp/.X11-unix/X" + QByteArray::number(number);
        return ConnectUnix(socket, true) == 0 || ConnectUnix(socket) == 0;
    }
    return ConnectTcp(host, 6000 + number) == 0;
}

// Why the X server at DISPLAY cannot be reached; nothing when it answers.
std::optional<QString> NoXServer() {
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) {
        return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                   ? QStringLiteral("DISPLAY and WAYLAND_DISPLAY are unset")
                   : QStringLiteral("DISPLAY is unset");
    }
    if (XServerAnswers(display)) {
        return std::nullopt;
    }
    return QStringLiteral("no X server answers at DISPLAY=%1").arg(display);
}

// Why the compositor that libwayland would connect to cannot be reached; nothing when it answers.
std::optional<QString> NoCompositor() {
    // Without WAYLAND_DISPLAY libwayland tries wayland-0.
    const QString socket = qEnvironmentVariable("WAYLAND_DISPLAY");
    const QString name = socket.isEmpty() ? QStringLiteral("wayland-0") : socket;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    int error = ENOENT;
    QString reason;
    if (name.startsWith(u'/')) {
        error = ConnectUnix(name.toLocal8Bit());
    } else if (!runtime.isEmpty()) {
        error = ConnectUnix((runtime + u'/' + name).toLocal8Bit());
    } else {
        reason = QStringLiteral("XDG_RUNTIME_DIR is unset");
    }
    if (error == 0) {
        return std::nullopt;
    }
    const QString where =
        socket.isEmpty() ? name : QStringLiteral("WAYLAND_DISPLAY=%1").arg(socket);
    const QString cause =
        error == ECONNREFUSED && reason.isEmpty()
            ? QStringLiteral("the Wayland compositor at %1 refused the connection").arg(where)
            : QStringLiteral("no Wayland compositor answers at %1 (%2)")
                  .arg(where, reason.isEmpty() ? qt_error_string(error) : reason);
    return socket.isEmpty() ? QStringLiteral("WAYLAND_DISPLAY is unset and ") + cause : cause;
}

// Why no display could be opened, checked by kippu itself: one cause for each display that the
// platforms asked for (QT_QPA_PLATFORM; without it X11, and Wayland where WAYLAND_DISPLAY names a
// compositor) would use. Nothing when one of them answers or a platform needs no display, since
// then only Qt knows what failed.
QStringList NoDisplay() {
    QStringList platforms = qEnvironmentVariable("QT_QPA_PLATFORM").split(u';', Qt::SkipEmptyParts);
    if (platforms.isEmpty()) {
        platforms << QStringLiteral("xcb");
        if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            platforms << QStringLiteral("wayland");
        }
    }
    QStringList causes;
    bool x11 = false;
    bool wayland = false;
    for (const QString& entry : platforms) {
        // A platform's options follow its name after a colon.
        const QString platform = entry.section(u':', 0, 0);
        std::optional<QString> cause;
        if (platform == u"xcb") {
            if (std::exchange(x11, true)) {
                continue;
            }
            cause = NoXServer();
        } else if (platform.startsWith(u"wayland")) {
            if (std::exchange(wayland, true)) {
                continue;
            }
            cause = NoCompositor();
        } else {
            return {};
        }
        if (!cause) {
            return {};
        }
        causes << *cause;
    }
    return causes;
}

std::vector<HeldMessage> TakeHeld() {
    std::vector<HeldMessage> messages;
    const std::lock_guard lock(held_mutex);
    messages.swap(held);
    return messages;
}

// What the user is told of a failed start: one line when no display answers; otherwise Qt's own
// messages, which alone can say what failed (for a plugin, it lists those it has), and a line that
// points to them.
QByteArray Report(const std::vector<HeldMessage>& messages) {
    if (const QStringList causes = NoDisplay(); !causes.isEmpty()) {
        return "kippu: no display to open: " + causes.join(QStringLiteral("; ")).toLocal8Bit();
    }
    QByteArray report;
    for (const HeldMessage& message : messages) {
        report +=
            qFormatLogMessage(message.type, message.Context(), message.text).toLocal8Bit() + '\n';
    }
    QString asked = qEnvironmentVariable("QT_QPA_PLATFORM");
    asked = asked.isEmpty() ? QString() : QStringLiteral(" (QT_QPA_PLATFORM=%1)").arg(asked);
    return report + "kippu: cannot start: Qt could not start its platform plugin" +
           asked.toLocal8Bit() + "; see Qt's messages above";
}

void Hold(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        const std::lock_guard lock(held_mutex);
        held.push_back({type, QByteArray(context.category), text});
        return;
    }
    // Only the platform integration is made fatal here; returning would abort.
    std::vector<HeldMessage> messages = TakeHeld();
    messages.push_back({type, QByteArray(context.category), text});
    std::fprintf(stderr, "%s\n", Report(messages).constData());
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

PlatformStart::PlatformStart() {
    previous = qInstallMessageHandler(Hold);
}

PlatformStart::~PlatformStart() {
    Opened();
}

void PlatformStart::Opened() {
    if (previous == nullptr) {
        return;
    }
    const QtMessageHandler handler = previous;
    qInstallMessageHandler(handler);
    previous = nullptr;
    for (const HeldMessage& message : TakeHeld()) {
        handler(message.type, message.Context(), message.text);
    }
}
