#pragma once
// The headless platform frame: draws into an in-memory ARGB image of the
// surface's size; tests and tools read the image back and inject events.
#include "platform/vstgui/offscreen/scripted_user.h"
#include "platform/vstgui/platform/iplatformframe.h"
#include "platform/vstgui/platform/pending_draw_area.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace VSTGUI {

class OffscreenPlatformFrame : public IPlatformFrame {
public:
    // surface: what the frame was opened on, when it was a window's; such a
    // frame plays the scripted user named by the environment.
    OffscreenPlatformFrame(IPlatformFrameCallback* callback, int width, int height,
                           LinuxNativeSurface* surface = nullptr);
    ~OffscreenPlatformFrame() noexcept override;
    // False when the frame's image could not be made (out of memory).
    bool usable() const;

    bool getSize(CRect& size) const override;
    bool setSize(const CRect& size) override;
    bool getCurrentMousePosition(CPoint& mousePosition) const override;
    bool getCurrentMouseButtons(CButtonState& buttons) const override;
    bool setMouseCursor(CCursorType type) override;
    bool invalidRect(const CRect& rect) override;
    void doPendingDraws() override;
    // One step of the scripted user, when there is one.
    void processEvents() override;
    PlatformType getPlatformType() const override { return PlatformType::kDefaultNative; }
    void* getPlatformRepresentation() const override { return nullptr; }

    // The image after every pending draw: premultiplied ARGB words, row after row.
    const std::uint32_t* pixels();
    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const; // bytes per row
    CCursorType cursor() const { return cursor_; }
    const CRect& pendingRect() const { return pending_.rect(); }
    // Where injected events last put the mouse (platform pixels), for the frame's queries.
    void setMouseState(const CPoint& where, const CButtonState& buttons);

private:
    IPlatformFrameCallback* callback_;
    int width_;
    int height_;
    void* surface_ = nullptr; // cairo_surface_t
    PendingDrawArea pending_;
    CPoint mouse_;
    CButtonState buttons_;
    CCursorType cursor_ = kCursorDefault;
    LinuxNativeSurface* surface_record_ = nullptr;
    std::optional<ScriptedUser> user_;
};

} // namespace VSTGUI
