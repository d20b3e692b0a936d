#include "hosts/cli/file_replacement.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "hosts/cli/file_system.h"

namespace cli {

file_replacement::file_replacement(std::string path) : path_(std::move(path))
{
    std::string reason;
    file_ = create_file_beside(path_, temp_path_, reason);
    if (!file_)
        error_ = "cannot write " + path_ + ": " + reason;
}

file_replacement::~file_replacement() { discard(); }

void file_replacement::discard()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_path_.empty()) {
        remove_file(temp_path_);
        temp_path_.clear();
    }
}

bool file_replacement::commit()
{
    if (!file_) {
        if (error_.empty())
            error_ = "cannot write " + path_;
        return false;
    }
    // A write error anywhere earlier sticks to the stream; the flush to the
    // disk catches what the buffers and the file system still held back.
    std::string reason;
    bool written = !std::ferror(file_) && flush_to_disk(file_, reason);
    // A failed earlier write left its reason in errno.
    int saved = errno;
    bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (written && !closed)
        saved = errno;
    if ((!written && reason.empty()) || (written && !closed))
        reason = saved ? std::strerror(saved) : "write error";
    if (!written || !closed) {
        error_ = "cannot write " + path_ + ": " + reason;
        discard();
        return false;
    }
    if (!move_into_place(temp_path_, path_, reason)) {
        error_ = "cannot replace " + path_ + ": " + reason;
        discard();
        return false;
    }
    temp_path_.clear();
    return true;
}

} // namespace cli
