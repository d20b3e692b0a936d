/*
 * Hosts the toolkit's frame as a child window inside a parent HWND. make registers a
 * reference-counted window class for this module, creates the child, builds a DIB back buffer with
 * a canvas on its pixels, stores the frame in GWLP_USERDATA and subclasses the parent so its focus
 * goes to the child. invalidRect collects areas, doPendingDraws paints them through the canvas and
 * blits them to the window, and WM_PAINT is answered by copying from the back buffer. windowProc
 * finds the frame through GWLP_USERDATA and handle turns messages into callback events. Callbacks
 * may end the frame, so the shared alive_ flag is checked after drawing.
 */
#include "platform/vstgui/win32/win32_platform_frame.h"

#include "framework/win32/activation_context.h"
#include "framework/win32/module_win32.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cmath>
#include <cstdio>
#include <cstdint>

namespace VSTGUI {

namespace {

// WS_CLIPSIBLINGS keeps the child from painting over sibling windows of the popup.
constexpr DWORD childStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

// The child class of this module: registered with the first frame, removed
// with the last, so an unloading module leaves no class behind.
std::uint64_t classUsers = 0;
// The module the class was registered with, which UnregisterClassW needs later.
HINSTANCE classModule = nullptr;
// Sized for "vx_frame" (8 characters), 16 hexadecimal digits and the terminator, 25 bytes in all.
// The narrow name is what className returns.
char classNameBuffer[32] = {};
wchar_t wideClassName[32] = {};

// The subclass of the parent that passes its keyboard focus on to the frame.
constexpr UINT_PTR focusForwarding = 0x76786672;

// The subclass reference data carries the child's handle. IsWindow keeps focus from going to a
// child that is already destroyed. The subclass removes itself when the parent is destroyed.
LRESULT CALLBACK forwardFocus(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                              DWORD_PTR child)
{
    if (message == WM_SETFOCUS && ::IsWindow(reinterpret_cast<HWND>(child))) {
        ::SetFocus(reinterpret_cast<HWND>(child));
        return 0;
    }
    if (message == WM_NCDESTROY)
        ::RemoveWindowSubclass(window, forwardFocus, id);
    return ::DefSubclassProc(window, message, wParam, lParam);
}

// The copy cursor, the default and any other type all use the arrow.
LPCSTR systemCursorFor(CCursorType type)
{
    switch (type) {
    case kCursorWait: return IDC_WAIT;
    case kCursorHSize: return IDC_SIZEWE;
    case kCursorVSize: return IDC_SIZENS;
    case kCursorSizeAll: return IDC_SIZEALL;
    case kCursorNESWSize: return IDC_SIZENESW;
    case kCursorNWSESize: return IDC_SIZENWSE;
    case kCursorCopy: return IDC_ARROW;
    case kCursorNotAllowed: return IDC_NO;
    case kCursorHand: return IDC_HAND;
    case kCursorIBeam: return IDC_IBEAM;
    case kCursorDefault: break;
    }
    return IDC_ARROW;
}

// GET_X_LPARAM and GET_Y_LPARAM sign-extend, so during capture a point left of or above the window
// comes out negative.
CPoint pointOf(LPARAM position)
{
    return CPoint(static_cast<CCoord>(GET_X_LPARAM(position)), static_cast<CCoord>(GET_Y_LPARAM(position)));
}

// Only the first user registers the class, and later users just raise the count. When registration
// fails, the count returns to 0, so the next frame tries again.
bool registerClass(HINSTANCE module, WNDPROC procedure)
{
    if (classUsers++ != 0)
        return true;
    // The name comes from the module handle, so each loaded module gets its own class. For
    // example, handle 0x180000000 gives "vx_frame0000000180000000".
    std::snprintf(classNameBuffer, sizeof classNameBuffer, "vx_frame%016llX",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(module)));
    // The name is plain ASCII, so widening byte by byte is enough, and copying all 32 bytes brings
    // the terminator along.
    for (std::size_t i = 0; i < sizeof classNameBuffer; ++i)
        wideClassName[i] = static_cast<wchar_t>(classNameBuffer[i]);
    // A Unicode class: typed characters arrive as UTF-16, not in the ANSI code page.
    WNDCLASSW registration{};
    // Double clicks arrive as messages of their own.
    registration.style = CS_DBLCLKS;
    registration.lpfnWndProc = procedure;
    registration.hInstance = module;
    registration.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    registration.lpszClassName = wideClassName;
    classModule = module;
    // Registration runs inside the module's activation context, as do creation and unregistration.
    const vx1::win32::module_activation_scope context;
    if (::RegisterClassW(&registration) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS)
        return true;
    classUsers = 0;
    return false;
}

void unregisterClass()
{
    // Only the last user unregisters. The zero check keeps an extra call from wrapping the count.
    if (classUsers == 0 || --classUsers != 0)
        return;
    const vx1::win32::module_activation_scope context;
    ::UnregisterClassW(wideClassName, classModule);
}

} // namespace

const char* Win32PlatformFrame::className()
{
    return classNameBuffer;
}

std::unique_ptr<Win32PlatformFrame> Win32PlatformFrame::make(IPlatformFrameCallback* callback, const CRect& size,
                                                             HWND parent)
{
    // A parent that is no longer a window gives null before any class or buffer is made.
    if (!callback || !parent || !::IsWindow(parent))
        return nullptr;
    int width = static_cast<int>(std::lround(size.getWidth()));
    int height = static_cast<int>(std::lround(size.getHeight()));
    // A non-positive size falls back to the parent's client area. For example, a 0×0 size on a
    // popup with a 640×480 client area gives 640×480.
    if (width <= 0 || height <= 0) {
        RECT client{};
        ::GetClientRect(parent, &client);
        width = client.right - client.left;
        height = client.bottom - client.top;
    }
    if (width <= 0 || height <= 0)
        return nullptr;
    const HINSTANCE module = vx1::win32::plugin_module();
    // Any failure after this point returns null through the unique_ptr. The frame's destructor
    // then destroys the window and calls unregisterClass, so the count stays balanced.
    if (!registerClass(module, &Win32PlatformFrame::windowProc))
        return nullptr;
    std::unique_ptr<Win32PlatformFrame> frame(new Win32PlatformFrame(callback, width, height));
    {
        const vx1::win32::module_activation_scope context;
        frame->window_ = ::CreateWindowExW(0, wideClassName, L"", childStyle, 0, 0, width, height, parent,
                                           nullptr, module, nullptr);
    }
    if (!frame->window_ || !frame->makeBackBuffer())
        return nullptr;
    // Messages before this one (creation) take the default handling.
    ::SetWindowLongPtrW(frame->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(frame.get()));
    // The popup takes the focus when it is made and whenever it is
    // activated again; keys and the wheel are for the views.
    if (::SetWindowSubclass(parent, forwardFocus, focusForwarding, reinterpret_cast<DWORD_PTR>(frame->window_)))
        frame->parent_ = parent;
    // If the parent already has the focus, the subclass will see no WM_SETFOCUS, so the focus is
    // moved here instead.
    if (::GetFocus() == parent)
        ::SetFocus(frame->window_);
    return frame;
}

Win32PlatformFrame::Win32PlatformFrame(IPlatformFrameCallback* callback, int width, int height)
    : callback_(callback), width_(width), height_(height)
{
    // The whole frame starts out pending, so the first draw covers every pixel.
    pending_.setWhole(width, height);
}

// The flag goes false first, so any handler still on the stack stops touching the frame.
// GWLP_USERDATA is cleared before DestroyWindow, so WM_DESTROY goes to DefWindowProcW and does not
// call platformOnWindowClosed on a dying frame.
Win32PlatformFrame::~Win32PlatformFrame() noexcept
{
    *alive_ = false;
    if (parent_ && ::IsWindow(parent_))
        ::RemoveWindowSubclass(parent_, forwardFocus, focusForwarding);
    if (window_ && ::IsWindow(window_)) {
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        if (::GetCapture() == window_)
            ::ReleaseCapture();
        const vx1::win32::module_activation_scope context;
        ::DestroyWindow(window_);
    }
    window_ = nullptr;
    dropBackBuffer();
    unregisterClass();
}

// Builds a 32-bit top-down DIB section of the current size and selects it into a memory DC,
// keeping the bitmap it replaces for restoring. The canvas draws straight into the DIB's bits. Any
// failure drops everything made so far and returns false. On success the whole frame is pending
// and nothing counts as drawn.
bool Win32PlatformFrame::makeBackBuffer()
{
    dropBackBuffer();
    if (width_ <= 0 || height_ <= 0)
        return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    // Negative: rows run top to bottom, as the toolkit's images do.
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    backBitmap_ = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!backBitmap_ || !bits) {
        dropBackBuffer();
        return false;
    }
    backDC_ = ::CreateCompatibleDC(nullptr);
    if (!backDC_) {
        dropBackBuffer();
        return false;
    }
    previousBitmap_ = ::SelectObject(backDC_, backBitmap_);
    pixels_ = static_cast<std::uint32_t*>(bits);
    backDrawn_ = false;
    pending_.setWhole(width_, height_);
    if (!canvas_.attach(pixels_, width_, height_)) {
        dropBackBuffer();
        return false;
    }
    return true;
}

void Win32PlatformFrame::dropBackBuffer()
{
    // The canvas points into the bitmap's bits, so it lets go before the bitmap is deleted.
    canvas_.detach();
    if (backDC_) {
        ::SelectObject(backDC_, previousBitmap_);
        ::DeleteDC(backDC_);
    }
    if (backBitmap_)
        ::DeleteObject(backBitmap_);
    backDC_ = nullptr;
    backBitmap_ = nullptr;
    previousBitmap_ = nullptr;
    pixels_ = nullptr;
    backDrawn_ = false;
}

bool Win32PlatformFrame::getSize(CRect& size) const
{
    size = CRect(0, 0, width_, height_);
    return true;
}

// Sizes are rounded, so 99.5 becomes 100. A new size rebuilds the back buffer and loses its
// contents, and then the next draw repaints everything.
bool Win32PlatformFrame::setSize(const CRect& size)
{
    const int width = static_cast<int>(std::lround(size.getWidth()));
    const int height = static_cast<int>(std::lround(size.getHeight()));
    if (!window_ || width <= 0 || height <= 0)
        return false;
    if (width == width_ && height == height_)
        return true;
    width_ = width;
    height_ = height;
    ::SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return makeBackBuffer();
}

bool Win32PlatformFrame::getCurrentMousePosition(CPoint& mousePosition) const
{
    POINT p{};
    // The point is in the child's client coordinates.
    if (!window_ || !::GetCursorPos(&p) || !::ScreenToClient(window_, &p))
        return false;
    mousePosition = CPoint(p.x, p.y);
    return true;
}

bool Win32PlatformFrame::getCurrentMouseButtons(CButtonState& buttons) const
{
    if (!window_)
        return false;
    std::int32_t state = Win32::modifierButtons(Win32::currentModifiers());
    // The buttons as the user sees them: the swapped left and right of a
    // left-handed mouse are already applied by the key state.
    if (::GetKeyState(VK_LBUTTON) & 0x8000)
        state |= kLButton;
    if (::GetKeyState(VK_MBUTTON) & 0x8000)
        state |= kMButton;
    if (::GetKeyState(VK_RBUTTON) & 0x8000)
        state |= kRButton;
    buttons = CButtonState(state);
    return true;
}

bool Win32PlatformFrame::cursorOverWindow() const
{
    POINT p{};
    // WindowFromPoint gives the topmost window under the pointer. A new cursor shows at once only
    // when that window is the child. Otherwise WM_SETCURSOR applies it when the pointer arrives.
    return window_ && ::GetCursorPos(&p) && ::WindowFromPoint(p) == window_;
}

bool Win32PlatformFrame::setMouseCursor(CCursorType type)
{
    if (!window_)
        return false;
    cursor_ = type;
    if (cursorOverWindow())
        ::SetCursor(::LoadCursorA(nullptr, systemCursorFor(type)));
    return true;
}

bool Win32PlatformFrame::invalidRect(const CRect& rect)
{
    // Nothing is drawn here: the area waits for doPendingDraws.
    pending_.add(rect, width_, height_);
    return true;
}

void Win32PlatformFrame::doPendingDraws()
{
    if (!window_ || !pixels_ || pending_.isEmpty())
        return;
    const CRect rect = pending_.take();
    // Painting calls into views that may destroy the frame. The copied pointer keeps the flag
    // readable after that.
    const auto alive = alive_;
    const bool drawn = canvas_.paint(callback_, rect);
    if (!*alive || !drawn)
        return;
    // The buffer counts as drawn only after a paint that completed with the frame still alive.
    backDrawn_ = true;
    present(rect);
}

void Win32PlatformFrame::present(const CRect& rect, HDC dc)
{
    if (!window_ || !backDC_)
        return;
    const int x = static_cast<int>(rect.left);
    const int y = static_cast<int>(rect.top);
    const int w = static_cast<int>(rect.getWidth());
    const int h = static_cast<int>(rect.getHeight());
    if (w <= 0 || h <= 0)
        return;
    // A DC passed in (from painting or printing) is used and left to its owner. Otherwise the
    // window's DC is fetched and released here.
    const HDC target = dc ? dc : ::GetDC(window_);
    if (!target)
        return;
    ::GdiFlush();
    ::BitBlt(target, x, y, w, h, backDC_, x, y, SRCCOPY);
    if (!dc)
        ::ReleaseDC(window_, target);
}

// When the buffer has never been drawn, the asked area is made pending so that it is drawn now.
// EndPaint is skipped if the frame died while drawing. Otherwise the asked rect is copied from the
// buffer.
void Win32PlatformFrame::onPaint()
{
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(window_, &paint);
    if (!dc)
        return;
    const CRect asked(paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right, paint.rcPaint.bottom);
    // What the back buffer holds is current outside the pending rect: copying
    // it answers the paint; anything still pending is drawn first.
    if (!backDrawn_)
        invalidRect(asked);
    const auto alive = alive_;
    doPendingDraws();
    if (!*alive)
        return;
    if (backDrawn_)
        present(asked, dc);
    ::EndPaint(window_, &paint);
}

// Capture keeps moves and the release coming to this window when a drag leaves it.
void Win32PlatformFrame::onButtonDown(std::int32_t button, bool isDouble, WPARAM keyFlags, LPARAM position)
{
    // Keys and the wheel go to the focused window: a click makes it this one.
    if (::GetFocus() != window_)
        ::SetFocus(window_);
    ::SetCapture(window_);
    CPoint where = pointOf(position);
    const std::int32_t modifiers = Win32::modifierButtons(Win32::mouseModifiers(static_cast<unsigned>(keyFlags)));
    callback_->platformOnMouseDown(where, CButtonState(button | modifiers | (isDouble ? kDoubleClick : 0)));
}

// For example, releasing the right button while the left is still down keeps the capture.
void Win32PlatformFrame::onButtonUp(std::int32_t button, WPARAM keyFlags, LPARAM position)
{
    // The flags hold the buttons still down after this one went up.
    if (Win32::buttonsFromKeyFlags(static_cast<unsigned>(keyFlags)) == 0 && ::GetCapture() == window_)
        ::ReleaseCapture();
    CPoint where = pointOf(position);
    const std::int32_t modifiers = Win32::modifierButtons(Win32::mouseModifiers(static_cast<unsigned>(keyFlags)));
    callback_->platformOnMouseUp(where, CButtonState(button | modifiers));
}

void Win32PlatformFrame::onMouseMove(WPARAM keyFlags, LPARAM position)
{
    // TME_LEAVE tracking ends after one leave message, so it is armed again on the first move
    // after each leave.
    if (!trackingLeave_) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = window_;
        trackingLeave_ = ::TrackMouseEvent(&track) != FALSE;
    }
    CPoint where = pointOf(position);
    const auto flags = static_cast<unsigned>(keyFlags);
    callback_->platformOnMouseMoved(where, Win32::heldState(flags, Win32::mouseModifiers(flags)));
}

// A leave message carries no position, so the current cursor and buttons are queried.
void Win32PlatformFrame::onMouseLeave()
{
    trackingLeave_ = false;
    CPoint where;
    getCurrentMousePosition(where);
    CButtonState buttons;
    getCurrentMouseButtons(buttons);
    callback_->platformOnMouseExited(where, buttons);
}

void Win32PlatformFrame::onWheel(CMouseWheelAxis axis, WPARAM wParam, LPARAM screenPosition)
{
    // Wheel messages carry screen coordinates.
    POINT p{GET_X_LPARAM(screenPosition), GET_Y_LPARAM(screenPosition)};
    ::ScreenToClient(window_, &p);
    const float distance = Win32::wheelSteps(GET_WHEEL_DELTA_WPARAM(wParam));
    const auto flags = static_cast<unsigned>(GET_KEYSTATE_WPARAM(wParam));
    const CButtonState buttons(Win32::heldState(flags, Win32::mouseModifiers(flags)));
    callback_->platformOnMouseWheel(CPoint(p.x, p.y), axis, distance, buttons);
}

bool Win32PlatformFrame::onKeyDown(WPARAM virtualKey, LPARAM flags)
{
    // Bit 24 of lParam is the extended-key bit.
    const bool extended = (flags & (1 << 24)) != 0;
    auto key = keys_.keyDown(static_cast<unsigned>(virtualKey), extended, Win32::currentModifiers());
    return key && callback_->platformOnKeyDown(*key);
}

bool Win32PlatformFrame::onKeyUp(WPARAM virtualKey, LPARAM flags)
{
    const bool extended = (flags & (1 << 24)) != 0;
    // The low word holds the character the key types without modifiers.
    const UINT typed = ::MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_CHAR);
    // The top bit marks a dead key, which types nothing by itself.
    const char32_t character = (typed & 0x80000000u) ? 0 : static_cast<char32_t>(typed & 0xFFFF);
    auto key = keys_.keyUp(static_cast<unsigned>(virtualKey), extended, character, Win32::currentModifiers());
    return key && callback_->platformOnKeyUp(*key);
}

bool Win32PlatformFrame::onCharacter(WPARAM unit)
{
    // The flag is read before character() clears it. A swallowed message then counts as handled
    // and never reaches DefWindowProcW.
    const bool swallowed = keys_.swallowingCharacter();
    auto key = keys_.character(static_cast<wchar_t>(unit), Win32::currentModifiers());
    if (key)
        return callback_->platformOnKeyDown(*key);
    return swallowed;
}

LRESULT CALLBACK Win32PlatformFrame::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The pointer is 0 before make stores it and after the destructor or WM_DESTROY clears it.
    // Those messages take the default handling.
    auto* frame = reinterpret_cast<Win32PlatformFrame*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!frame || frame->window_ != window)
        return ::DefWindowProcW(window, message, wParam, lParam);
    return frame->handle(message, wParam, lParam);
}

LRESULT Win32PlatformFrame::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A callback may end this frame (and destroy its window): nothing below
    // touches the frame after one, and the window is only used through the
    // copy of its handle.
    const HWND window = window_;
    switch (message) {
    case WM_ERASEBKGND:
        // The back buffer covers every pixel: erasing first would flicker.
        return 1;
    case WM_PAINT:
        onPaint();
        return 0;
    case WM_PRINTCLIENT:
        // Copies the whole buffer onto the DC given in wParam, but only once a draw has filled it.
        if (backDrawn_)
            present(CRect(0, 0, width_, height_), reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        onButtonDown(kLButton, message == WM_LBUTTONDBLCLK, wParam, lParam);
        return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        onButtonDown(kMButton, message == WM_MBUTTONDBLCLK, wParam, lParam);
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        onButtonDown(kRButton, message == WM_RBUTTONDBLCLK, wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        onButtonUp(kLButton, wParam, lParam);
        return 0;
    case WM_MBUTTONUP:
        onButtonUp(kMButton, wParam, lParam);
        return 0;
    case WM_RBUTTONUP:
        onButtonUp(kRButton, wParam, lParam);
        return 0;
    case WM_MOUSEMOVE:
        onMouseMove(wParam, lParam);
        return 0;
    case WM_MOUSELEAVE:
        onMouseLeave();
        return 0;
    case WM_MOUSEWHEEL:
        onWheel(kMouseWheelAxisY, wParam, lParam);
        return 0;
    case WM_MOUSEHWHEEL:
        onWheel(kMouseWheelAxisX, wParam, lParam);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Keys the views leave alone keep their system meaning (Alt+F4, the
        // window menu).
        if (onKeyDown(wParam, lParam))
            return 0;
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (onKeyUp(wParam, lParam))
            return 0;
        break;
    case WM_CHAR:
    case WM_SYSCHAR:
        if (onCharacter(wParam))
            return 0;
        break;
    case WM_GETDLGCODE:
        // Tab, Return and the arrows are the views' keys, not dialog navigation.
        return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTTAB;
    case WM_SETFOCUS:
        callback_->platformOnActivate(true);
        return 0;
    case WM_KILLFOCUS:
        callback_->platformOnActivate(false);
        return 0;
    case WM_SETCURSOR:
        // Only the child's client area gets the views' cursor. Anything else keeps the default
        // handling.
        if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == window_) {
            ::SetCursor(::LoadCursorA(nullptr, systemCursorFor(cursor_)));
            return TRUE;
        }
        break;
    case WM_DESTROY:
        // Destroyed from outside (the popup closed): the frame learns of it
        // and draws nothing more.
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // With window_ cleared, later draws and presents return early and the destructor does not
        // destroy the window a second time.
        window_ = nullptr;
        callback_->platformOnWindowClosed();
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace VSTGUI
