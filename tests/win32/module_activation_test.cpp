// The real modules' editor windows, watched as they are made: the filter
// registers and makes them in the activation context of its own manifest
// (the SDK's isolation-aware way), the effect module in whatever context the
// host has active (none here).
#include "hosts/pshost/ps_host.h"
#include "hosts/render/render_job.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

namespace {

// One editor window caught as it was created: its window class name and the manifest of the
// context then active.
struct created_window {
    std::wstring class_name;
    // The root manifest of the activation context active while it was
    // made; empty when none was.
    std::wstring manifest;
};

// QueryActCtxW is called twice, first without a buffer to learn the size in needed, then into a
// buffer of that size. A zero size or a failed second call gives "(no details)", and a context
// without a root manifest gives "(no path)", so an active context never yields the empty string
// that means none was active.
std::wstring root_manifest_of(HANDLE context)
{
    SIZE_T needed = 0;
    ::QueryActCtxW(0, context, nullptr, ActivationContextDetailedInformation, nullptr, 0, &needed);
    if (needed == 0)
        return L"(no details)";
    std::vector<unsigned char> buffer(needed);
    if (!::QueryActCtxW(0, context, nullptr, ActivationContextDetailedInformation, buffer.data(), buffer.size(),
                        &needed))
        return L"(no details)";
    // The path is copied into the returned string before the buffer it lives in goes out of scope.
    const auto* details = reinterpret_cast<const ACTIVATION_CONTEXT_DETAILED_INFORMATION*>(buffer.data());
    return details->lpRootManifestPath ? details->lpRootManifestPath : L"(no path)";
}

// Records every editor window (the popup and the frame in it) made on this
// thread while it lives, and closes the popup as soon as it is there.
class editor_window_watch {
public:
    // The hook is local to this thread, and the static current pointer lets the static hook
    // procedure reach this object; only one watch may live at a time, since a second would replace
    // current and its destructor would clear it.
    editor_window_watch()
    {
        current = this;
        hook_ = ::SetWindowsHookExW(WH_CBT, on_cbt, nullptr, ::GetCurrentThreadId());
    }
    ~editor_window_watch()
    {
        if (hook_)
            ::UnhookWindowsHookEx(hook_);
        current = nullptr;
    }
    editor_window_watch(const editor_window_watch&) = delete;
    editor_window_watch& operator=(const editor_window_watch&) = delete;

    bool installed() const { return hook_ != nullptr; }
    const std::vector<created_window>& windows() const { return windows_; }

private:
    // HCBT_CREATEWND arrives while the window is being created, with its handle in w; every code
    // is passed on through CallNextHookEx whatever it is.
    static LRESULT CALLBACK on_cbt(int code, WPARAM w, LPARAM l)
    {
        if (code == HCBT_CREATEWND && current)
            current->record(reinterpret_cast<HWND>(w));
        return ::CallNextHookEx(nullptr, code, w, l);
    }

    // Only class names beginning with vx_window (the popup) or vx_frame are kept; for example
    // "vx_frame_2" passes and "Button" returns early. The 64-character buffer keeps at most 63
    // characters of the name.
    void record(HWND window)
    {
        wchar_t class_name[64] = {};
        ::GetClassNameW(window, class_name, 64);
        const std::wstring name = class_name;
        const bool popup = name.rfind(L"vx_window", 0) == 0;
        if (!popup && name.rfind(L"vx_frame", 0) != 0)
            return;
        created_window made{name, {}};
        HANDLE context = nullptr;
        // GetCurrentActCtx can succeed with a null handle when no context is active, and the
        // manifest then stays empty, which the effect-module test expects; a handle it does return
        // is released after use.
        if (::GetCurrentActCtx(&context) && context) {
            made.manifest = root_manifest_of(context);
            ::ReleaseActCtx(context);
        }
        windows_.push_back(made);
        // Closing the popup as soon as it is made lets the call that opened the editor return
        // without anyone closing it by hand.
        if (popup)
            ::PostMessageW(window, WM_CLOSE, 0, 0);
    }

    static inline editor_window_watch* current = nullptr;
    HHOOK hook_ = nullptr;
    std::vector<created_window> windows_;
};

// Compares the last file.size() characters of path with file, both lowered with towlower, so a
// path ending in "HUEDIAL.8BF" matches L"Huedial.8bf"; a path shorter than file, the empty one
// included, gives false.
bool ends_with_file(const std::wstring& path, const std::wstring& file)
{
    if (path.size() < file.size())
        return false;
    std::wstring tail = path.substr(path.size() - file.size());
    std::transform(tail.begin(), tail.end(), tail.begin(), [](wchar_t c) { return std::towlower(c); });
    std::wstring wanted = file;
    std::transform(wanted.begin(), wanted.end(), wanted.begin(), [](wchar_t c) { return std::towlower(c); });
    return tail == wanted;
}

TEST(ModuleActivationContext, TheFilterMakesItsEditorWindowsInTheContextOfItsManifest)
{
    pshost::ps_document document(16, 16, 8);
    pshost::ps_host host(WIN32_8BF_MODULE);
    ASSERT_TRUE(host.loaded()) << host.load_error();
    host.set_document(&document);
    std::vector<created_window> windows;
    {
        editor_window_watch watch;
        ASSERT_TRUE(watch.installed());
        // The watch must be alive while the editor is made, and its records are copied out before
        // its destructor unhooks it at the end of the block.
        EXPECT_EQ(host.run_from_menu(), noErr);
        windows = watch.windows();
    }
    ASSERT_EQ(windows.size(), 2u) << "the popup and the frame in it";
    for (const created_window& w : windows) {
        SCOPED_TRACE(std::string(w.class_name.begin(), w.class_name.end()));
        EXPECT_TRUE(ends_with_file(w.manifest, L"Huedial.8bf"))
            << "active context: " << std::string(w.manifest.begin(), w.manifest.end());
    }
}

TEST(ModuleActivationContext, TheEffectModuleMakesItsEditorWindowsInTheHostsContext)
{
    aehost::render_settings settings;
    settings.module_path = WIN32_AEX_MODULE;
    settings.gui = true;
    aehost::rgba_image picture;
    picture.width = picture.height = 8;
    // 8 by 8 pixels with 4 bytes each gives 256 bytes, all set to 128.
    picture.rgba8.assign(8 * 8 * 4, 128);
    aehost::rgba_image graded;
    std::string error;
    std::vector<created_window> windows;
    {
        editor_window_watch watch;
        ASSERT_TRUE(watch.installed());
        ASSERT_TRUE(aehost::render_image(settings, picture, graded, error)) << error;
        windows = watch.windows();
    }
    ASSERT_EQ(windows.size(), 2u) << "the popup and the frame in it";
    // An empty manifest means no activation context was active when the window was made.
    for (const created_window& w : windows)
        EXPECT_TRUE(w.manifest.empty()) << std::string(w.manifest.begin(), w.manifest.end());
}

} // namespace
