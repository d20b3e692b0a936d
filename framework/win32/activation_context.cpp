#include "framework/win32/activation_context.h"

#include "framework/win32/module_win32.h"

#include <atomic>
#include <vector>

namespace vx1::win32 {

namespace {

constexpr WORD isolation_aware_manifest_id = 2;
constinit std::atomic<bool> context_in_use{false};

// Made on first use, kept for the life of the module; null when the module
// carries no manifest.
HANDLE module_context()
{
    static const HANDLE context = [] {
        const HMODULE module = plugin_module();
        std::vector<wchar_t> file(MAX_PATH + 1, L'\0');
        const DWORD length = ::GetModuleFileNameW(module, file.data(), MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return HANDLE(nullptr);
        ACTCTXW request{};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
        request.lpSource = file.data();
        request.lpResourceName = MAKEINTRESOURCEW(isolation_aware_manifest_id);
        request.hModule = module;
        const HANDLE made = ::CreateActCtxW(&request);
        return made == INVALID_HANDLE_VALUE ? HANDLE(nullptr) : made;
    }();
    return context;
}

} // namespace

void use_module_activation_context(bool use) noexcept
{
    context_in_use.store(use);
}

module_activation_scope::module_activation_scope() noexcept
{
    if (!context_in_use.load())
        return;
    if (const HANDLE context = module_context())
        if (!::ActivateActCtx(context, &cookie_))
            cookie_ = 0;
}

module_activation_scope::~module_activation_scope()
{
    if (cookie_)
        ::DeactivateActCtx(0, cookie_);
}

} // namespace vx1::win32
