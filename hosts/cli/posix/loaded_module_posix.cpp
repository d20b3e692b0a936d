#include "hosts/cli/loaded_module.h"

#include "hosts/module_unload.h"

#include <dlfcn.h>

namespace cli {

loaded_module::loaded_module(const std::string& path)
{
    // A name without a slash would send dlopen through the library search
    // (LD_LIBRARY_PATH, the system's folders) instead of the current folder.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error_ = why ? why : "unknown error";
    }
}

void* loaded_module::symbol(const char* name) const
{
    return handle_ ? dlsym(handle_, name) : nullptr;
}

void loaded_module::unload()
{
    hosts::unload_module(handle_);
    handle_ = nullptr;
}

} // namespace cli
