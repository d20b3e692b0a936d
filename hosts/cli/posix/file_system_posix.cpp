/*
 * On POSIX systems argv already holds the bytes as given, so it is returned unchanged.
 */
#include "hosts/cli/file_system.h"

namespace cli {

char** utf8_arguments(int, char** argv)
{
    return argv;
}

} // namespace cli
