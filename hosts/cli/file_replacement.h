// Writing a file whole or not at all: the bytes go to a temporary file in the
// target's folder, which is renamed over the target only once everything has
// been written and flushed. A failed or abandoned write leaves the target as
// it was and removes the temporary file.
#pragma once

#include <cstdio>
#include <string>

namespace cli {

class file_replacement {
public:
    explicit file_replacement(std::string path);
    ~file_replacement();
    file_replacement(const file_replacement&) = delete;
    file_replacement& operator=(const file_replacement&) = delete;

    // Null when the temporary file could not be made; error() says why.
    std::FILE* file() const { return file_; }
    // Flushes, closes and renames into place; false (and the target
    // untouched) when any write so far or any of these steps failed.
    bool commit();
    const std::string& error() const { return error_; }

private:
    void discard();

    std::string path_;
    std::string temp_path_;
    std::FILE* file_ = nullptr;
    std::string error_;
};

} // namespace cli
