#pragma once
// The few operations each platform does its own way: opening without waiting,
// making a temporary file nobody else can take, flushing to the disk and
// replacing one file by another in one step. Paths are std::filesystem::path
// (UTF-16 on Windows) from the first call to the last.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "framework/files/file_lock.h"
#include "framework/files/input_file.h"

#ifndef _WIN32
#include <sys/types.h>
#endif

namespace vx1::files {

// Opens path for reading when it is a regular file; never blocks on a FIFO.
std::FILE* open_regular_for_reading(const std::filesystem::path& path, std::uint64_t& size, file_problem& problem,
                                    std::string& reason);

// A new file beside target, named by temporary_name with unique letters,
// made exclusively (no other process or thread can take the name) and open
// for writing; where files have permissions and owners it gets the target's,
// or what a new file would get. Its path goes to made. With lock, the file
// is locked as its writer's own before this returns (see file_lock.h); on a
// file system without locks it is made all the same, unlocked.
std::FILE* create_temporary_beside(const std::filesystem::path& target, std::filesystem::path& made,
                                   std::string& reason, file_lock* lock = nullptr);
// An existing file that is not a regular file (a FIFO, a device), opened for
// writing as it is.
std::FILE* open_in_place(const std::filesystem::path& path, std::string& reason);
// The descriptor of this process that a name opens (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N), or -1 for any other name (always on
// Windows). Such a name stands for what the caller gave the process, not
// for a file to be made.
int descriptor_named(const std::filesystem::path& path);
// A duplicate of descriptor, for writing where it stands (its end when the
// caller opened it to append).
std::FILE* open_descriptor(int descriptor, std::string& reason);
// False, with the system's words, when an existing file may not be written
// by this user (write-protected, or another user's): a rename beside it
// would get round that. Also false for a name longer than the file system
// takes. True when nothing is there yet.
bool may_replace(const std::filesystem::path& path, std::string& reason);
// False, with the system's words, where the system should refuse to follow
// the symlink at link: one in a sticky folder that everyone may write to,
// owned neither by this user nor by the folder's owner (always true on
// Windows).
bool may_follow_link(const std::filesystem::path& link, std::string& reason);
// False, with the system's words, where reaching the folder that holds path
// passes a link may_follow_link refuses: every link met on the way, as the
// system meets them (a link in a folder name, the links it leads to in turn,
// ".." after a link taken from where the link led), is judged as Linux judges
// each one with fs.protected_symlinks on (always true on Windows).
bool may_follow_folder_links(const std::filesystem::path& path, std::string& reason);
// Everything written to file is on the disk (for regular files) when this
// returns true.
bool flush_to_disk(std::FILE* file, bool regular, std::string& reason);
// Renames from over to in one step, replacing what to held.
bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to, std::string& reason);
bool remove_file(const std::filesystem::path& path);

// The system's words for an error number (errno on Linux, GetLastError on
// Windows), and for the last failed stdio call.
std::string system_reason(int code);
std::string last_system_reason();
// The system's words for an error of std::filesystem, for the user to read.
// Its own message() writes a Windows error in the ANSI code page, which
// shows garbled beside UTF-8 on a system in another language.
inline std::string error_reason(const std::error_code& error)
{
    return error.category() == std::system_category() ? system_reason(error.value()) : error.message();
}

#ifndef _WIN32
// The call that gives a new file the owner and group of the file it replaces
// (fchown's form). Tests put a stand-in here for a file system that refuses
// root the change (NFS with root squashed); returns the call it replaced.
using owner_call = int (*)(int descriptor, uid_t owner, gid_t group);
owner_call replace_owner_call(owner_call call);
#endif

#ifdef _WIN32
// UTF-16 text as UTF-8 (empty when it cannot be converted).
std::string utf8_of(const std::wstring& text);
#endif

} // namespace vx1::files
