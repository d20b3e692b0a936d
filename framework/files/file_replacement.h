#pragma once
// Writing a file whole or not at all. The bytes go to a temporary file of
// this writer's own beside the real target (a symlink is followed to the file
// it names), which is flushed to the disk and renamed over the target in one
// step only when everything was written. A failed or abandoned write leaves
// what was there before and no temporary file; the temporary file is also
// removed when the process is interrupted (see interrupt_cleanup.h). Where a
// start looks for what killed writers left (the theme and preset folders),
// the writer asks to hold a lock on it until it is renamed or removed, so
// that a left-over can be told from a write in progress (file_lock.h).
// Replacing another user's file, root keeps its owner and group.
//
// A symlink is followed as Linux follows it with fs.protected_symlinks on:
// one in a sticky folder everyone may write to (/tmp) is refused unless this
// user or the folder's owner made it, at the last name as in each folder
// name on the way.
//
// An existing target that is no regular file (a FIFO, a terminal, a device)
// is never replaced: it is written directly, and a failed write there is
// reported like any other. A name of one of the process's descriptors
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N) writes to that descriptor as
// the caller opened it, whatever it is: a file a shell redirection opened
// gets the bytes where the redirection put them. Stored data (themes,
// presets) asks for regular files only: there such a target (a descriptor's
// name too) is refused at once, so nothing waits for a reader of a FIFO that
// has none. An existing file this user may not write (write-protected,
// another user's) is refused, not replaced.
#include <cstdio>
#include <filesystem>
#include <string>

#include "framework/files/file_lock.h"

namespace vx1 {

enum class special_target {
    write_through, // FIFOs and devices get the bytes as they are
    refuse,        // only regular files (or none yet) are written
};

enum class temporary_lock {
    none,
    held, // a clean-up at the next start spares the file while it is written
};

class file_replacement {
public:
    explicit file_replacement(const std::filesystem::path& target,
                              special_target special = special_target::write_through,
                              temporary_lock lock = temporary_lock::none);
    ~file_replacement();
    file_replacement(const file_replacement&) = delete;
    file_replacement& operator=(const file_replacement&) = delete;

    // Null when nothing could be opened for writing; error() says why.
    std::FILE* file() const { return file_; }
    bool write(const void* data, std::size_t size);

    // The file the bytes go to: the temporary file, or the target itself
    // when it is written in place.
    const std::filesystem::path& writing_path() const { return writing_path_; }
    bool writes_in_place() const { return in_place_; }

    // Flushes to the disk and closes, so the bytes can be read back from
    // writing_path() and checked before commit(). False when any write so
    // far failed.
    bool finish();
    // finish(), then renames into place; false (the target as it was) when
    // any step failed.
    bool commit();
    // Gives up: the temporary file is removed, the target stays as it was.
    void discard();

    const std::string& error() const { return error_; }
    // What error() says after the file's name: the reason alone.
    const std::string& reason() const { return reason_; }

    // Empty when a write to target can start, else what the writer would
    // say (a folder in the way or missing, a file this user may not write,
    // a descriptor the caller did not give): the checks a writer makes
    // before its first byte, made without writing (a FIFO is not opened),
    // so that work that cannot be repeated cheaply (a picture graded by
    // hand) is not done for an output that would refuse it.
    static std::string refusal(const std::filesystem::path& target,
                               special_target special = special_target::write_through);

private:
    enum class purpose { write, check };
    file_replacement(const std::filesystem::path& target, special_target special, temporary_lock lock,
                     purpose why);

    bool fail(const std::string& what, const std::string& reason);
    // A descriptor, FIFO or device is written as it is, never replaced.
    void write_in_place(const std::filesystem::path& target, std::FILE* file, const std::string& reason);

    std::filesystem::path target_;    // as the caller named it, for messages
    std::filesystem::path resolved_;  // the file that is replaced
    std::filesystem::path writing_path_;
    std::FILE* file_ = nullptr;
    bool in_place_ = false;
    bool finished_ = false;
    bool failed_ = false;
    int cleanup_slot_ = -1;
    files::file_lock lock_;
    std::string error_;
    std::string reason_;
};

// Writes bytes to path whole or not at all; error gets the words.
bool write_whole_file(const std::filesystem::path& path, const void* data, std::size_t size, std::string& error,
                      special_target special = special_target::write_through,
                      temporary_lock lock = temporary_lock::none);

} // namespace vx1
