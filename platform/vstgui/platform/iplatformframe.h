#pragma once
// The platform-frame seam. A CFrame owns one platform frame: the window it
// draws into (or an in-memory image), where its events come from. The
// platform frame calls the frame back through IPlatformFrameCallback.
//
// Coordinates on both sides of this seam are platform pixels of the frame's
// client area; the frame applies its zoom.
#include "platform/vstgui/cbuttonstate.h"
#include "platform/vstgui/crect.h"
#include "platform/vstgui/vstkeycode.h"

#include <memory>

namespace VSTGUI {

class CDrawContext;
struct GenericOptionMenuTheme;

enum class PlatformType : std::int32_t {
    kHWND,
    kWindowRef,
    kNSView,
    kUIView,
    kHWNDTopLevel,
    kX11EmbedWindowID,
    kDefaultNative,
};

// What the frame offers its platform frame.
class IPlatformFrameCallback {
public:
    virtual ~IPlatformFrameCallback() noexcept = default;
    // Draws the frame's content for rect (platform pixels) into context. The
    // context's transform maps platform pixels; the callback adds the zoom.
    virtual void platformDrawRect(CDrawContext* context, const CRect& rect) = 0;
    virtual CMouseEventResult platformOnMouseDown(CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseMoved(CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseUp(CPoint& where, const CButtonState& buttons) = 0;
    virtual CMouseEventResult platformOnMouseExited(CPoint& where, const CButtonState& buttons) = 0;
    // distance: wheel steps, positive up (Y) or right (X).
    virtual bool platformOnMouseWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                                      const CButtonState& buttons) = 0;
    virtual bool platformOnKeyDown(VstKeyCode& keyCode) = 0;
    virtual bool platformOnKeyUp(VstKeyCode& keyCode) = 0;
    // The platform window gained (true) or lost (false) the keyboard focus.
    virtual void platformOnActivate(bool state) = 0;
    // The platform window went away by itself (destroyed from outside).
    virtual void platformOnWindowClosed() {}
};

class IPlatformFrame {
public:
    virtual ~IPlatformFrame() noexcept = default;

    virtual bool getSize(CRect& size) const = 0;
    // The client area changes to size (platform pixels; the origin is kept).
    virtual bool setSize(const CRect& size) = 0;
    virtual bool getCurrentMousePosition(CPoint& mousePosition) const = 0;
    virtual bool getCurrentMouseButtons(CButtonState& buttons) const = 0;
    virtual bool setMouseCursor(CCursorType type) = 0;
    // Marks rect (platform pixels) for redrawing; the drawing happens in
    // doPendingDraws() or when the platform asks (expose).
    virtual bool invalidRect(const CRect& rect) = 0;
    // Draws whatever has been invalidated, through platformDrawRect; called
    // at the end of every CFrame::idle.
    virtual void doPendingDraws() = 0;
    // Delivers waiting platform events to the callback (X11: the event queue);
    // called at the start of every CFrame::idle. Offscreen: nothing to do.
    virtual void processEvents() {}
    virtual PlatformType getPlatformType() const = 0;
    virtual void* getPlatformRepresentation() const = 0;
    // Option menus are always the toolkit's drawn menus here; the theme is kept
    // for them (null: the default theme).
    virtual void setupGenericOptionMenu(bool use, GenericOptionMenuTheme* theme = nullptr);
    const GenericOptionMenuTheme* getGenericOptionMenuTheme() const { return menu_theme_.get(); }

protected:
    std::shared_ptr<GenericOptionMenuTheme> menu_theme_;
};

// Picks the platform frame for a native handle: under Linux with the default
// type, handle is a LinuxNativeSurface*; a null x11_display gives the
// offscreen frame, anything else the X11 frame. Null when none can be made.
std::unique_ptr<IPlatformFrame> createPlatformFrame(IPlatformFrameCallback* callback, const CRect& size,
                                                    void* parent, PlatformType parentType);

// The X11 platform frame (platform/vstgui/x11/, or a stand-in that makes
// nothing when the X11 backend is not built in).
std::unique_ptr<IPlatformFrame> createX11PlatformFrame(IPlatformFrameCallback* callback, const CRect& size,
                                                       void* x11Display, unsigned long x11Window);

} // namespace VSTGUI
