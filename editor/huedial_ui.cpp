/*
 * Builds and runs the huedial effect's editor with VSTGUI. create_content opens a CFrame on the
 * host window and fills it: an image preview in a scroll view on the left, and on the right a
 * toolbar over a scrolling column holding the theme menu, name field, import button, download
 * progress, colour wheel pad and three sliders. Control edits go through valueChanged into the
 * component's parameters, and parameter changes come back through on_parameter_changed to move the
 * controls. request_ui_refresh only sets atomic flags; idle acts on them, renders the preview and
 * tracks downloads. close_frame clears every control pointer together with the frame.
 */
#include "editor/huedial_ui.h"

#include <algorithm>
#include <new>
#include <utility>

#include "editor/cached_nine_part_bitmap.h"
#include "editor/message_box_parent.h"
#include "editor/vx_bitmap.h"
#include "editor/vx_button.h"
#include "editor/vx_color_wheel_xy_pad.h"
#include "editor/vx_plugin_toolbar.h"
#include "editor/vx_progress_bar.h"
#include "editor/vx_rounded_grey_slider.h"
#include "framework/host.h"
#include "framework/localized_text.h"
#include "framework/parameter.h"
#include "framework/utils.h"
#include "theme/effect/huedial.h"
#include "theme/effect/vault.h"

namespace vx1 {

using namespace VSTGUI;

namespace {

constexpr CColor black{0, 0, 0, 255};
constexpr CColor invisible{255, 255, 255, 0};
constexpr CColor field_text{200, 200, 200, 255};
// One grey level used for all three channels of the wheel pad's frame colour.
constexpr std::uint8_t pad_frame_grey = 87;
// The pad's top edge in panel units, below the theme menu at 40 and the progress row at 70.
constexpr CCoord pad_top = 108;

struct slider_row {
    const char* name;
    CCoord offset;
    const char* tooltip;
};

// Each offset is measured down from the wheel pad's bottom edge, so the rows sit 60 units apart;
// the bilingual tooltips are resolved by language when a row is created.
constexpr slider_row slider_rows[] = {
    {huedial::hue_name, 40,
     "{en:Increase or decrease the hue component}"
     "{de:Stärke des Effektes für die Hue-Komponente einstellen}"},
    {huedial::chroma_name, 100,
     "{en:Increase or decrease the chroma component}"
     "{de:Stärke des Effektes für die Chroma-Komponente einstellen}"},
    {huedial::luminance_name, 160,
     "{en:Increase or decrease the luminance component}"
     "{de:Stärke des Effektes für die Luminance-Komponente einstellen}"},
};

// Null when the component has no parameter with that id or the parameter is not continuous, and
// callers then skip the write.
std::shared_ptr<cparameter_continuous_v1> continuous(const std::shared_ptr<icomponent_v1>& component, id_t id)
{
    return std::dynamic_pointer_cast<cparameter_continuous_v1>(component->get_parameter_by_id(id));
}

// value places the scroller: 0.5 centres it, and 0 puts it at the top.
void style_scrollbar(CScrollbar* bar, float value)
{
    if (!bar)
        return;
    bar->setBackgroundColor(black);
    bar->setFrameColor(black);
    bar->setScrollerColor(huedial_ui::background_colour);
    bar->setValue(value);
}

} // namespace

huedial_ui::huedial_ui(std::weak_ptr<icomponent_v1> component) : cview_v1(std::move(component)) {}

// Releases the wheel image, then closes the frame and forgets every control.
huedial_ui::~huedial_ui()
{
    wheel_image_ = nullptr;
    close_frame();
}

void huedial_ui::forget_toolbar()
{
    if (toolbar_)
        remove_parameter_change_listener(toolbar_);
    toolbar_ = nullptr;
}

void huedial_ui::close_frame()
{
    // The toolbar goes with the frame; a parameter change must never reach it afterwards.
    forget_toolbar();
    // The frame's own first reference is given up by close(); frame_ holds a second.
    if (frame_)
        frame_->close();
    frame_ = nullptr;
    // The controls belonged to the frame.
    preview_ = nullptr;
    preview_scroller_ = nullptr;
    column_scroller_ = nullptr;
    wheel_pad_ = nullptr;
    sliders_.clear();
    theme_menu_ = nullptr;
    theme_name_field_ = nullptr;
    import_button_ = nullptr;
    progress_bar_ = nullptr;
    update_notice_ = nullptr;
}

// Null when the component is gone or is not a huedial; the theme methods below then do nothing.
std::shared_ptr<huedial> huedial_ui::effect() const
{
    return std::dynamic_pointer_cast<huedial>(component_.lock());
}

// 0 when the component or host is gone; load_theme_unavailable_image treats only 1 as German.
int huedial_ui::language() const
{
    if (const auto component = component_.lock())
        if (const auto host = component->get_host())
            return host->get_language();
    return 0;
}

std::string huedial_ui::text(const char* bilingual) const
{
    return get_localized_text(language(), bilingual);
}

// Any earlier frame is closed first, so a second call rebuilds the editor instead of adding a
// second frame.
void huedial_ui::create_content()
{
    // A global CControl setting: Alt-click resets a control to its default value.
    CControl::kDefaultValueModifier = kAlt;

    const double scale = get_utils()->get_ui_scale();
    const tSize preferred = get_preferred_size();
    // The layout works in logical units: the pixel size divided by the UI scale, which setZoom
    // maps back. For example, 1600 px at scale 2 gives W = 800.
    const CCoord W = preferred.width / scale;
    const CCoord H = preferred.height / scale;

    close_frame();
    frame_ = new CFrame(CRect(0, 0, W, H), nullptr);
    // With no window, or a frame that cannot open, close_frame releases the half-built frame and
    // the editor stays empty.
    if (!window_ || !frame_->open(window_->get_native_handle())) {
        close_frame();
        return;
    }
    frame_->setBackgroundColor(background_colour);
    frame_->enableTooltips(true, 4000);
    frame_->setZoom(scale);

    const int lang = language();
    auto localized = [lang](const char* bilingual) { return get_localized_text(lang, bilingual); };

    // The preview, left of the column.
    const CRect preview_rect(0, 0, W - column_width, H);
    preview_ = new CVXImagePreview<huedial_ui>(preview_rect, component_);
    preview_scroller_ = new CVXScrollView(preview_rect, preview_rect,
                                          CScrollView::kHorizontalScrollbar | CScrollView::kVerticalScrollbar |
                                              CScrollView::kAutoHideScrollbars,
                                          16);
    preview_scroller_->setBackgroundColor(black);
    preview_scroller_->setScrollbarWidth(scrollbar_width);
    style_scrollbar(preview_scroller_->getHorizontalScrollbar(), 0.5f);
    style_scrollbar(preview_scroller_->getVerticalScrollbar(), 0.5f);
    preview_scroller_->addView(preview_);
    frame_->addView(preview_scroller_);

    // The panel's background, drawn once for its size.
    const auto panel_bitmap = make_bitmap("panel_first.png", 1.0);
    // The 3,3,3,3 description keeps a 3-unit border of the panel image fixed while its middle
    // tiles.
    const auto panel_background = make_cached_nine_part_bitmap(
        make_nine_part_bitmap(panel_bitmap->getPlatformBitmap(), CNinePartTiledDescription(3, 3, 3, 3)));

    // The toolbar shows undo and redo in this editor; both act on the component itself.
    toolbar_ = new CVXPluginToolbar(CRect(W - column_width, 0, W, toolbar_height), frame_, component_, window_);
    // Registering the toolbar lets parameter changes reach it; forget_toolbar undoes this before
    // the frame closes.
    add_parameter_change_listener(toolbar_);
    toolbar_->get_undo_button()->setVisible(true);
    toolbar_->get_redo_button()->setVisible(true);
    frame_->addView(toolbar_);

    // A column tall enough for the whole panel does not scroll: no scroll bar
    // then, and the panel's background fills the column, so no edge of it
    // shows against an empty strip beside or below it.
    const CCoord column_height = H - toolbar_height;
    // For example, when H - toolbar_height is below panel_height, the column scrolls over a panel
    // of fixed size; otherwise the panel stretches to fill the column.
    const bool column_scrolls = column_height < panel_height;
    const CRect panel_rect = column_scrolls ? CRect(0, 0, panel_width, panel_height)
                                            : CRect(0, 0, column_width, column_height);
    // The container is as tall as the larger of column and panel, so the scroll range is zero when
    // the panel fits.
    column_scroller_ = new CScrollView(CRect(W - column_width, toolbar_height, W, H),
                                       CRect(0, 0, column_width, std::max(column_height, panel_height)),
                                       CScrollView::kVerticalScrollbar | CScrollView::kDontDrawFrame |
                                           CScrollView::kAutoHideScrollbars,
                                       16);
    column_scroller_->setScrollbarWidth(scrollbar_width);
    column_scroller_->setBackgroundColor(background_colour);
    if (CScrollbar* bar = column_scroller_->getVerticalScrollbar()) {
        style_scrollbar(bar, 0.f);
        // Each wheel step moves the scroller by 0.02 of its range.
        bar->setWheelInc(0.02f);
    }
    frame_->addView(column_scroller_);

    auto* panel = new CViewContainer(panel_rect);
    column_scroller_->addView(panel);
    // Every image below is checked as it is made: one that cannot be had
    // ends the opening as out of memory rather than in a view of no size.
    if (!prepare_for_size(panel_background, frame_, panel_rect.getWidth(), panel_rect.getHeight()))
        throw std::bad_alloc();
    panel->setBackground(panel_background);

    sliders_.clear();
    // The wheel starts with the 'not available' image, whose width also sets the menu's width and
    // the pad's size.
    wheel_image_ = load_theme_unavailable_image();

    const auto handle = make_bitmap("slider_handle.png", 2.0);
    const auto menu_image = make_bitmap("preset_menu.png", 2.0);
    const auto menu_image_clicked = make_bitmap("preset_menu_clicked.png", 2.0);
    const CCoord menu_width = static_cast<std::int32_t>(wheel_image_->getWidth());
    const auto menu_normal = stretch_bitmap_to_width(frame_, menu_image, menu_width);
    const auto menu_pressed = stretch_bitmap_to_width(frame_, menu_image_clicked, menu_width);
    if (!menu_normal || !menu_pressed)
        throw std::bad_alloc();

    // Theme menu; its own text is invisible, the name field shows the name.
    const CCoord w = menu_normal->getWidth() + 1;
    const CCoord h = menu_normal->getHeight() + 1;
    // The menu is centred in the panel and shifted 15 units left; the import button sits 6 units
    // to its right and is 24 wide.
    const CCoord left = (panel_width - w) / 2 - 15;
    const CRect menu_rect(left, 40, left + w, 40 + h);
    // valueChanged recognises the menu by pointer; its tag is the id of "Theme UID".
    theme_menu_ = new COptionMenu(menu_rect, this, -1, menu_normal, menu_pressed, 0);
    theme_menu_->setFontColor(invisible);
    theme_menu_->setTag(static_cast<std::int32_t>(id_from_name("Theme UID")));
    theme_menu_->setTooltipText(localized("{en:Select theme}{de:Theme auswählen}").c_str());
    panel->addView(theme_menu_);

    const std::string prompt = localized("{en:Select theme here}{de:Theme hier auswählen}");
    // The field covers the menu's invisible text in the same font but leaves the rightmost 24
    // units of the menu uncovered.
    theme_name_field_ = new CTextEdit(CRect(menu_rect.left, 40, menu_rect.right - 24, menu_rect.bottom), this, -1,
                                      prompt.c_str());
    theme_name_field_->setTextInset(CPoint(5, 0));
    theme_name_field_->setFrameColor(invisible);
    theme_name_field_->setBackColor(invisible);
    theme_name_field_->setFontColor(field_text);
    theme_name_field_->setHoriAlign(kLeftText);
    theme_name_field_->setFont(theme_menu_->getFont());
    panel->addView(theme_name_field_);

    const auto load_icon = make_bitmap("icon_load.png", 2.0);
    import_button_ = new CVXButton(CRect(menu_rect.right + 6, 40, menu_rect.right + 30, 62), this, -1,
                                   CTextButton::kKickStyle, "button.png");
    import_button_->setIcon(load_icon);
    import_button_->setWantsFocus(false);
    // valueChanged recognises the import button by load_tag.
    import_button_->setTag(load_tag);
    import_button_->setTooltipText(
        localized("{en:Import theme from folder}{de:Theme importieren (Ordner auswählen)}").c_str());
    panel->addView(import_button_);

    // The progress bar and the update notice share the row at y 70, and update_download_progress
    // shows one of them at a time.
    progress_bar_ = new CVXProgressBar(CRect(menu_rect.left, 70, menu_rect.right, 77));
    progress_bar_->value = 0.f;
    progress_bar_->bar_colour = CColor(26, 186, 0, 255);
    progress_bar_->setTooltipText(
        localized("{en:Downloading themes from server...}{de:Themen werden vom Server geholt...}").c_str());
    progress_bar_->setVisible(false);
    panel->addView(progress_bar_);

    update_notice_ = new CTextLabel(CRect(menu_rect.left, 70, menu_rect.right, 84), nullptr, nullptr);
    update_notice_->setFont(theme_menu_->getFont());
    update_notice_->setText(
        localized("{en:The Theme list has been updated.}{de:Die Theme-Liste wurde aktualisiert.}").c_str());
    update_notice_->setVisible(false);
    update_notice_->setBackColor(invisible);
    update_notice_->setFrameWidth(0);
    update_notice_->setFontColor(field_text);
    update_notice_->setHoriAlign(kLeftText);
    update_notice_->setTextInset(CPoint(5, 0));
    panel->addView(update_notice_);

    // The pad is centred horizontally at pad_top, and its returned rect anchors the slider rows.
    const CRect pad = add_color_wheel_pad(
        panel, 0, pad_top, pad_frame_grey, id_from_name(huedial::angle_name), id_from_name(huedial::strength_name),
        "{en:Adjust angle and strength of selected theme}{de:Winkel und Stärke der ausgewählen Theme anpassen}");
    wheel_pad_->setFrameWidth(3);

    for (const slider_row& row : slider_rows)
        add_slider_row(panel, pad, row.offset, handle, id_from_name(row.name), row.name, row.tooltip);

    // Theme downloads start at every opening; close stops them.
    if (const auto effect_component = effect())
        effect_component->start_theme_downloads();
    // Fills the name field, the menu selection and the wheel image from the current theme.
    refresh_current_theme();
}

CRect huedial_ui::add_color_wheel_pad(CViewContainer* panel, CCoord x, CCoord y, std::uint8_t grey,
                                      std::uint32_t angle_id, std::uint32_t strength_id, const char* tooltip)
{
    const CCoord w = wheel_image_->getWidth() + 1;
    const CCoord h = wheel_image_->getHeight() + 1;
    const CCoord left = (panel_width - w) / 2 + x;
    CRect rect(left, y, left + w, y + h);
    // Each edge is rounded to whole units, with halves rounding up, so 39.5 becomes 40.
    rect.left = std::floor(rect.left + 0.5);
    rect.top = std::floor(rect.top + 0.5);
    rect.right = std::floor(rect.right + 0.5);
    rect.bottom = std::floor(rect.bottom + 0.5);
    wheel_pad_ = new CVXColorWheelXYPad(rect, this, angle_id, strength_id, wheel_image_);
    wheel_pad_->setFrameColor(CColor(grey, grey, grey, 255));
    wheel_pad_->setTooltipText(text(tooltip).c_str());
    panel->addView(wheel_pad_);
    return rect;
}

void huedial_ui::add_slider_row(CViewContainer* panel, const CRect& pad, CCoord offset, CBitmap* handle,
                                std::uint32_t id, const std::string& name, const char* tooltip)
{
    const CCoord handle_width = static_cast<std::int32_t>(handle->getWidth());
    // A row is the handle's height plus 18 units.
    const CCoord row_height = static_cast<std::int32_t>(handle->getHeight()) + 18;
    const CRect row(pad.left, pad.bottom + offset, pad.right, pad.bottom + offset + row_height);
    // The handle travels from row.left to row.right minus its own width, so it stays inside the
    // row.
    auto* slider = new CVXRoundedGreySlider(row, this, static_cast<std::int32_t>(id),
                                            static_cast<std::int32_t>(row.left),
                                            static_cast<std::int32_t>(row.right - handle_width), name, handle,
                                            CPoint(0, 0), kLeft);
    // Range 0 to 200 with the default of 100 in the middle.
    slider->setMin(0);
    slider->setMax(200);
    slider->setDefaultValue(100);
    sliders_.push_back(slider);
    slider->setTooltipText(text(tooltip).c_str());
    panel->addView(slider);
}

// Keeps the source's left and right quarters unchanged and repeats its column at x = cap to fill
// the middle. For example, a source 40 wide stretched to 100 gives cap 10: source 0..10 goes to
// 0..10, column 10 fills 10..89, and source 30..40 goes to 90..100. Returns null when no offscreen
// context can be made.
SharedPointer<CBitmap> huedial_ui::stretch_bitmap_to_width(CFrame* frame, CBitmap* bitmap, CCoord width)
{
    const CCoord source_width = bitmap->getWidth();
    const CCoord cap = static_cast<std::int32_t>(source_width * 0.25);
    const CCoord h = static_cast<std::int32_t>(bitmap->getHeight());
    const SharedPointer<COffscreenContext> context = COffscreenContext::create(frame, width, h, 1.);
    if (!context)
        return nullptr;
    context->beginDraw();
    context->drawBitmap(bitmap, CRect(0, 0, cap, h), CPoint(0, 0), 1.f);
    for (CCoord x = cap; x < width - cap; ++x)
        context->drawBitmap(bitmap, CRect(x, 0, x + 1, h), CPoint(cap, 0), 1.f);
    context->drawBitmap(bitmap, CRect(width - cap, 0, width, h), CPoint(source_width - cap, 0), 1.f);
    context->endDraw();
    return context->getBitmap();
}

SharedPointer<CBitmap> huedial_ui::load_theme_unavailable_image()
{
    // Without a component the English image, as for every language but German.
    const char* name = language() == 1 ? "theme_nicht_verfuegbar.png" : "theme_not_available.png";
    return make_bitmap(name, 2.0);
}

void huedial_ui::set_controls_mouse_enabled(bool enabled)
{
    if (wheel_pad_)
        wheel_pad_->setMouseEnabled(enabled);
    for (CControl* slider : sliders_)
        slider->setMouseEnabled(enabled);
}

// Does nothing more when the base idle returns false.
bool huedial_ui::idle()
{
    if (!cview_v1::idle())
        return false;
    if (preview_)
        preview_->render_preview_bitmap();
    if (frame_)
        frame_->idle();
    // The cheap load skips the exchange in the common case. The exchange clears a flag only when
    // it is acted on, so a flag set while the editor is closed waits for an idle while it is open.
    if (current_theme_flag_.load() && is_open() && current_theme_flag_.exchange(false))
        refresh_current_theme();
    if (theme_list_flag_.load() && is_open() && theme_list_flag_.exchange(false))
        rebuild_theme_menu();
    update_download_progress();
    return true;
}

// Closing the editor sets the bypass parameter to false and stops theme downloads before the frame
// and the base view close.
void huedial_ui::close()
{
    if (const auto component = component_.lock()) {
        if (const auto bypass = component->get_parameter_by_id(id_from_name(huedial::bypass_name)))
            if (const auto flag = std::dynamic_pointer_cast<cparameter_boolean_v1>(bypass))
                flag->set_bool(false, false);
    }
    if (effect())
        get_vault()->stop_download_themes();
    close_frame();
    cview_v1::close();
}

// Kinds 1 (current theme) and 3 (theme list) only set flags for idle to act on; any other kind
// returns false.
bool huedial_ui::request_ui_refresh(int kind)
{
    if (kind == 1) {
        current_theme_flag_.exchange(true);
        return true;
    }
    if (kind == 3) {
        theme_list_flag_.exchange(true);
        return true;
    }
    return false;
}

void huedial_ui::set_preview_image(const std::shared_ptr<image>& preview_image)
{
    if (preview_)
        preview_->set_image(preview_image);
}

// A continuous parameter goes to the slider with its id unless the user is dragging that slider;
// otherwise an angle or strength value goes to the pad. The frame is invalidated only when no
// control took the value and notify is set.
void huedial_ui::on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool notify)
{
    cview_v1::on_parameter_changed(parameter, notify);
    if (!frame_ || !parameter)
        return;
    const id_t id = parameter->get_id();
    if (const auto value = std::dynamic_pointer_cast<cparameter_continuous_v1>(parameter)) {
        for (CControl* slider : sliders_) {
            if (slider->isEditing() || slider->getTag() != static_cast<std::int32_t>(id))
                continue;
            const float normalized = value->get_normalized();
            // Comparing first avoids a redraw when the slider already shows the value.
            if (normalized != slider->getValueNormalized()) {
                slider->setValueNormalized(normalized);
                slider->invalid();
            }
            return;
        }
        if (wheel_pad_ && !wheel_pad_->isEditing()) {
            if (id == wheel_pad_->get_angle_tag()) {
                wheel_pad_->set_angle(value->get_float());
                return;
            }
            if (id == wheel_pad_->get_strength_tag()) {
                wheel_pad_->set_strength(value->get_float());
                return;
            }
        }
    }
    if (notify)
        frame_->invalid();
}

// Matches by tag rather than pointer, so any pad that shares the angle or the strength tag counts.
bool huedial_ui::is_wheel_pad(CControl* control) const
{
    auto* pad = dynamic_cast<CVXColorWheelXYPad*>(control);
    return pad && wheel_pad_ &&
           (pad->get_angle_tag() == wheel_pad_->get_angle_tag() ||
            pad->get_strength_tag() == wheel_pad_->get_strength_tag());
}

// Checked in order: wheel pad, slider, theme menu, and then the import button.
void huedial_ui::valueChanged(CControl* control)
{
    if (is_wheel_pad(control)) {
        auto* pad = static_cast<CVXColorWheelXYPad*>(control);
        push_pad_values(pad->get_angle(), pad->get_strength(), pad->get_angle_tag(), pad->get_strength_tag());
        return;
    }
    // Slider tags are parameter ids, set in add_slider_row.
    if (dynamic_cast<CHorizontalSlider*>(control)) {
        push_slider_value(control->getTag(), control->getValueNormalized());
        return;
    }
    if (control == theme_menu_ && theme_menu_ && component_.lock()) {
        if (CMenuItem* item = theme_menu_->getCurrent()) {
            if (update_notice_ && update_notice_->isVisible()) {
                update_notice_->setVisible(false);
                update_notice_->invalid();
            }
            select_theme_from_menu(static_cast<std::uint32_t>(item->getTag()));
            refresh_current_theme();
        }
        return;
    }
    // Acts only while the value is above 0.5, so one click imports once.
    if (control->getTag() == load_tag && control->getValue() > 0.5f)
        import_theme();
}

void huedial_ui::controlBeginEdit(CControl* control)
{
    // A pad drag is bracketed as one undo step: true here and false in controlEndEdit, but only
    // when the component has one of the pad's parameters.
    if (auto* pad = dynamic_cast<CVXColorWheelXYPad*>(control))
        if (const auto component = component_.lock())
            if (component->get_parameter_by_id(pad->get_angle_tag()) ||
                component->get_parameter_by_id(pad->get_strength_tag()))
                component->push_undo_state(true);
    cview_v1::controlBeginEdit(control);
}

void huedial_ui::controlEndEdit(CControl* control)
{
    if (auto* pad = dynamic_cast<CVXColorWheelXYPad*>(control))
        if (const auto component = component_.lock())
            if (component->get_parameter_by_id(pad->get_angle_tag()) ||
                component->get_parameter_by_id(pad->get_strength_tag()))
                component->push_undo_state(false);
    cview_v1::controlEndEdit(control);
}

void huedial_ui::push_pad_values(float angle, float strength, std::uint32_t angle_id, std::uint32_t strength_id)
{
    const auto component = component_.lock();
    if (!component)
        return;
    // The pad writes plain float values, while sliders write normalized ones.
    if (const auto parameter = continuous(component, angle_id))
        parameter->set_float(angle, false);
    if (const auto parameter = continuous(component, strength_id))
        parameter->set_float(strength, false);
}

void huedial_ui::push_slider_value(std::int32_t tag, float value)
{
    const auto component = component_.lock();
    if (!component)
        return;
    if (const auto parameter = continuous(component, static_cast<id_t>(tag)))
        parameter->set_normalized(value, false);
}

// Brackets the selection with push_undo_state, so choosing a theme is a single undoable step.
void huedial_ui::select_theme_from_menu(std::uint32_t uid)
{
    const auto component = effect();
    if (!component)
        return;
    // A fill of the theme folder (at another effect's attach, after a
    // download) may have taken the theme away since the menu was built: the
    // current theme stays, and the menu shows what is there now.
    if (!component->is_theme_available(uid)) {
        rebuild_theme_menu();
        return;
    }
    component->push_undo_state(true);
    const bool chosen = component->select_available_theme(uid);
    component->push_undo_state(false);
    if (!chosen)
        rebuild_theme_menu();
}

// An empty string means cancelled or failed, and import_theme reports that as no folder selected.
std::string huedial_ui::choose_theme_folder()
{
    const SharedPointer<CNewFileSelector> selector =
        owned(CNewFileSelector::create(frame_, CNewFileSelector::kSelectDirectory));
    if (!selector)
        return {};
    selector->setTitle("Select Folder with Theme");
    if (!selector->runModal() || selector->getNumSelectedFiles() == 0)
        return {};
    const char* chosen = selector->getSelectedFile(0);
    return chosen ? chosen : "";
}

void huedial_ui::show_ok_message_box(const std::string& caption, const std::string& message)
{
    if (iutils* utils = get_utils(); utils && window_)
        utils->show_ok_message_box(message_box_parent(*window_), caption, message, "");
}

// Asks for a folder, imports and stores the theme, adds it to the menu, reports the result, and
// then selects the new theme.
void huedial_ui::import_theme()
{
    const auto component = effect();
    if (!component || !component->get_host() || !get_utils() || !is_open())
        return;
    const int lang = language();
    const std::string folder = choose_theme_folder();
    const std::string caption = component->get_product_name();
    if (folder.empty()) {
        show_ok_message_box(caption, get_localized_text(lang, "{en:No folder selected.}{de:Kein Ordner ausgewählt.}"));
        return;
    }
    imported_theme result;
    std::string error;
    if (!component->import_and_store_theme(folder, result, error)) {
        show_ok_message_box(caption, error);
        return;
    }
    // The new entry is appended after the sorted list and stays there until the next
    // rebuild_theme_menu.
    if (theme_menu_)
        theme_menu_->addEntry(new CMenuItem(result.name.c_str(), static_cast<std::int32_t>(result.uid)));
    const std::string quoted = "\"" + result.name + "\"";
    show_ok_message_box(caption, get_localized_text(lang, "{en:Theme " + quoted + " imported successfully!}{de:Der Import der Theme " +
                                                              quoted + " war erfolgreich! }"));
    select_theme_from_menu(result.uid);
    refresh_current_theme();
}

// Refills the menu from the vault's collection, sorted by name, with each theme's uid as its tag.
void huedial_ui::rebuild_theme_menu()
{
    const auto component = effect();
    if (!component || !theme_menu_)
        return;
    const auto collection = get_vault()->get_theme_collection();
    const std::int32_t old_count = theme_menu_->getNbEntries();
    theme_menu_->removeAllEntry();
    const auto names = collection->get_theme_names_with_uid();
    std::vector<std::pair<std::uint32_t, std::string>> themes(names.begin(), names.end());
    std::sort(themes.begin(), themes.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [uid, name] : themes)
        theme_menu_->addEntry(new CMenuItem(name.c_str(), static_cast<std::int32_t>(uid)));
    // old_count > 0 keeps the first fill of an empty menu from showing the notice; a negative
    // percentage means no download is running.
    if (old_count > 0 && theme_menu_->getNbEntries() != old_count && update_notice_ &&
        get_vault()->get_download_percentage() < 0) {
        update_notice_->setVisible(true);
        update_notice_->invalid();
    }
    theme_menu_->invalid();
}

void huedial_ui::refresh_current_theme()
{
    const auto component = effect();
    if (!component)
        return;
    const std::uint32_t uid = component->get_current_theme_uid();
    if (theme_name_field_ && theme_menu_) {
        // uid 0 counts as no theme: the controls are disabled and the method returns before the
        // wheel image or host refresh change.
        if (uid == 0) {
            set_controls_mouse_enabled(false);
            return;
        }
        const std::string name = component->get_current_theme_name();
        if (!name.empty())
            theme_name_field_->setText(name.c_str());
        theme_name_field_->invalid();
        for (std::int32_t i = 0; i < theme_menu_->getNbEntries(); ++i)
            if (CMenuItem* item = theme_menu_->getEntry(i);
                item && static_cast<std::uint32_t>(item->getTag()) == uid) {
                theme_menu_->setCurrent(i);
                break;
            }
    }

    const theme_background background = component->get_current_background_data();
    PlatformBitmapPtr decoded;
    // Decoding happens only for an available theme whose data is non-null and whose size is
    // between 1 and UINT32_MAX, because createFromMemory takes a 32-bit size.
    if (component->is_theme_available(uid) && background.data && background.size > 0 &&
        background.size <= UINT32_MAX)
        decoded = IPlatformBitmap::createFromMemory(background.data, static_cast<std::uint32_t>(background.size));
    if (decoded) {
        // Scale factor 2 matches the other images loaded with make_bitmap at 2.0.
        decoded->setScaleFactor(2);
        wheel_image_ = makeOwned<CBitmap>(decoded);
        set_controls_mouse_enabled(true);
    } else {
        // Bytes that are no readable image count as no image.
        wheel_image_ = load_theme_unavailable_image();
        set_controls_mouse_enabled(false);
    }
    if (wheel_pad_) {
        wheel_pad_->setBackground(wheel_image_);
        wheel_pad_->invalid();
    }
    if (const auto host = component->get_host())
        host->request_refresh();
}

// A negative percentage means no download is running. When a visible bar meets that state, the bar
// is swapped for the update notice; while a download runs, the bar is shown, the notice is hidden
// and the bar's value is updated.
void huedial_ui::update_download_progress()
{
    if (!effect())
        return;
    const float p = get_vault()->get_download_percentage();
    if (p < 0) {
        if (progress_bar_ && progress_bar_->isVisible() && is_open()) {
            progress_bar_->setVisible(false);
            progress_bar_->invalid();
            if (update_notice_) {
                update_notice_->setVisible(true);
                update_notice_->invalid();
            }
        }
        return;
    }
    if (progress_bar_ && is_open()) {
        if (!progress_bar_->isVisible()) {
            progress_bar_->setVisible(true);
            if (update_notice_ && update_notice_->isVisible()) {
                update_notice_->setVisible(false);
                update_notice_->invalid();
            }
        }
        // Converts percent to a fraction and clamps it, so 45 becomes 0.45 and 120 becomes 1.
        progress_bar_->value = std::clamp(p / 100.f, 0.f, 1.f);
        progress_bar_->invalid();
    }
}

} // namespace vx1
