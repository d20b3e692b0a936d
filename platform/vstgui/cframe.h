#pragma once
// The root of a view tree, opened on a native window handle (or, under Linux,
// an offscreen surface). It owns the platform frame, applies the zoom, routes
// events (keyboard hooks, modal view, focus, mouse enter/exit, tooltips) and
// redraws dirty views in idle().
#include "platform/vstgui/cviewcontainer.h"
#include "platform/vstgui/ikeyboardhook.h"
#include "platform/vstgui/platform/iplatformframe.h"

#include <memory>
#include <string>
#include <vector>

namespace VSTGUI {

class CVSTGUITimer;

// The editor behind a frame; the toolkit asks nothing of it here.
class VSTGUIEditorInterface {
public:
    virtual ~VSTGUIEditorInterface() noexcept = default;
    virtual CFrame* getFrame() const { return nullptr; }
};

struct IPlatformFrameConfig {
    virtual ~IPlatformFrameConfig() noexcept = default;
};

class CFrame : public CViewContainer, public IPlatformFrameCallback {
public:
    CFrame(const CRect& size, VSTGUIEditorInterface* pEditor);

    // Makes the platform frame on the native handle; false when it cannot.
    bool open(void* pSystemWindow, PlatformType systemWindowType = PlatformType::kDefaultNative,
              IPlatformFrameConfig* config = nullptr);
    // Removes every view, drops the platform frame and forgets the frame's
    // own reference (the one its creator got from new).
    void close();
    bool isOpen() const { return platform_frame_ != nullptr; }

    // Delivers platform events, fires due timers, shows a due tooltip and
    // redraws what is dirty.
    void idle();

    // Platform pixels per logical unit; the frame's own size follows.
    bool setZoom(double zoomFactor);
    double getZoom() const { return zoom_; }
    bool setSize(CCoord width, CCoord height);

    void enableTooltips(bool state, std::uint32_t delayTimeInMs = 1000);
    bool tooltipsEnabled() const { return tooltips_enabled_; }
    // The tooltip on show now (empty when none).
    const std::string& getShownTooltip() const { return tooltip_text_; }

    void registerKeyboardHook(IKeyboardHook* hook);
    void unregisterKeyboardHook(IKeyboardHook* hook);

    void setCursor(CCursorType type);
    CCursorType getCursor() const { return cursor_; }

    void setFocusView(CView* pView);
    CView* getFocusView() const { return focus_view_; }
    // A view above all others that takes every event (the drawn option menus).
    bool setModalView(CView* pView);
    CView* getModalView() const { return modal_view_; }

    bool getCurrentMouseLocation(CPoint& where) const; // logical units
    bool getCurrentMouseButtons(CButtonState& buttons) const;

    IPlatformFrame* getPlatformFrame() const { return platform_frame_.get(); }
    VSTGUIEditorInterface* getEditor() const { return editor_; }
    // Logical size: the view size divided by the zoom.
    CRect getLogicalSize() const;

    // Events as the platform delivers them (logical units), with the frame's routing.
    std::int32_t onKeyDown(VstKeyCode& keyCode) override;
    std::int32_t onKeyUp(VstKeyCode& keyCode) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;

    void draw(CDrawContext* context) override;
    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void invalidRect(const CRect& rect) override;
    void invalid() override { invalidRect(getLogicalSize()); }
    void setViewSize(const CRect& rect, bool invalid = true) override;
    CPoint& frameToLocal(CPoint& point) const override { return point; }
    CPoint& localToFrame(CPoint& point) const override { return point; }
    bool removeView(CView* pView, bool withForget = true) override;
    bool removeAll(bool withForget = true) override;

    // Called by views leaving the tree so the frame drops its pointers to them.
    void onViewRemoved(CView* pView);

    // IPlatformFrameCallback
    void platformDrawRect(CDrawContext* context, const CRect& rect) override;
    CMouseEventResult platformOnMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseExited(CPoint& where, const CButtonState& buttons) override;
    bool platformOnMouseWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                              const CButtonState& buttons) override;
    bool platformOnKeyDown(VstKeyCode& keyCode) override;
    bool platformOnKeyUp(VstKeyCode& keyCode) override;
    void platformOnActivate(bool state) override;
    void platformOnWindowClosed() override;

private:
    ~CFrame() noexcept override;
    void updateMouseViews(const CPoint& where, const CButtonState& buttons);
    void clearMouseViews(const CPoint& where, const CButtonState& buttons);
    void drawTooltip(CDrawContext* context);
    void hideTooltip();

    VSTGUIEditorInterface* editor_;
    std::unique_ptr<IPlatformFrame> platform_frame_;
    double zoom_ = 1.;
    std::vector<IKeyboardHook*> keyboard_hooks_;
    CView* focus_view_ = nullptr;
    CView* modal_view_ = nullptr;
    std::vector<CView*> mouse_views_; // the views under the mouse, outermost first
    CPoint last_mouse_;
    CCursorType cursor_ = kCursorDefault;
    bool tooltips_enabled_ = false;
    std::uint32_t tooltip_delay_ = 1000;
    std::uint64_t tooltip_due_ = 0;
    CView* tooltip_view_ = nullptr;
    std::string tooltip_text_;
    CRect tooltip_rect_;
    bool window_closed_ = false;
};

} // namespace VSTGUI
