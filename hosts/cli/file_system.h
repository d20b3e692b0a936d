// The file operations the tools need, with paths as UTF-8 on every platform:
// Linux takes the bytes as they are, Windows the UTF-16 form through its wide
// calls.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace cli {

// fopen for a UTF-8 path; null with errno set on failure.
std::FILE* open_file(const std::string& path, const char* mode);
// True when the open file is a regular file; its size goes to size.
bool regular_file_size(std::FILE* file, std::uint64_t& size);

// A new file in path's folder, named after path, open for writing; its name
// goes to temp_path. Null, with the system's reason, when none could be made.
std::FILE* create_file_beside(const std::string& path, std::string& temp_path, std::string& reason);
// Everything written so far is on the disk when this returns true.
bool flush_to_disk(std::FILE* file, std::string& reason);
// Renames from over to in one step, replacing what to held.
bool move_into_place(const std::string& from, const std::string& to, std::string& reason);
void remove_file(const std::string& path);

// The command line with every argument as UTF-8 (on Windows the program's
// arguments are read again in UTF-16 and converted; elsewhere argv itself).
char** utf8_arguments(int argc, char** argv);

#ifdef _WIN32
// UTF-8 to UTF-16; false when the text is not UTF-8.
bool to_wide(const std::string& text, std::wstring& out);
std::string to_utf8(const std::wstring& text);
// The system's message for an error code, without its line break.
std::string system_error_text(unsigned long code);
#endif

} // namespace cli
