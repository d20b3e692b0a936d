/*
 * Writes debug lines to standard error when HUEDIAL_DEBUG_OUTPUT is set to anything but empty or
 * "0", checked anew on every call.
 */
#include "framework/debug_output.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace vx1 {

namespace {

bool debug_output_enabled()
{
    const char* value = std::getenv("HUEDIAL_DEBUG_OUTPUT");
    return value && *value && std::strcmp(value, "0") != 0;
}

void write_all(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        // A write may take only part of the data; the loop resumes where it stopped, retries after
        // a signal and gives up on other errors.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

} // namespace

void write_platform_debug_output(std::string_view line) noexcept
{
    if (!debug_output_enabled())
        return;
    // Building the string can throw inside a noexcept function, so any exception just drops the
    // line.
    try {
        // One write per line keeps lines of different threads apart.
        std::string text(line);
        if (text.empty() || text.back() != '\n')
            text.push_back('\n');
        write_all(STDERR_FILENO, text.data(), text.size());
    } catch (...) {
    }
}

} // namespace vx1
