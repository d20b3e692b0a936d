#pragma once
// An X server of the test's own, for tests that change what every client of
// the server would see (its monitors), so the shared test display stays as it is.
#include <string>

namespace window_test {

class private_xvfb {
public:
    // Starts Xvfb with one screen of width x height pixels on a free display
    // number (with a physical size of dpi dots per inch when given); ok()
    // tells whether it answers.
    private_xvfb(int width, int height, int dpi = 0);
    ~private_xvfb();
    private_xvfb(const private_xvfb&) = delete;
    private_xvfb& operator=(const private_xvfb&) = delete;

    bool ok() const { return !name_.empty(); }
    // ":N", for DISPLAY.
    const std::string& name() const { return name_; }

private:
    int pid_ = -1;
    std::string name_;
};

} // namespace window_test
