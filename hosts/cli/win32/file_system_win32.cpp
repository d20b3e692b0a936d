/*
 * Converts between UTF-8 and UTF-16 for the Windows build and rebuilds argv as UTF-8 from the
 * UTF-16 command line.
 */
#include "hosts/cli/file_system.h"

#include "framework/files/file_system.h"

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace cli {

bool to_wide(const std::string& text, std::wstring& out)
{
    out.clear();
    // Empty text needs its own case, because a length of 0 from the measuring call below means
    // failure.
    if (text.empty())
        return true;
    // The first call only measures. MB_ERR_INVALID_CHARS makes bytes that are not UTF-8 fail here
    // rather than turn into replacement characters.
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    if (length <= 0)
        return false;
    out.resize(std::size_t(length));
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), out.data(), length) ==
           length;
}

char** utf8_arguments(int argc, char** argv)
{
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return argv;
    // The strings live as long as the program.
    static std::vector<std::string> texts;
    static std::vector<char*> pointers;
    // If the two counts differ, the UTF-16 list cannot be matched to argv, so argv is used as
    // given.
    if (count != argc) {
        LocalFree(wide);
        return argv;
    }
    texts.clear();
    for (int i = 0; i < count; ++i)
        texts.push_back(vx1::files::utf8_of(wide[i]));
    LocalFree(wide);
    pointers.clear();
    for (std::string& text : texts)
        pointers.push_back(text.data());
    // Ends with a null pointer, as argv itself does.
    pointers.push_back(nullptr);
    return pointers.data();
}

} // namespace cli
