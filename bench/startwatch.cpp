// SPDX-License-Identifier: GPL-3.0-or-later
// Starts a program on the X display and measures, from outside, the time
// until its first top-level window is mapped: the MapNotify that a window
// manager would see, read from the root window's substructure events. Then
// lets it settle, ends it and reports its peak resident memory.
//
//   klavoria_startwatch [--settle MS] [--timeout MS] -- PROGRAM [ARGS...]
//
// Prints one line: "map_ms=<milliseconds> maxrss_kib=<KiB> window=<W>x<H>".

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

[[noreturn]] void fail(const char *message)
{
    std::fprintf(stderr, "klavoria_startwatch: %s\n", message);
    std::exit(2);
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The _NET_WM_PID of a window, or 0 when it has none.
pid_t windowPid(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t pidAtom)
{
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, window, pidAtom,
                                                XCB_ATOM_CARDINAL, 0, 1),
                               nullptr),
        &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return 0;
    return pid_t(*static_cast<const uint32_t *>(xcb_get_property_value(reply.get())));
}

} // namespace

int main(int argc, char **argv)
{
    int settleMs = 500;
    int timeoutMs = 30000;
    int first = 1;
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--settle") == 0 && first + 1 < argc)
            settleMs = std::atoi(argv[++first]);
        else if (std::strcmp(argv[first], "--timeout") == 0 && first + 1 < argc)
            timeoutMs = std::atoi(argv[++first]);
        else if (std::strcmp(argv[first], "--") == 0) {
            ++first;
            break;
        } else
            break;
    }
    if (first >= argc)
        fail("usage: klavoria_startwatch [--settle MS] [--timeout MS] -- PROGRAM [ARGS...]");

    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection))
        fail("cannot open the display");
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t pidAtom = internAtom(connection, "_NET_WM_PID");

    // Listen before the child exists, so that no map can be missed.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_generic_error_t *error = xcb_request_check(
            connection,
            xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask))) {
        std::free(error);
        fail("cannot watch the root window");
    }
    const int xfd = xcb_get_file_descriptor(connection);
    fcntl(xfd, F_SETFD, FD_CLOEXEC);

    const double start = nowMs();
    const pid_t child = fork();
    if (child < 0)
        fail("fork failed");
    if (child == 0) {
        execvp(argv[first], argv + first);
        std::perror("klavoria_startwatch: exec");
        _exit(127);
    }

    double mappedAt = -1;
    xcb_window_t mapped = XCB_WINDOW_NONE;
    while (mappedAt < 0) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const double at = nowMs();
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                // Menus and tooltips bypass the window manager: not the window.
                if (!map->override_redirect && map->event == root) {
                    const pid_t owner = windowPid(connection, map->window, pidAtom);
                    if (owner == 0 || owner == child) {
                        mappedAt = at;
                        mapped = map->window;
                    }
                }
            }
            std::free(event);
            if (mappedAt >= 0)
                break;
        }
        if (mappedAt >= 0)
            break;
        if (xcb_connection_has_error(connection))
            fail("lost the display");
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            fail("the program ended before mapping a window");
        if (nowMs() - start > timeoutMs) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            fail("no window mapped before the timeout");
        }
        pollfd pfd{xfd, POLLIN, 0};
        poll(&pfd, 1, 5);
    }

    // Which window it was, so that a run showing the wrong one is seen.
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, mapped), nullptr),
        &std::free);

    // Let it paint its first frames, so that memory counts a shown window.
    usleep(useconds_t(settleMs) * 1000);
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    xcb_disconnect(connection);
    std::printf("map_ms=%.3f maxrss_kib=%ld window=%dx%d\n", mappedAt - start, usage.ru_maxrss,
                geometry ? geometry->width : 0, geometry ? geometry->height : 0);
    return 0;
}
