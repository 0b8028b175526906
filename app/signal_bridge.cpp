/*
 * Turns SIGTERM, SIGINT and SIGHUP into the Qt signal Received, emitted from the event loop. The
 * handler writes a byte to a socket pair, whose other end wakes a notifier that runs Drain. The
 * handler gets no object, so the pair is file-wide and one bridge may exist at a time.
 */
#include "app/signal_bridge.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array HandledSignals = {SIGTERM, SIGINT, SIGHUP};

// [0] is written by the handler, [1] read by the notifier.
int signalSockets[2] = {-1, -1};

extern "C" void WriteSignalByte(int) {
    const int savedErrno = errno;
    const char byte = 1;
    // A full socket already holds a pending wake-up, so a failed write loses nothing.
    [[maybe_unused]] const auto written = ::write(signalSockets[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

SignalBridge::SignalBridge(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0) {
        // The signals keep their current action, and the null notifier_ tells the destructor to
        // undo nothing.
        return;
    }
    for (const int fd : signalSockets) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    notifier_ = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SignalBridge::Drain);

    struct sigaction action = {};
    action.sa_handler = WriteSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : HandledSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

SignalBridge::~SignalBridge() {
    if (notifier_ == nullptr) {
        return;
    }
    // The handler goes before the sockets close, so a later signal does not write to a closed
    // descriptor.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : HandledSignals) {
        ::sigaction(signal, &action, nullptr);
    }
    delete notifier_;
    for (int& fd : signalSockets) {
        ::close(fd);
        fd = -1;
    }
}

void SignalBridge::Drain() {
    char buffer[64];
    // Ends when the non-blocking socket is empty; three signals pending together give three bytes
    // but one Received.
    while (::read(signalSockets[1], buffer, sizeof buffer) > 0) {
    }
    emit Received();
}
