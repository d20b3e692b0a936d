/*
 * Installs a sink for diagnostic lines when constructed and puts the previous sink back when
 * destroyed, so lines are captured only while the object lives. Lines are appended, read and
 * cleared under one mutex, so reading them while the sink is being called stays consistent.
 */
#pragma once
// Collects the diagnostic lines written while the object lives.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "framework/debug_output.h"

namespace vx1::test {

class debug_capture {
public:
    debug_capture()
    {
        // The lambda captures this, which is why copying is deleted. The returned sink is kept so
        // the destructor can reinstate it.
        previous = set_debug_output_sink_for_tests([this](std::string_view line) {
            std::lock_guard<std::mutex> lock(mutex);
            captured.emplace_back(line);
        });
    }
    ~debug_capture() { set_debug_output_sink_for_tests(previous); }
    debug_capture(const debug_capture&) = delete;
    debug_capture& operator=(const debug_capture&) = delete;

    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Returns a copy taken under the lock, so callers never hold a reference into the vector
        // while more lines arrive.
        return captured;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        captured.clear();
    }

private:
    mutable std::mutex mutex;
    std::vector<std::string> captured;
    debug_output_sink previous;
};

} // namespace vx1::test
