/*
 * Builds the demo's whole view tree into a caller's frame, and draws all its artwork in offscreen
 * contexts at run time. buildContent first makes the shared bitmaps (the slider handle and the
 * panel source). It then fills the left side with a scroll view over a photo-like bitmap and a
 * grid of swatches, and the right side with a nine-part panel that holds one of each control.
 * Views are created with new and handed to their container by addView, while bitmaps are held in
 * SharedPointers, made with owned() where a fresh object is adopted. The listener, possibly null,
 * is given to every control that takes one, each with its own tag.
 */
#include "platform/vstgui/tools/demo_content.h"

#include <cstdio>

namespace VSTGUI::Demo {

namespace {

constexpr CColor kPanel{47, 47, 47, 255};
constexpr CColor kText{200, 200, 200, 255};
constexpr CColor kAccent{26, 186, 0, 255};

// The artwork is drawn here, so the demo needs no resources.
SharedPointer<CBitmap> make_handle()
{
    auto ctx = COffscreenContext::create(CPoint(20, 20), 2.);
    ctx->beginDraw();
    ctx->setDrawMode(kAntiAliasing | kNonIntegralMode);
    ctx->setFillColor(CColor(230, 230, 230, 255));
    ctx->setFrameColor(CColor(90, 90, 90, 255));
    ctx->setLineWidth(1.5);
    // The image is 20 x 20 units at scale factor 2, and the ellipse is inset by 1.5 so the
    // 1.5-wide stroke, centred on the edge, stays inside the bitmap.
    ctx->drawEllipse(CRect(1.5, 1.5, 18.5, 18.5), kDrawFilledAndStroked);
    ctx->endDraw();
    return ctx->getBitmap();
}

SharedPointer<CBitmap> make_panel_source()
{
    // With the 3-unit borders given to CNinePartTiledDescription in buildContent, these 9 x 9
    // pixels split into 3 x 3 corners, 3-wide edges and a 3 x 3 centre.
    auto ctx = COffscreenContext::create(CPoint(9, 9), 1.);
    ctx->beginDraw();
    ctx->setFillColor(CColor(60, 60, 60, 255));
    ctx->drawRect(CRect(0, 0, 9, 9), kDrawFilled);
    ctx->setFrameColor(CColor(100, 100, 100, 255));
    ctx->drawRect(CRect(0, 0, 9, 9), kDrawStroked);
    ctx->endDraw();
    return ctx->getBitmap();
}

SharedPointer<CBitmap> make_wheel(CCoord size)
{
    auto ctx = COffscreenContext::create(CPoint(size, size), 2.);
    ctx->beginDraw();
    ctx->setDrawMode(kAntiAliasing | kNonIntegralMode);
    // 36 steps of 10 degrees make a full circle, and each wedge spans 10.5 degrees, so neighbours
    // overlap by half a degree. Colours repeat every six wedges: k = i % 6 gives 0 (230,60,60), 1
    // (230,200,60), 2 (60,200,60), 3 (60,200,220), and both 4 and 5 (60,60,220).
    for (int i = 0; i < 36; ++i) {
        const float a = i * 10.f;
        const int k = i % 6;
        CColor c(k < 2 ? 230 : 60, (k >= 1 && k < 4) ? 200 : 60, k >= 3 ? 220 : 60, 255);
        ctx->setFillColor(c);
        ctx->drawArc(CRect(0, 0, size, size), a, a + 10.5f, kDrawFilled);
    }
    ctx->setFillColor(CColor(255, 255, 255, 90));
    // A translucent white disc covers the middle of the wheel, from 0.3 to 0.7 of size on both
    // axes.
    ctx->drawEllipse(CRect(size * 0.3, size * 0.3, size * 0.7, size * 0.7), kDrawFilled);
    ctx->endDraw();
    return ctx->getBitmap();
}

// Returns a new label whose creator reference passes to the caller, and every caller here adds it
// to a container. The transparent back and frame let the parent's background show through.
CTextLabel* caption(const CRect& r, const char* text)
{
    auto* label = new CTextLabel(r, text);
    label->setBackColor(kTransparentCColor);
    label->setFrameColor(kTransparentCColor);
    label->setFontColor(kText);
    label->setHoriAlign(kLeftText);
    return label;
}

} // namespace

void buildContent(CFrame* frame, IControlListener* listener)
{
    frame->setBackgroundColor(kPanel);
    // Made once, and the same handle bitmap is used by all three sliders below.
    auto handle = make_handle();
    auto panelSource = make_panel_source();

    // Left: a scroll view over a large area of swatches.
    auto* scroll = new CScrollView(CRect(10, 10, 500, 518), CRect(0, 0, 900, 1200),
                                   CScrollView::kHorizontalScrollbar | CScrollView::kVerticalScrollbar |
                                       CScrollView::kAutoHideScrollbars,
                                   16);
    scroll->setBackgroundColor(kBlackCColor);
    scroll->setScrollbarWidth(12);
    for (auto* sb : {scroll->getHorizontalScrollbar(), scroll->getVerticalScrollbar()}) {
        sb->setBackgroundColor(kBlackCColor);
        sb->setFrameColor(kBlackCColor);
        sb->setScrollerColor(kPanel);
    }
    // The content container matches the scroll view's 900 x 1200 content area, which is larger
    // than the 490 x 508 view, so both scrollbars have range.
    auto* sheet = new CViewContainer(CRect(0, 0, 900, 1200));
    // A preview-sized photo stand-in, 1600 x 1000 pixels shown 480 units wide.
    {
        // owned() adopts the new bitmap's creator reference instead of adding a second one.
        auto photo = owned(new CBitmap(1600, 1000));
        // Pixels are written only when pixel access can be created, and otherwise the bitmap is
        // used as it is.
        if (auto access = CBitmapPixelAccess::create(photo)) {
            for (std::uint32_t y = 0; y < access->getBitmapHeight(); ++y)
                for (std::uint32_t x = 0; x < access->getBitmapWidth(); ++x) {
                    access->setPosition(x, y);
                    // Red runs from 0 to 254 across x (1599 * 255 / 1600 = 254) and green likewise
                    // down y. Blue alternates between 60 and 180 in 40-pixel squares, chosen by
                    // the parity of x/40 + y/40.
                    access->setColor(CColor(static_cast<std::uint8_t>(x * 255 / 1600), static_cast<std::uint8_t>(y * 255 / 1000),
                                            static_cast<std::uint8_t>(((x / 40 + y / 40) % 2) * 120 + 60), 255));
                }
        }
        // A scale factor of 1600/480 (about 3.33) makes the 1600 x 1000 pixels measure 480 x 300
        // units, and the preview view built from getWidth and getHeight takes that size.
        photo->getPlatformBitmap()->setScaleFactor(1600. / 480.);
        auto* preview = new CView(CRect(0, 0, photo->getWidth(), photo->getHeight()));
        preview->setBackground(photo);
        sheet->addView(preview);
    }
    sheet->setBackgroundColor(CColor(20, 20, 20, 255));
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 9; ++col) {
            // Cells in rows 0 to 2 and columns 0 to 4 would span x 10..490 and y 10..290, where
            // the 480 x 300 photo lies. Row 3 starts at y 310 and column 5 at x 510, clear of it.
            if (row < 3 && col < 5)
                continue; // under the photo
            // The swatches are 80 x 80 squares on a 100-unit grid, 9 columns by 12 rows, filling
            // the 900 x 1200 sheet with 10-unit margins.
            auto* swatch = new CViewContainer(CRect(col * 100 + 10, row * 100 + 10, col * 100 + 90, row * 100 + 90));
            // Channels stay within a byte: red peaks at 40 + 8 * 24 = 232 and green at 40 + 11 *
            // 17 = 227.
            swatch->setBackgroundColor(CColor(static_cast<std::uint8_t>(40 + col * 24),
                                              static_cast<std::uint8_t>(40 + row * 17), 150, 255));
            sheet->addView(swatch);
        }
    scroll->addView(sheet);
    frame->addView(scroll);

    // Right: a panel with a nine-part background and one of each control.
    auto* panel = new CViewContainer(CRect(520, 10, 1014, 518));
    // Wraps the platform bitmap of panelSource, so its 3-unit borders frame the panel's 494 x 508
    // area.
    panel->setBackground(owned(new CNinePartTiledBitmap(panelSource->getPlatformBitmap(),
                                                        CNinePartTiledDescription(3, 3, 3, 3))));
    frame->addView(panel);

    auto* title = caption(CRect(16, 10, 300, 30), "Toolkit controls");
    title->setFont(owned(new CFontDesc("Arial", 14, kBoldFace)));
    panel->addView(title);

    // Tags tell controls apart at the listener: 1 for the menu, 2 for the text edit, 3 and 4 for
    // the buttons, 5 for the XY pad, and 10 to 12 for the sliders. The parameter display gets no
    // listener.
    auto* menu = new COptionMenu(CRect(16, 40, 216, 62), listener, 1);
    menu->addEntry("Ember");
    menu->addEntry("Gilded");
    menu->addSeparator();
    menu->addEntry("Lagoon");
    menu->addEntry("Nordic");
    menu->setCurrent(0);
    menu->setBackColor(CColor(30, 30, 30, 255));
    menu->setFrameColor(CColor(100, 100, 100, 255));
    menu->setFontColor(kText);
    menu->setHoriAlign(kLeftText);
    menu->setTextInset(CPoint(6, 0));
    menu->setTooltipText("Pick a theme");
    panel->addView(menu);

    auto* edit = new CTextEdit(CRect(226, 40, 470, 62), listener, 2, "Preset name");
    edit->setBackColor(CColor(30, 30, 30, 255));
    edit->setFrameColor(CColor(100, 100, 100, 255));
    edit->setFontColor(kText);
    edit->setHoriAlign(kLeftText);
    edit->setTextInset(CPoint(5, 0));
    panel->addView(edit);

    auto* kick = new CTextButton(CRect(16, 74, 136, 98), listener, 3, "Kick");
    panel->addView(kick);
    auto* onoff = new CTextButton(CRect(146, 74, 266, 98), listener, 4, "On / Off", CTextButton::kOnOffStyle);
    // The on/off button starts in its on state.
    onoff->setValue(1.f);
    panel->addView(onoff);

    auto* display = new CParamDisplay(CRect(276, 74, 370, 98));
    display->setValue(0.42f);
    display->setBackColor(CColor(30, 30, 30, 255));
    display->setFrameColor(CColor(100, 100, 100, 255));
    display->setFontColor(kAccent);
    display->setStyle(kRoundRectStyle);
    panel->addView(display);

    auto* pad = new CXYPad(CRect(16, 110, 236, 330));
    pad->setBackground(make_wheel(220));
    pad->setFontColor(kWhiteCColor);
    pad->setRoundRectRadius(14);
    // calculateValue packs the x and y positions, 0.65 and 0.35, into the pad's single float
    // value.
    pad->setValue(CXYPad::calculateValue(0.65f, 0.35f));
    pad->setListener(listener);
    pad->setTag(5);
    pad->setTooltipText("Drag the handle");
    panel->addView(pad);

    const char* names[] = {"Hue", "Chroma", "Luminance"};
    for (int i = 0; i < 3; ++i) {
        // Rows are 60 units apart from top 120, each a 14-unit caption with a 24-unit slider 16
        // below it. For example, i = 2 puts the caption at 240 and the slider at 256..280.
        const CCoord top = 120 + i * 60;
        panel->addView(caption(CRect(250, top, 470, top + 14), names[i]));
        CRect row(250, top + 16, 470, top + 40);
        // The handle travels from row.left to row.right minus the handle's width, so at the top of
        // its range it ends flush with the row's right edge.
        auto* slider = new CHorizontalSlider(row, listener, 10 + i, static_cast<std::int32_t>(row.left),
                                             static_cast<std::int32_t>(row.right - handle->getWidth()), handle,
                                             nullptr, CPoint(0, 0), kLeft);
        slider->setOffsetHandle(CPoint(0, 2));
        slider->setDrawStyle(CSlider::kDrawBack | CSlider::kDrawFrame | CSlider::kDrawValue);
        slider->setBackColor(CColor(35, 35, 35, 255));
        slider->setFrameColor(CColor(100, 100, 100, 255));
        slider->setValueColor(CColor(26, 120, 0, 255));
        // The maximum is 200 and the default 100, and the three sliders start at 60, 100 and 140.
        slider->setMax(200);
        slider->setDefaultValue(100);
        slider->setValue(60.f + 40.f * i);
        panel->addView(slider);
    }

    // A 454 x 150 view over a 440 x 400 list. The 16 rows end at y 4 + 15 * 24 + 20 = 384, inside
    // 400, so only vertical scrolling is needed.
    auto* inner = new CScrollView(CRect(16, 345, 470, 495), CRect(0, 0, 440, 400),
                                  CScrollView::kVerticalScrollbar | CScrollView::kDontDrawFrame, 12);
    inner->setBackgroundColor(CColor(35, 35, 35, 255));
    for (int i = 0; i < 16; ++i) {
        char text[64];
        std::snprintf(text, sizeof text, "Line %d of a scrolling list", i + 1);
        inner->addView(caption(CRect(8, 4 + i * 24, 400, 24 + i * 24), text));
    }
    panel->addView(inner);
}

} // namespace VSTGUI::Demo
