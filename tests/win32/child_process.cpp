/*
 * Starts a program with CreateProcessW from a command line that wraps the program and each
 * argument in double quotes. It can send the program's standard output to a newly created file
 * while standard error and input stay the parent's. If the file or the process cannot be created,
 * process_ stays null, and started(), wait() and the destructor check for that. wait() and the
 * destructor end a process that still runs; run_program waits up to 120 seconds.
 */
#include "child_process.h"

#include "hosts/cli/file_system.h"

namespace win32_test {

namespace {

std::wstring wide(const std::string& text)
{
    std::wstring out;
    cli::to_wide(text, out);
    return out;
}

} // namespace

child_process::child_process(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& stdout_file)
{
    std::wstring command = L"\"" + wide(program) + L"\"";
    for (const std::string& argument : arguments)
        command += L" \"" + wide(argument) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    HANDLE output = INVALID_HANDLE_VALUE;
    if (!stdout_file.empty()) {
        // The handle must be inheritable, or the child could not write to the file.
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        output = ::CreateFileW(wide(stdout_file).c_str(), GENERIC_WRITE, 0, &inherited, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (output == INVALID_HANDLE_VALUE)
            return;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    }
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr,
                                         output != INVALID_HANDLE_VALUE, 0, nullptr, nullptr, &startup, &process);
    // The parent's copy of the file handle is closed whether or not the start worked, since the
    // child holds its own inherited one.
    if (output != INVALID_HANDLE_VALUE)
        ::CloseHandle(output);
    if (!started)
        return;
    ::CloseHandle(process.hThread);
    process_ = process.hProcess;
    id_ = process.dwProcessId;
}

child_process::~child_process()
{
    if (!process_)
        return;
    if (::WaitForSingleObject(process_, 0) != WAIT_OBJECT_0)
        ::TerminateProcess(process_, 1);
    ::CloseHandle(process_);
}

long child_process::wait(DWORD milliseconds)
{
    if (!process_)
        return -1;
    // The code stays -1 when the wait times out, and the process is ended then.
    DWORD code = DWORD(-1);
    if (::WaitForSingleObject(process_, milliseconds) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(process_, &code);
    else
        ::TerminateProcess(process_, 1);
    return long(code);
}

long run_program(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& stdout_file)
{
    child_process child(program, arguments, stdout_file);
    return child.wait(120000);
}

} // namespace win32_test
