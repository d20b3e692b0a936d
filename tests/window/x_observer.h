#pragma once
// A second connection to the X server through which tests look at windows the
// way a window manager or another client sees them, and act as one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace window_test {

struct window_geometry {
    int x = 0; // client area's place on the screen
    int y = 0;
    int width = 0;
    int height = 0;
    bool viewable = false;
};

struct monitor {
    std::string name;
    int x, y, width, height;
    bool primary;
};

class x_observer {
public:
    // Connects to DISPLAY; ok() is false without a server.
    x_observer();
    ~x_observer();
    x_observer(const x_observer&) = delete;
    x_observer& operator=(const x_observer&) = delete;

    bool ok() const { return display_ != nullptr; }
    _XDisplay* display() const { return display_; }
    int screen_width() const;
    int screen_height() const;

    // Nothing when the window does not exist (any more).
    std::optional<window_geometry> geometry(unsigned long window) const;
    // Another client's requests reach the server in their own time: true once
    // the window is gone, false when it is still there after two seconds.
    bool gone_soon(unsigned long window) const;
    unsigned long focus() const;
    std::string utf8_property(unsigned long window, const char* name) const;
    std::vector<unsigned long> cardinal_property(unsigned long window, const char* name) const;
    bool has_protocol(unsigned long window, const char* protocol) const;

    // A mapped plain window of this connection.
    unsigned long make_window(int x, int y, int width, int height);
    void destroy_window(unsigned long window);

    // The close request a window manager sends when the user clicks the close box.
    void send_delete_window(unsigned long window);

    // Replaces the server's monitors (RandR 1.5); false when it cannot.
    bool set_monitors(const std::vector<monitor>& monitors);

    // The window's pixels as the server holds them, 0xRRGGBB each, row by row;
    // empty when they cannot be read.
    std::vector<std::uint32_t> pixels(unsigned long window, int width, int height) const;

private:
    _XDisplay* display_ = nullptr;
};

} // namespace window_test
