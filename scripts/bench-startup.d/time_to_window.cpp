// Starts a program on the X server in $DISPLAY (one without a window manager, so that the
// program's own windows are the root's children) and reports, on one line,
// the milliseconds from the start of the process until its first top-level window is mapped
// and painted, and the peak resident set of the process in KiB. The program is stopped a moment
// after its window shows, so what the first screen settles into counts as well.
#include <xcb/xcb.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: time_to_window program [arguments...]\n");
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "time_to_window: no X server\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    double shownMs = -1;
    xcb_window_t window = 0;
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const uint8_t type = event->response_type & 0x7f;
        bool shown = false;
        if (type == XCB_MAP_NOTIFY) {
            auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            shown = !map->override_redirect;
            window = map->window;
        }
        std::free(event);
        if (shown) break;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) break;
    }
    // Visible means drawn: a mapped window's area stays black until the program paints it.
    while (window) {
        auto* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        if (!geometry) break;
        const int16_t x = int16_t(geometry->width / 2 - 16), y = int16_t(geometry->height / 2 - 16);
        std::free(geometry);
        auto* image = xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 32, 32, ~0u),
            nullptr);
        bool painted = false;
        if (image) {
            const uint8_t* data = xcb_get_image_data(image);
            for (int i = 0; i < xcb_get_image_data_length(image) && !painted; ++i)
                painted = data[i] != 0;
            std::free(image);
        }
        const double elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        if (painted || elapsed > 10000) {
            if (painted) shownMs = elapsed;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    kill(child, SIGTERM);
    int status = 0;
    rusage usage = {};
    wait4(child, &status, 0, &usage);
    xcb_disconnect(connection);
    if (shownMs < 0) {
        std::fprintf(stderr, "time_to_window: %s showed no window\n", argv[1]);
        return 1;
    }
    std::printf("%.1f %ld\n", shownMs, usage.ru_maxrss);
    return 0;
}
