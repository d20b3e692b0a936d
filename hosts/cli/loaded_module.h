// A plug-in module loaded by a simulated host: dlopen on Linux, LoadLibraryW
// on Windows, the path given as UTF-8.
#pragma once

#include <string>

namespace cli {

class loaded_module {
public:
    explicit loaded_module(const std::string& path);
    ~loaded_module() { unload(); }
    loaded_module(const loaded_module&) = delete;
    loaded_module& operator=(const loaded_module&) = delete;

    // The system's handle of the module, null when it did not load.
    void* handle() const { return handle_; }
    // The exported function, null when the module has none of that name.
    void* symbol(const char* name) const;
    // Why the module did not load, in the system's words, with its path.
    const std::string& error() const { return error_; }
    // Unloads now, for hosts that must let the module go at a set point.
    void unload();

private:
    void* handle_ = nullptr;
    std::string error_;
};

} // namespace cli
