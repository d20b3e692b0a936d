#include "framework/files/standard_descriptors.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace vx1::files {
namespace {

// Sorted; null until take_caller_descriptors() ran.
const std::vector<int>* given = nullptr;

bool is_open(int descriptor) { return ::fcntl(descriptor, F_GETFD) >= 0; }

// Every open descriptor of the process, listing its folder in /proc (the
// listing's own descriptor left out), else by asking each number up to the
// open-files limit.
std::vector<int> open_descriptors()
{
    std::vector<int> open;
    if (DIR* folder = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(folder);
        while (const dirent* entry = ::readdir(folder)) {
            char* end = nullptr;
            const long number = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == '\0' && number >= 0 && number != own)
                open.push_back(int(number));
        }
        ::closedir(folder);
    } else {
        const long limit = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
        for (int descriptor = 0; descriptor < limit; ++descriptor)
            if (is_open(descriptor))
                open.push_back(descriptor);
    }
    std::sort(open.begin(), open.end());
    return open;
}

} // namespace

void take_caller_descriptors()
{
    if (given)
        return;
    bool closed[3];
    for (int descriptor = 0; descriptor < 3; ++descriptor)
        closed[descriptor] = !is_open(descriptor);
    // open() takes the lowest free number: the closed ones fill up in turn.
    for (int descriptor = 0; descriptor < 3; ++descriptor)
        if (closed[descriptor]) {
            const int null_device = ::open("/dev/null", O_RDWR);
            if (null_device > 2)
                ::close(null_device);
        }
    static std::vector<int> at_start = open_descriptors();
    at_start.erase(std::remove_if(at_start.begin(), at_start.end(),
                                  [&](int descriptor) { return descriptor < 3 && closed[descriptor]; }),
                   at_start.end());
    given = &at_start;
}

bool given_by_caller(int descriptor)
{
    return !given || std::binary_search(given->begin(), given->end(), descriptor);
}

} // namespace vx1::files
