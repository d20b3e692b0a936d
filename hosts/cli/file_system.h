// What the tools need of the platform beyond the shared file layer
// (framework/files/): the command line as UTF-8 on every platform.
#pragma once

#include <string>

namespace cli {

// The command line with every argument as UTF-8 (on Windows the program's
// arguments are read again in UTF-16 and converted; elsewhere argv itself).
char** utf8_arguments(int argc, char** argv);

#ifdef _WIN32
// UTF-8 to UTF-16; false when the text is not UTF-8.
bool to_wide(const std::string& text, std::wstring& out);
#endif

} // namespace cli
