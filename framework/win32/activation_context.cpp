#include "framework/win32/activation_context.h"

#include "framework/win32/module_win32.h"

#include <atomic>
#include <vector>

namespace vx1::win32 {

namespace {

constexpr WORD isolation_aware_manifest_id = 2;
constinit std::atomic<bool> context_in_use{false};

// The context made from the module's manifest; null when the module
// carries none. Released when the module unloads, as the SDK's cleanup of
// its isolation-aware calls does: only a reference count goes, nothing waits.
class manifest_context {
public:
    manifest_context() noexcept
    {
        const HMODULE module = plugin_module();
        std::vector<wchar_t> file(MAX_PATH + 1, L'\0');
        const DWORD length = ::GetModuleFileNameW(module, file.data(), MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return;
        ACTCTXW request{};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_HMODULE_VALID;
        request.lpSource = file.data();
        request.lpResourceName = MAKEINTRESOURCEW(isolation_aware_manifest_id);
        request.hModule = module;
        const HANDLE made = ::CreateActCtxW(&request);
        if (made != INVALID_HANDLE_VALUE)
            handle_ = made;
    }
    ~manifest_context()
    {
        if (handle_)
            ::ReleaseActCtx(handle_);
    }
    manifest_context(const manifest_context&) = delete;
    manifest_context& operator=(const manifest_context&) = delete;

    HANDLE handle() const noexcept { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

// Made on first use, before the window class that is unregistered inside it
// at unload, so it goes after that class.
HANDLE module_context()
{
    static const manifest_context context;
    return context.handle();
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
