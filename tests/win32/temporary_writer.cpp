// A writer that stays in the middle of a whole-or-nothing write, as a host
// does while a theme downloads: it makes the temporary file beside the
// target, writes the bytes, names the temporary file in <report>, and waits
// until <release> exists before it installs the file. Usage:
// temporary_writer <target> <report> <release> (UTF-8 paths).
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "framework/files/file_path.h"
#include "framework/files/file_replacement.h"

int main()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count != 4)
        return 2;
    const std::filesystem::path target(arguments[1]);
    const std::filesystem::path report(arguments[2]);
    const std::filesystem::path release(arguments[3]);
    LocalFree(arguments);

    vx1::file_replacement file(target, vx1::special_target::refuse, vx1::temporary_lock::held);
    const std::string bytes = "the whole theme";
    if (!file.file() || !file.write(bytes.data(), bytes.size()) || !file.finish())
        return 3;
    const std::string written = vx1::path_to_utf8(file.writing_path());
    std::string error;
    if (!vx1::write_whole_file(report, written.data(), written.size(), error))
        return 4;
    while (!std::filesystem::exists(release))
        Sleep(20);
    return file.commit() ? 0 : 5;
}
