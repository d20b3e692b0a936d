#pragma once
// The editor's preview: its own copy of the latest rendered image, turned
// into an on-screen bitmap in the editor's idle time (with the host's colour
// conversion when the host has one) and drawn fitted into the view. The copy
// and the conversion run in bands of rows on threads of the preview's own. It lives
// in a CVXScrollView, which zooms and pans it.
#include <memory>

#include "editor/preview_image.h"
#include "editor/vx_scroll_view.h"
#include "framework/component.h"
#include "framework/host.h"
#include "framework/image.h"
#include "vstgui/vstgui.h"

namespace vx1 {

template <class editor_view>
class CVXImagePreview : public VSTGUI::CView, public CVXScrollViewContentView {
public:
    CVXImagePreview(const VSTGUI::CRect& size, std::weak_ptr<icomponent_v1> component)
        : CView(size), component_(std::move(component))
    {
    }
    // The copy gets its own image buffer.
    CVXImagePreview(const CVXImagePreview& other)
        : CView(other), colour_conversion_(other.colour_conversion_), new_image_(other.new_image_),
          component_(other.component_)
    {
        if (other.image_.format != image_format::none)
            copy_preview_image(image_, other.image_);
    }

    VSTGUI::CBaseObject* newCopy() const override { return new CVXImagePreview(*this); }

    void draw(VSTGUI::CDrawContext* context) override
    {
        setDirty(false);
        VSTGUI::CBitmap* bitmap = getBackground();
        if (!bitmap)
            return;
        const VSTGUI::CRect& size = getViewSize();
        VSTGUI::CRect placed(0, 0, bitmap->getWidth(), bitmap->getHeight());
        placed.offset(size.left + (size.getWidth() - placed.getWidth()) / 2,
                      size.top + (size.getHeight() - placed.getHeight()) / 2);
        bitmap->draw(context, placed, VSTGUI::CPoint(0, 0), 1.f);
    }

    // Keeps the bitmap filling the view at every zoom: only its scale changes.
    void setViewSize(const VSTGUI::CRect& rect, bool invalid = true) override
    {
        if (VSTGUI::CBitmap* bitmap = getBackground())
            if (VSTGUI::IPlatformBitmap* platform = bitmap->getPlatformBitmap()) {
                const VSTGUI::CPoint pixels = platform->getSize();
                platform->setScaleFactor(1 / fit_scale(pixels.x, pixels.y, rect.getWidth(), rect.getHeight()));
            }
        CView::setViewSize(rect, invalid);
    }

    VSTGUI::CRect get_content_size() override
    {
        return VSTGUI::CRect(0, 0, static_cast<VSTGUI::CCoord>(image_.width),
                             static_cast<VSTGUI::CCoord>(image_.height));
    }

    void set_content_dirty(bool dirty) override
    {
        if (dirty == colour_conversion_)
            return;
        colour_conversion_ = dirty;
        invalid();
    }

    void set_image(const std::shared_ptr<image>& source)
    {
        if (!source || !copy_preview_image(image_, *source, &workers()))
            return;
        if (VSTGUI::CView* parent = getParentView())
            if (auto* scroller = dynamic_cast<CVXScrollView*>(parent->getParentView()); scroller && scroller->zoom <= 0) {
                scroller->zoom = fit_scale(static_cast<double>(image_.width), static_cast<double>(image_.height),
                                           getWidth(), getHeight()) *
                                 CVXScrollView::fit_margin;
                scroller->layout_contents();
            }
        new_image_ = true;
    }

    void render_preview_bitmap()
    {
        if (!new_image_)
            return;
        new_image_ = false;
        const std::shared_ptr<icomponent_v1> component = component_.lock();
        if (!component || image_.format == image_format::none || !isAttached() || !isVisible())
            return;
        const std::shared_ptr<ihost_v1> host = component->get_host();
        if (colour_conversion_ && host && host->has_color_management())
            host->convert_image(image_);
        // The bitmap shown is written again when only this view holds it.
        VSTGUI::CBitmap* shown = getBackground();
        const VSTGUI::SharedPointer<VSTGUI::CBitmap> bitmap =
            make_preview_bitmap(image_, &workers(), shown && shown->getNbReference() == 1 ? shown : nullptr);
        if (!bitmap)
            return;
        bitmap->getPlatformBitmap()->setScaleFactor(
            1 / fit_scale(static_cast<double>(image_.width), static_cast<double>(image_.height), getWidth(),
                          getHeight()));
        setBackground(bitmap);
        invalid();
    }

    bool colour_conversion() const { return colour_conversion_; }
    bool has_new_image() const { return new_image_; }
    const image& preview_image() const { return image_; }

private:
    // Made on the first image; every copy of the view has its own.
    row_workers& workers()
    {
        if (!workers_)
            workers_ = std::make_unique<row_workers>();
        return *workers_;
    }

    bool colour_conversion_ = true;
    bool new_image_ = false;
    image image_;
    std::weak_ptr<icomponent_v1> component_;
    // The copy and the conversion of large previews run in bands on these.
    std::unique_ptr<row_workers> workers_;
};

} // namespace vx1
