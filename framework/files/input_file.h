#pragma once
// Reading files that come from outside. Opening never waits: a FIFO without a
// writer, a device or a folder is refused at once instead of blocking the
// caller or being read as something it is not. Only regular files are read.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <istream>
#include <streambuf>
#include <string>
#include <vector>

namespace vx1 {

enum class file_problem {
    none,
    missing,      // nothing at the path (or a folder on the way is missing)
    not_regular,  // a folder, FIFO, socket or device
    unreadable,   // there, but it cannot be opened (permissions, sharing)
    too_large,    // larger than the caller's limit
    read_failed,  // opened, but reading it failed
};

class input_file {
public:
    input_file() = default;
    explicit input_file(const std::filesystem::path& path) { open(path); }
    ~input_file() { close(); }
    input_file(input_file&& other) noexcept;
    input_file& operator=(input_file&& other) noexcept;
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;

    // False, with problem() and reason() set, when the path does not name a
    // regular file that can be read.
    bool open(const std::filesystem::path& path);
    void close();
    bool is_open() const { return file_ != nullptr; }

    // The size the file had when it was opened.
    std::uint64_t size() const { return size_; }
    // Up to count bytes; fewer at the end of the file or on a read error
    // (then problem() is read_failed).
    std::size_t read(void* buffer, std::size_t count);
    // The open file as a stdio stream, for readers that take one; it stays
    // owned by this object.
    std::FILE* stdio() const { return file_; }

    file_problem problem() const { return problem_; }
    // What went wrong, in words ("No such file or directory", "is a folder").
    const std::string& reason() const { return reason_; }

private:
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    file_problem problem_ = file_problem::none;
    std::string reason_;
};

// The whole of a regular file, when it holds at most limit bytes; a larger
// file is refused before anything is read. reason (optional) gets the words.
file_problem read_whole_file(const std::filesystem::path& path, std::vector<char>& bytes, std::uint64_t limit,
                             std::string* reason = nullptr);
file_problem read_whole_file(const std::filesystem::path& path, std::string& text, std::uint64_t limit,
                             std::string* reason = nullptr);

// A stream over an input_file, for the readers that parse from std::istream.
class input_file_stream : public std::istream {
public:
    input_file_stream();
    explicit input_file_stream(const std::filesystem::path& path);
    bool open(const std::filesystem::path& path);
    input_file& file() { return buffer_.file; }

private:
    struct buffer : std::streambuf {
        input_file file;
        char data[64 * 1024];
        void reset() { setg(nullptr, nullptr, nullptr); }
        int_type underflow() override;
    };
    buffer buffer_;
};

} // namespace vx1
