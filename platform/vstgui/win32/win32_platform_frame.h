#pragma once
// The platform frame on Windows: a child window of its own class inside the
// window it is opened on (the editor's popup). Views draw into a
// premultiplied 32-bit back buffer of the child's size, and the changed part
// is copied onto the window, so a partial redraw never shows half-drawn
// views and nothing is erased first. The child's messages become the
// toolkit's events as they are dispatched by the owner's message pump;
// timers fire from the frame's idle, as under Linux.
#include "platform/vstgui/platform/iplatformframe.h"
#include "platform/vstgui/platform/pending_draw_area.h"
#include "platform/vstgui/win32/back_buffer_paint.h"
#include "platform/vstgui/win32/win32_input.h"

#include <windows.h>

#include <memory>

namespace VSTGUI {

class Win32PlatformFrame : public IPlatformFrame {
public:
    // Null when the parent is no window or the child cannot be made.
    static std::unique_ptr<Win32PlatformFrame> make(IPlatformFrameCallback* callback, const CRect& size,
                                                    HWND parent);
    ~Win32PlatformFrame() noexcept override;

    bool getSize(CRect& size) const override;
    bool setSize(const CRect& size) override;
    bool getCurrentMousePosition(CPoint& mousePosition) const override;
    bool getCurrentMouseButtons(CButtonState& buttons) const override;
    bool setMouseCursor(CCursorType type) override;
    bool invalidRect(const CRect& rect) override;
    void doPendingDraws() override;
    PlatformType getPlatformType() const override { return PlatformType::kHWND; }
    // The child window (an HWND).
    void* getPlatformRepresentation() const override { return window_; }

    // The back buffer's pixels as last drawn: premultiplied BGRA words
    // (0xAARRGGBB), row after row, top row first; null before the first draw.
    const std::uint32_t* backBufferPixels() const { return backDrawn_ ? pixels_ : nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The class name of the child windows: "vx_frame" and the module handle
    // in 16 upper-case hexadecimal digits, one class per loaded module.
    static const char* className();

private:
    Win32PlatformFrame(IPlatformFrameCallback* callback, int width, int height);
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    bool makeBackBuffer();
    void dropBackBuffer();
    // Copies the rect from the back buffer onto dc (the window's when null).
    void present(const CRect& rect, HDC dc = nullptr);
    void onPaint();
    void onButtonDown(std::int32_t button, bool isDouble, WPARAM keyFlags, LPARAM position);
    void onButtonUp(std::int32_t button, WPARAM keyFlags, LPARAM position);
    void onMouseMove(WPARAM keyFlags, LPARAM position);
    void onMouseLeave();
    void onWheel(CMouseWheelAxis axis, WPARAM wParam, LPARAM screenPosition);
    // True when the callback took the key.
    bool onKeyDown(WPARAM virtualKey, LPARAM flags);
    bool onKeyUp(WPARAM virtualKey, LPARAM flags);
    bool onCharacter(WPARAM unit);
    bool cursorOverWindow() const;

    IPlatformFrameCallback* callback_;
    HWND window_ = nullptr;
    // The window the frame lives in, while its focus is passed on to the frame.
    HWND parent_ = nullptr;
    int width_;
    int height_;
    // Before the buffer it draws on, so it goes after it.
    BackBufferCanvas canvas_;
    HDC backDC_ = nullptr;
    HBITMAP backBitmap_ = nullptr;
    HGDIOBJ previousBitmap_ = nullptr;
    std::uint32_t* pixels_ = nullptr;
    // Whether the back buffer holds the whole frame as last drawn (outside
    // the pending rect), so WM_PAINT is answered by copying.
    bool backDrawn_ = false;
    PendingDrawArea pending_;
    CCursorType cursor_ = kCursorDefault;
    bool trackingLeave_ = false;
    Win32::KeyTranslator keys_;

    // Shared with message handlers running when the frame might go away
    // inside a callback (a view that closes the frame).
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace VSTGUI
