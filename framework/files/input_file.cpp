/*
 * Reads regular files through the stream that files::open_regular_for_reading opens, and keeps a
 * failure as a file_problem with its words. read_whole_file refuses a file over the caller's limit
 * before reading, then reads up to the size seen at open. input_file_stream refills a 64 KiB
 * buffer from an input_file, so std::istream parsers read through it.
 */
#include "framework/files/input_file.h"

#include <utility>

#include "framework/files/file_system.h"

namespace vx1 {

// The other object keeps a null file, so its destructor closes nothing this one now owns.
input_file::input_file(input_file&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), size_(other.size_), problem_(other.problem_),
      reason_(std::move(other.reason_))
{
}

input_file& input_file::operator=(input_file&& other) noexcept
{
    if (this != &other) {
        // The file held so far is closed first, or it would be lost when overwritten.
        close();
        file_ = std::exchange(other.file_, nullptr);
        size_ = other.size_;
        problem_ = other.problem_;
        reason_ = std::move(other.reason_);
    }
    return *this;
}

bool input_file::open(const std::filesystem::path& path)
{
    // Resets, so a failed open reports its own problem and not one left from the previous file.
    close();
    problem_ = file_problem::none;
    reason_.clear();
    file_ = files::open_regular_for_reading(path, size_, problem_, reason_);
    return file_ != nullptr;
}

void input_file::close()
{
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    size_ = 0;
}

std::size_t input_file::read(void* buffer, std::size_t count)
{
    if (!file_ || count == 0)
        return 0;
    const std::size_t got = std::fread(buffer, 1, count, file_);
    // A short read without a stream error is the end of the file, not a problem.
    if (got < count && std::ferror(file_)) {
        problem_ = file_problem::read_failed;
        reason_ = files::last_system_reason();
    }
    return got;
}

namespace {

template <typename Bytes>
file_problem read_whole(const std::filesystem::path& path, Bytes& bytes, std::uint64_t limit, std::string* reason)
{
    bytes.clear();
    input_file file(path);
    auto refuse = [&](file_problem problem, const std::string& words) {
        // Cleared again, so a caller never gets part of a file along with a problem.
        bytes.clear();
        if (reason)
            *reason = words;
        return problem;
    };
    if (!file.is_open())
        return refuse(file.problem(), file.reason());
    if (file.size() > limit)
        return refuse(file_problem::too_large, "is larger than " + std::to_string(limit) + " bytes");
    // The size at open is a limit, not a promise: a file that shrinks
    // meanwhile gives what it has, one that grows is cut at that size.
    bytes.resize(static_cast<std::size_t>(file.size()));
    // Trimmed to what arrived: 100 bytes at open and 60 left when read gives 60 bytes.
    bytes.resize(file.read(bytes.data(), bytes.size()));
    if (file.problem() != file_problem::none)
        return refuse(file.problem(), file.reason());
    return file_problem::none;
}

} // namespace

file_problem read_whole_file(const std::filesystem::path& path, std::vector<char>& bytes, std::uint64_t limit,
                             std::string* reason)
{
    return read_whole(path, bytes, limit, reason);
}

file_problem read_whole_file(const std::filesystem::path& path, std::string& text, std::uint64_t limit,
                             std::string* reason)
{
    return read_whole(path, text, limit, reason);
}

input_file_stream::input_file_stream() : std::istream(&buffer_) {}

input_file_stream::input_file_stream(const std::filesystem::path& path) : input_file_stream() { open(path); }

bool input_file_stream::open(const std::filesystem::path& path)
{
    clear();
    // Empties the get area, so bytes buffered from the previous file are not read as this one's.
    buffer_.reset();
    if (!buffer_.file.open(path)) {
        setstate(std::ios_base::failbit);
        return false;
    }
    return true;
}

input_file_stream::buffer::int_type input_file_stream::buffer::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    const std::size_t got = file.read(data, sizeof data);
    // Zero also means end of stream after a read error; file().problem() tells the two apart.
    if (got == 0)
        return traits_type::eof();
    setg(data, data, data + got);
    return traits_type::to_int_type(*gptr());
}

} // namespace vx1
