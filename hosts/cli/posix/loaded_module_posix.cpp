#include "hosts/cli/loaded_module.h"

#include "hosts/module_unload.h"

#include <dlfcn.h>

namespace cli {

loaded_module::loaded_module(const std::string& path)
{
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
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
