// Launches a program and reports, from X events alone, when its top-level window titled TITLE
// was mapped and first painted (DAMAGE extension), then its resident memory once the window has
// stopped drawing. No polling of the window: the times are those of the server's events.
//
//   xwatch [--timeout SECONDS] [--idle MS] TITLE PROGRAM [ARGS...]
//
// Prints "map_ms=... paint_ms=... rss_kib=... cpu_ms=..." and ends the program with SIGTERM; cpu_ms
// is the processor time its threads have taken by then. Exit code 0
// when the window was painted, 1 on a usage or X error, 2 on timeout, 3 when the program died.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <optional>
#include <poll.h>
#include <set>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// xcb hands out replies allocated with malloc that the caller must free; the deleter does so on
// every return path.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Waits for the server's answer. The length 1024 counts four-byte units, so at most 4096 bytes
// come back. Accepting any type lets one function read both title properties; an absent property
// or a failed request gives an empty string.
std::string Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr),
        &std::free);
    if (!reply) {
        return {};
    }
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(data, static_cast<size_t>(xcb_get_property_value_length(reply.get())));
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Reads the first word of each line and skips the rest until the key matches, so "VmRSS: 51234 kB"
// gives 51234. A process that has gone or has no such line gives nullopt.
std::optional<long> ResidentKib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 16, '\n');
    }
    return std::nullopt;
}

// The processor time of the process's threads, from the scheduler's nanosecond counts: the
// clock-tick figures of /proc/PID/stat are too coarse for a start-up of a few tens of ms.
std::optional<double> CpuMs(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) {
        return std::nullopt;
    }
    double ns = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        double running = 0;
        if (schedstat >> running) {
            ns += running;
        }
    }
    closedir(dir);
    return ns / 1e6;
}

int Usage() {
    std::fprintf(stderr, "usage: xwatch [--timeout SECONDS] [--idle MS] TITLE PROGRAM [ARGS...]\n");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    double timeoutMs = 30000;
    int idleMs = 300;
    int arg = 1;
    for (; arg + 1 < argc && std::strncmp(argv[arg], "--", 2) == 0; arg += 2) {
        if (std::strcmp(argv[arg], "--timeout") == 0) {
            timeoutMs = std::atof(argv[arg + 1]) * 1000;
        } else if (std::strcmp(argv[arg], "--idle") == 0) {
            idleMs = std::atoi(argv[arg + 1]);
        } else {
            return Usage();
        }
    }
    if (argc - arg < 2) {
        return Usage();
    }
    const std::string title = argv[arg];
    char** program = argv + arg + 1;

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "xwatch: cannot open the display\n");
        return 1;
    }
    const int fd = xcb_get_file_descriptor(c);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damage || !damage->present) {
        std::fprintf(stderr, "xwatch: the X server has no DAMAGE extension\n");
        return 1;
    }
    std::free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const xcb_atom_t netWmName = Atom(c, "_NET_WM_NAME");
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootMask);
    xcb_flush(c);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(program[0], program);
        std::perror("xwatch: exec");
        _exit(127);
    }
    if (pid < 0) {
        std::perror("xwatch: fork");
        return 1;
    }

    std::set<xcb_window_t> tracked;
    xcb_window_t target = XCB_WINDOW_NONE;
    double mapMs = -1;
    double paintMs = -1;
    Clock::time_point lastPaint;
    int result = 2;
    while (true) {
        if (paintMs >= 0 &&
            std::chrono::duration<double, std::milli>(Clock::now() - lastPaint).count() >= idleMs) {
            result = 0;
            break;
        }
        if (MsSince(start) > timeoutMs) {
            std::fprintf(stderr, "xwatch: no painted window \"%s\" within %.0f s\n", title.c_str(),
                         timeoutMs / 1000);
            break;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "xwatch: the program ended before its window was idle\n");
            return 3;
        }
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (!event) {
            if (xcb_connection_has_error(c)) {
                std::fprintf(stderr, "xwatch: lost the display\n");
                result = 1;
                break;
            }
            pollfd wait{fd, POLLIN, 0};
            // Wakes on the next event; the short bound only lets the idle, timeout and child
            // checks above run while the server is silent.
            poll(&wait, 1, 20);
            continue;
        }
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (created->parent == root && tracked.insert(created->window).second) {
                xcb_damage_create(c, xcb_generate_id(c), created->window,
                                  XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                xcb_flush(c);
            }
        } else if (type == XCB_MAP_NOTIFY && target == XCB_WINDOW_NONE) {
            auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (tracked.count(mapped->window) &&
                (Property(c, mapped->window, netWmName) == title ||
                 Property(c, mapped->window, XCB_ATOM_WM_NAME) == title)) {
                target = mapped->window;
                mapMs = MsSince(start);
            }
        } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
            auto* damaged = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            xcb_damage_subtract(c, damaged->damage, XCB_NONE, XCB_NONE);
            xcb_flush(c);
            if (damaged->drawable == target && mapMs >= 0) {
                lastPaint = Clock::now();
                if (paintMs < 0) {
                    paintMs = MsSince(start);
                }
            }
        }
        std::free(event);
    }

    const std::optional<long> rss = ResidentKib(pid);
    const std::optional<double> cpu = CpuMs(pid);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (result == 0) {
        std::printf("map_ms=%.1f paint_ms=%.1f rss_kib=%ld cpu_ms=%.2f\n", mapMs, paintMs,
                    rss.value_or(-1), cpu.value_or(-1));
    }
    xcb_disconnect(c);
    return result;
}
