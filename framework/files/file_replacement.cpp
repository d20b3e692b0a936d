#include "framework/files/file_replacement.h"

#include "framework/files/file_path.h"
#include "framework/files/file_system.h"
#include "framework/files/interrupt_cleanup.h"

namespace vx1 {
namespace {

namespace fs = std::filesystem;

// Symlinks are followed to the file they name (even when that file does not
// exist yet), so the link stays a link and its target gets the new bytes.
// A link that reaches a descriptor's name (/dev/stdout) stops there: the
// descriptor is what was meant, whatever file it has open. Each link is
// followed only where the system itself would follow it, in the folder names
// on the way as at the last name.
bool resolve_links(const fs::path& target, fs::path& resolved, int& descriptor, std::string& reason)
{
    // As many links in a row as Linux follows before it gives up.
    constexpr int max_links = 40;
    resolved = target;
    for (int hops = 0; hops <= max_links; ++hops) {
        descriptor = files::descriptor_named(resolved);
        if (descriptor >= 0)
            return true;
        if (!files::may_follow_folder_links(resolved, reason))
            return false;
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(resolved, ec);
        if (ec || !fs::is_symlink(status))
            return true;
        if (!files::may_follow_link(resolved, reason))
            return false;
        const fs::path next = fs::read_symlink(resolved, ec);
        if (ec) {
            reason = files::error_reason(ec);
            return false;
        }
        resolved = next.is_absolute() ? next : resolved.parent_path() / next;
    }
    reason = "too many levels of symbolic links";
    return false;
}

} // namespace

file_replacement::file_replacement(const fs::path& target, special_target special, temporary_lock lock)
    : file_replacement(target, special, lock, purpose::write)
{
}

file_replacement::file_replacement(const fs::path& target, special_target special, temporary_lock lock,
                                   purpose why)
    : target_(target)
{
    std::string reason;
    int descriptor = -1;
    if (!resolve_links(target, resolved_, descriptor, reason)) {
        fail("cannot write ", reason);
        return;
    }
    if (descriptor >= 0) {
        // The caller's redirection (`> out.png`, `>> log`, a pipe) decided
        // where the bytes go; a rename over the file it opened would undo it.
        if (special == special_target::refuse) {
            fail("cannot write ", "is not a regular file");
            return;
        }
        write_in_place(target, files::open_descriptor(descriptor, reason), reason);
        return;
    }
    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    if (fs::is_directory(status)) {
        fail("cannot write ", "is a folder");
        return;
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        if (special == special_target::refuse) {
            fail("cannot write ", "is not a regular file");
            return;
        }
        // A FIFO or a device: what the user named is where the bytes go.
        // Opening a FIFO waits for its reader: a check asks the permission.
        if (why == purpose::check) {
            if (!files::may_replace(target, reason))
                fail("cannot write ", reason);
            return;
        }
        write_in_place(target, files::open_in_place(target, reason), reason);
        return;
    }
    // The rename needs only the folder's permission: a file its user may
    // not write would lose its protection to it.
    if (!files::may_replace(resolved_, reason)) {
        fail("cannot write ", reason);
        return;
    }
    // Made and registered with interrupts held, so none can fall between.
    const interrupt_hold hold;
    file_ = files::create_temporary_beside(resolved_, writing_path_, reason,
                                           lock == temporary_lock::held ? &lock_ : nullptr);
    if (!file_) {
        writing_path_.clear();
        fail("cannot write ", reason);
        return;
    }
    cleanup_slot_ = register_temporary(writing_path_);
}

file_replacement::~file_replacement() { discard(); }

void file_replacement::write_in_place(const fs::path& target, std::FILE* file, const std::string& reason)
{
    in_place_ = true;
    writing_path_ = target;
    file_ = file;
    if (!file_)
        fail("cannot write ", reason);
}

bool file_replacement::fail(const std::string& what, const std::string& reason)
{
    failed_ = true;
    if (error_.empty()) {
        error_ = what + path_to_utf8(target_) + ": " + reason;
        reason_ = reason;
    }
    return false;
}

bool file_replacement::write(const void* data, std::size_t size)
{
    if (!file_ || finished_)
        return fail("cannot write ", "the file is not open");
    if (size && std::fwrite(data, 1, size, file_) != size)
        return fail("cannot write ", files::last_system_reason());
    return true;
}

bool file_replacement::finish()
{
    if (finished_)
        return !failed_;
    finished_ = true;
    if (!file_)
        return fail("cannot write ", "the file is not open");
    // A write error anywhere earlier sticks to the stream; the flush to the
    // disk catches what the buffers and the file system still held back.
    std::string reason;
    if (std::ferror(file_))
        fail("cannot write ", "a write failed");
    else if (!files::flush_to_disk(file_, !in_place_, reason))
        fail("cannot write ", reason);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed)
        fail("cannot write ", files::last_system_reason());
    return !failed_;
}

bool file_replacement::commit()
{
    if (!finish()) {
        discard();
        return false;
    }
    if (in_place_)
        return true;
    std::string reason;
    if (!files::replace_file(writing_path_, resolved_, reason)) {
        fail("cannot replace ", reason);
        discard();
        return false;
    }
    unregister_temporary(cleanup_slot_);
    cleanup_slot_ = -1;
    writing_path_.clear();
    lock_.release();
    return true;
}

void file_replacement::discard()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    finished_ = true;
    if (!in_place_ && !writing_path_.empty()) {
        files::remove_file(writing_path_);
        writing_path_.clear();
    }
    lock_.release();
    unregister_temporary(cleanup_slot_);
    cleanup_slot_ = -1;
}

std::string file_replacement::refusal(const fs::path& target, special_target special)
{
    // The temporary file is made and removed again: only that tells that
    // the folder is there and takes a new file (permissions, a read-only
    // file system, Windows' access lists).
    const file_replacement check(target, special, temporary_lock::none, purpose::check);
    return check.failed_ ? check.error_ : std::string();
}

bool write_whole_file(const fs::path& path, const void* data, std::size_t size, std::string& error,
                      special_target special, temporary_lock lock)
{
    file_replacement file(path, special, lock);
    const bool written = file.write(data, size) && file.commit();
    if (!written)
        error = file.error();
    return written;
}

} // namespace vx1
