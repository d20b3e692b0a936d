#pragma once
// The module whose resources the utilities read and under which the editor's
// window class is registered.
#include <windows.h>

namespace vx1::win32 {

// The module handle the host adapter recorded; until it has done so, the
// module (DLL or program) that holds this code, so resources and the window
// class are never looked for in the host's executable by mistake.
HMODULE plugin_module() noexcept;

// The module that holds this code.
HMODULE module_of_this_code() noexcept;

} // namespace vx1::win32
