/*
 * Compares a path with standard output by device and inode, so /dev/stdout and the file a
 * redirection opened both match.
 */
#include "hosts/cli/standard_streams.h"

#include <sys/stat.h>
#include <unistd.h>

namespace cli {

bool stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

bool names_standard_output(const std::string& path)
{
    struct stat named, out;
    // A path that does not exist fails stat and counts as not standard output.
    return ::stat(path.c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 && named.st_dev == out.st_dev &&
           named.st_ino == out.st_ino;
}

// When the image goes to standard output, the tool's lines move to standard error so they stay out
// of the image bytes.
std::FILE* report_stream(const std::string& output) { return names_standard_output(output) ? stderr : stdout; }

} // namespace cli
