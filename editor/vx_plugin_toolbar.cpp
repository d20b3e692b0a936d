/*
 * Builds the editor's two-row toolbar and drives it. The top row holds the logo and the help
 * button. The bottom row holds the preset menu with a name field laid over it, the preset and LUT
 * buttons, and the undo, redo, close, reset and bypass buttons. Clicks arrive in valueChanged and
 * go either to the component or to the preset handlers, which rebuild the menu and switch the
 * delete button. A repeating timer calls tick, which mirrors the component's bypass state, opens
 * the LUT dialog outside mouse handling and shows any message held back until the first drawing.
 */
#include "editor/vx_plugin_toolbar.h"

#include <new>

#include "editor/cached_nine_part_bitmap.h"
#include "editor/message_box_parent.h"
#include "framework/host.h"
#include "framework/localized_text.h"
#include "framework/utils.h"
#include "platform/vstgui/file_name_extension.h"
#include "store/lut_files.h"
#include "theme/effect/lut_exporter.h"

namespace vx1 {

using namespace VSTGUI;

namespace {

// Space between a row's ends and its outermost child; button_gap is the space between neighbouring
// children.
constexpr CCoord row_margin = 20;
constexpr CCoord button_gap = 4;
// Only the arrow at the menu's right end opens it; the rest is the name field.
constexpr CCoord menu_arrow_width = 17;

// The row's background, tiled for the row's size at once: a size whose
// tiling cannot be had stops the editor opening (std::bad_alloc). Later
// sizes are tiled by layoutViews.
SharedPointer<CBitmap> cached_panel(const char* resource, CFrame* frame, const CRect& row)
{
    const auto panel = make_resource_bitmap(resource);
    // Corners and edges of 3 pixels keep their size while the middle is tiled.
    auto tiled = make_nine_part_bitmap(panel->getPlatformBitmap(), CNinePartTiledDescription(3, 3, 3, 3));
    const auto cached = make_cached_nine_part_bitmap(tiled);
    // When the resource has no platform bitmap, the preparing is skipped and the cache is returned
    // untiled.
    if (panel->getPlatformBitmap() && !prepare_for_size(cached, frame, row.getWidth(), row.getHeight()))
        throw std::bad_alloc();
    return cached;
}

SharedPointer<CFontDesc> toolbar_font()
{
    return make_font("Arial", 12, 2);
}

CRect centred_in_row(const CView* child, CCoord left, CCoord row_height)
{
    const CRect& size = child->getViewSize();
    // Tops are in the row's own coordinates: a 22-pixel button in a 30-pixel row gets top 4.
    const CCoord top = (row_height - size.getHeight()) / 2;
    return CRect(left, top, left + size.getWidth(), top + size.getHeight());
}

void place(CView* child, const CRect& rect, bool with_mouse_area = true)
{
    // The mouse area follows the new rect, so clicks land where the child is drawn.
    child->setViewSize(rect, true);
    if (with_mouse_area)
        child->setMouseableArea(rect);
}

} // namespace

GenericOptionMenuTheme& toolbar_option_menu_theme()
{
    // The theme's address is handed to the platform frame, so it lives in a function-local static;
    // every toolbar sets up this same object.
    static GenericOptionMenuTheme theme;
    return theme;
}

lut_export_target choose_lut_export_target(const std::string& chosen_path, const std::string& filter_pattern)
{
    // A typed extension wins over the chosen filter.
    if (has_file_extension(chosen_path, "3dl"))
        return {chosen_path, true};
    if (has_file_extension(chosen_path, "cube"))
        return {chosen_path, false};
    // Only a pattern naming .3dl and not .cube picks 3DL; a pattern naming both or neither falls
    // back to Cube. For example, "grade" with "*.3dl" becomes "grade.3dl", and with an empty
    // pattern becomes "grade.cube".
    const bool is_3dl = filter_pattern.find(".3dl") != std::string::npos &&
                        filter_pattern.find(".cube") == std::string::npos;
    return {chosen_path + (is_3dl ? ".3dl" : ".cube"), is_3dl};
}

CVXPluginToolbar::CVXPluginToolbar(const CRect& size, CFrame* frame, std::weak_ptr<icomponent_v1> component,
                                   std::weak_ptr<window> owner_window)
    : CAutoLayoutContainerView(size), preset_manager(std::move(component)), frame_(frame),
      window_(std::move(owner_window))
{
    // With a host, its language picks every localised text; otherwise language_ keeps its default.
    const std::shared_ptr<icomponent_v1> locked = component_.lock();
    if (locked)
        if (const std::shared_ptr<ihost_v1> host = locked->get_host())
            language_ = host->get_language();
    const CCoord width = size.getWidth();
    const CCoord height = size.getHeight();

    // Each row takes half the toolbar's height.
    top_row_ = owned(new CViewContainer(CRect(0, 0, width, height * 0.5)));
    // A tiling that cannot be prepared throws std::bad_alloc out of this constructor.
    top_row_->setBackground(cached_panel("panel_top.png", frame, top_row_->getViewSize()));
    addView(top_row_.get());
    // addView takes over the reference that owned() adopted, so remember() gives the member
    // pointer its own.
    top_row_->remember();

    auto logo = make_bitmap("logo_small.png", 2);
    logo_view_ = owned(new CView(CRect(0, 0, logo->getWidth(), logo->getHeight())));
    logo_view_->setBackground(logo);
    top_row_->addView(logo_view_.get());
    logo_view_->remember();

    help_button_ = add_button(top_row_, CRect(0, 0, 23, 22), CTextButton::kKickStyle, "button.png", "help.png", 2,
                              "{en:Open Manual}{de:Handbuch öffnen}");

    bottom_row_ = owned(new CViewContainer(CRect(0, height * 0.5, width, height)));
    bottom_row_->setBackground(cached_panel("panel_first.png", frame, bottom_row_->getViewSize()));
    addView(bottom_row_.get());
    bottom_row_->remember();

    const SharedPointer<CFontDesc> font = toolbar_font();
    GenericOptionMenuTheme& theme = toolbar_option_menu_theme();
    theme.font = font;
    theme.backgroundColor = CColor(47, 47, 47, 252);
    theme.textColor = CColor(200, 200, 200, 235);
    theme.selectedTextColor = CColor(100, 100, 100, 255);
    theme.selectedBackgroundColor = CColor(0, 0, 0, 255);
    theme.disabledTextColor = CColor(150, 150, 150, 255);
    theme.titleTextColor = CColor(100, 100, 100, 255);
    theme.separatorColor = CColor(100, 100, 100, 255);
    theme.inset = CPoint(6, 6);
    theme.menuAnimationTime = 240;
    // Without a platform frame, the theme is filled in but never handed over.
    if (frame_ && frame_->getPlatformFrame())
        frame_->getPlatformFrame()->setupGenericOptionMenu(true, &theme);

    auto menu_image = make_bitmap("preset_menu.png", 2);
    auto menu_clicked_image = make_bitmap("preset_menu_clicked.png", 2);
    const CRect menu_rect(0, 0, menu_image->getWidth(), menu_image->getHeight());
    // Every control here has tag -1; valueChanged tells them apart by pointer.
    preset_menu_ = owned(new COptionMenu(menu_rect, this, -1, menu_image, menu_clicked_image, 0));
    // The menu's own text is transparent, so the name field over it shows the text.
    preset_menu_->setFontColor(CColor(255, 255, 255, 0));
    build_preset_menu();
    set_tooltip(preset_menu_, "{en:Select preset}{de:Preset auswählen}");
    bottom_row_->addView(preset_menu_.get());
    preset_menu_->remember();

    // Starts with the menu's rect; layoutViews moves it inside the menu.
    preset_name_field_ = owned(new CTextEdit(menu_rect, this, -1, preset_title, nullptr, 0));
    preset_name_field_->setTextInset(CPoint(5, 0));
    preset_name_field_->setFrameColor(CColor(255, 255, 255, 0));
    preset_name_field_->setFontColor(CColor(100, 100, 100, 255));
    preset_name_field_->setBackColor(CColor(255, 255, 255, 0));
    preset_name_field_->setHoriAlign(kLeftText);
    preset_name_field_->setFont(font);
    bottom_row_->addView(preset_name_field_.get());
    preset_name_field_->remember();

    save_button_ = add_button(bottom_row_, CRect(0, 0, 23, 22), CTextButton::kKickStyle, "button.png", "save.png", 2,
                              "{en:Save preset}{de:Preset speichern}");
    // Clicking save does not take keyboard focus.
    save_button_->setWantsFocus(false);

    delete_icon_ = make_bitmap("delete.png", 2);
    delete_disabled_icon_ = make_bitmap("delete_disabled.png", 2);
    delete_button_ = add_button(bottom_row_, CRect(0, 0, 23, 22), CTextButton::kKickStyle, "button.png", "", 2,
                                "{en:Delete current preset}{de:Ausgewähltes Preset löschen}");
    // Delete starts disabled. It is enabled when a preset is selected or loaded, and disabled
    // again by parameter changes and by deleting.
    delete_button_->setIcon(delete_disabled_icon_);
    delete_button_->setMouseEnabled(false);

    // The LUT button exists only when the component answers the interface query, so every use
    // checks it for null.
    if (locked && locked->query_interface("lut_exporter", nullptr))
        lut_export_button_ = add_button(bottom_row_, CRect(0, 0, 46, 22), CTextButton::kKickStyle, "button_lut.png",
                                        "lut_export.png", 2, "{en:Export LUT}{de:LUT exportieren}");
    undo_button_ = add_button(bottom_row_, CRect(0, 0, 23, 22), CTextButton::kKickStyle, "button.png",
                              "step_back.png", 1, "{en:Undo of last change}{de:Zurücksetzen der letzten Änderung}");
    // Undo and redo start hidden, yet layoutViews still gives them their places.
    undo_button_->setVisible(false);
    redo_button_ = add_button(bottom_row_, CRect(0, 0, 23, 22), CTextButton::kKickStyle, "button.png",
                              "step_forward.png", 1,
                              "{en:Redo of last change}{de:Wiederherstellen der letzten Änderung}");
    redo_button_->setVisible(false);
    close_button_ = add_button(bottom_row_, CRect(0, 0, 23, 22), CTextButton::kKickStyle, "button.png", "close.png",
                               2, "{en:Reset and close GUI}{de:Zurücksetzen und GUI-Fenster schließen}");
    reset_button_ = add_button(bottom_row_, CRect(0, 0, 23, 22), CTextButton::kKickStyle, "button.png", "reset.png",
                               2, "{en:Reset}{de:Zurücksetzen}");
    // Only the bypass button uses the on/off style, so it keeps its state between clicks.
    if (locked && locked->has_bypass_parameter())
        bypass_button_ = add_button(bottom_row_, CRect(0, 0, 23, 22), CTextButton::kOnOffStyle, "button.png",
                                    "bypass.png", 2, "{en:Bypass effect}{de:Effekt ausschalten}");

    // Started at once; each firing reaches notify, which runs tick.
    timer_ = owned(new CVSTGUITimer(this, tick_milliseconds, true));
}

CVXPluginToolbar::CVXPluginToolbar(const CVXPluginToolbar& other)
    : CAutoLayoutContainerView(other), IControlListener(other), preset_manager(other),
      iparameter_change_listener_v1(other), language_(other.language_), top_row_(other.top_row_),
      bottom_row_(other.bottom_row_), logo_view_(other.logo_view_), help_button_(other.help_button_),
      delete_icon_(other.delete_icon_), delete_disabled_icon_(other.delete_disabled_icon_),
      preset_menu_(other.preset_menu_), preset_name_field_(other.preset_name_field_),
      save_button_(other.save_button_), delete_button_(other.delete_button_),
      lut_export_button_(other.lut_export_button_), undo_button_(other.undo_button_),
      redo_button_(other.redo_button_), close_button_(other.close_button_), reset_button_(other.reset_button_),
      bypass_button_(other.bypass_button_), frame_(other.frame_), timer_(other.timer_), window_(other.window_),
      export_requested_(other.export_requested_), undo_handler_(other.undo_handler_),
      redo_handler_(other.redo_handler_)
{
}

CVXPluginToolbar::~CVXPluginToolbar() noexcept
{
    undo_handler_ = nullptr;
    redo_handler_ = nullptr;
    window_.reset();
    // The timer is stopped before it is released, so it no longer notifies this object.
    if (timer_)
        timer_->stop();
    timer_ = nullptr;
    frame_ = nullptr;
}

CBaseObject* CVXPluginToolbar::newCopy() const
{
    return new CVXPluginToolbar(*this);
}

SharedPointer<CVXButton> CVXPluginToolbar::add_button(CViewContainer* row, const CRect& size,
                                                      CTextButton::Style style, const char* background,
                                                      const std::string& icon, double icon_scale,
                                                      const char* tooltip)
{
    auto button = owned(new CVXButton(size, this, -1, style, background));
    // An empty icon name leaves the button without an icon; the delete button gets its icon
    // afterwards.
    if (!icon.empty())
        button->setIcon(make_bitmap(icon, icon_scale));
    set_tooltip(button, tooltip);
    row->addView(button.get());
    button->remember();
    return button;
}

void CVXPluginToolbar::set_tooltip(CView* view, const char* text)
{
    view->setTooltipText(localized(text).c_str());
}

std::string CVXPluginToolbar::localized(const std::string& text) const
{
    return get_localized_text(language_, text);
}

bool CVXPluginToolbar::show_message(const std::string& text, bool with_cancel)
{
    const std::shared_ptr<icomponent_v1> component = component_.lock();
    const std::shared_ptr<window> owner = window_.lock();
    // Without the owning window the box has no parent, and without the component its title is
    // empty. The cancel label is passed only when asked for, and the result is what on_save and
    // on_delete take as confirmation.
    return get_utils()->show_ok_message_box(owner ? message_box_parent(*owner) : nullptr,
                                            component ? component->get_product_name() : std::string(), text,
                                            with_cancel ? localized("{en:Cancel}{de:Abbrechen}") : std::string());
}

void CVXPluginToolbar::layoutViews()
{
    for (CViewContainer* row : {top_row_.get(), bottom_row_.get()}) {
        if (!row)
            continue;
        const CCoord w = row->getViewSize().getWidth();
        const CCoord h = row->getViewSize().getHeight();
        // Each row's background is tiled again for the row's current size; unlike in the
        // constructor, a failed preparation is ignored here.
        if (auto* cached = dynamic_cast<CCachedNinePartTiledBitmap*>(row->getBackground()))
            prepare_for_size(cached, frame_, w, h);

        if (row == top_row_.get()) {
            if (logo_view_)
                place(logo_view_, centred_in_row(logo_view_, row_margin, h), false);
            CCoord right = w - row_margin;
            if (help_button_) {
                const CRect rect = centred_in_row(help_button_, right - help_button_->getWidth(), h);
                place(help_button_, rect);
                right = rect.left - button_gap;
            }
            continue;
        }

        CCoord left = row_margin;
        if (preset_menu_ && preset_name_field_) {
            const CRect menu = centred_in_row(preset_menu_, row_margin, h);
            preset_menu_->setViewSize(menu, true);
            // Only the arrow strip at the menu's right end opens it, so clicks elsewhere reach the
            // name field.
            preset_menu_->setMouseableArea(CRect(menu.right - menu_arrow_width, menu.top, menu.right, menu.bottom));
            // The field sits 2 pixels inside the menu and stops 20 pixels short of its right edge,
            // clear of the 17-pixel arrow.
            place(preset_name_field_, CRect(menu.left + 2, menu.top + 2, menu.right - 20, menu.bottom - 2));
            left = menu.right + button_gap;
        }
        // Packed from the left in this order; a missing button leaves no gap.
        for (CVXButton* button : {save_button_.get(), delete_button_.get(), lut_export_button_.get()}) {
            if (!button)
                continue;
            const CRect rect = centred_in_row(button, left, h);
            place(button, rect);
            left = rect.right + button_gap;
        }
        CCoord right = w - row_margin;
        // Packed from the right edge inward, so on screen they read undo, redo, close, reset,
        // bypass. For example, a row width of 600 puts a 23-wide bypass at 557 to 580 and reset at
        // 530 to 553.
        for (CVXButton* button : {bypass_button_.get(), reset_button_.get(), close_button_.get(),
                                  redo_button_.get(), undo_button_.get()}) {
            if (!button)
                continue;
            const CRect rect = centred_in_row(button, right - button->getWidth(), h);
            place(button, rect);
            right = rect.left - button_gap;
        }
    }
}

void CVXPluginToolbar::valueChanged(CControl* control)
{
    const std::shared_ptr<icomponent_v1> component = component_.lock();
    // Once the component is gone, every click is ignored.
    if (!component)
        return;
    if (control == preset_menu_.get()) {
        on_preset_chosen();
        return;
    }
    // The bypass button is on while the effect runs, so a value below 0.5 means bypassed.
    // Restarting the timer puts the next tick, which copies the component's state back to the
    // button, a full period after the change.
    if (bypass_button_ && control == bypass_button_.get()) {
        timer_->stop();
        component->set_bypass(control->getValue() < 0.5f);
        timer_->start();
        return;
    }
    // Only the high value of a kick button triggers an action, so a click does not run it twice.
    if (!(control->getValue() > 0.5f))
        return;
    // A refresh is requested only while the component still has a host.
    const auto refresh_host = [&component] {
        if (const std::shared_ptr<ihost_v1> host = component->get_host())
            host->request_refresh();
    };
    if (control == help_button_.get()) {
        component->open_tutorial_page();
    } else if (control == save_button_.get()) {
        on_save();
    } else if (control == delete_button_.get()) {
        on_delete();
    } else if (lut_export_button_ && control == lut_export_button_.get()) {
        // Ticks run on this thread, so none can be in progress here; the
        // dialog opens at the next tick, outside the button's mouse handling.
        export_requested_ = true;
    } else if (control == reset_button_.get()) {
        component->restore_initial_state();
        if (preset_menu_ && preset_name_field_) {
            // The menu returns to its title entry, and the field shows that entry's text, or
            // preset_title if the entry is missing.
            preset_menu_->setValue(0);
            preset_menu_->setCurrent(0, true);
            CMenuItem* current = preset_menu_->getCurrent();
            preset_name_field_->setText(current ? current->getTitle() : UTF8String(preset_title));
        }
    } else if (control == close_button_.get()) {
        // The component is reverted before its window is destroyed.
        component->revert_to_snapshot();
        if (const std::shared_ptr<window> owner = window_.lock())
            owner->destroy();
    } else if (control == undo_button_.get()) {
        // A set handler replaces the component's own undo; either way the host is asked to refresh
        // afterwards.
        if (undo_handler_)
            undo_handler_();
        else
            component->undo();
        refresh_host();
    } else if (control == redo_button_.get()) {
        if (redo_handler_)
            redo_handler_();
        else
            component->redo();
        refresh_host();
    }
}

void CVXPluginToolbar::on_parameter_changed(std::shared_ptr<iparameter_v1>, bool)
{
    // Any parameter change disables deleting, whichever parameter it is; deleting is enabled again
    // only by selecting or loading a preset.
    if (!delete_button_)
        return;
    delete_button_->setIcon(delete_disabled_icon_);
    delete_button_->setMouseEnabled(false);
    delete_button_->setDirty(true);
}

CMessageResult CVXPluginToolbar::notify(CBaseObject* sender, IdStringPtr message)
{
    // Only this toolbar's own timer runs tick; other messages go to the base class.
    if (timer_ && sender == timer_.get()) {
        tick();
        return kMessageNotified;
    }
    return CAutoLayoutContainerView::notify(sender, message);
}

void CVXPluginToolbar::tick()
{
    const std::shared_ptr<icomponent_v1> component = component_.lock();
    if (!component)
        return;
    // While the user is editing the button, the timer leaves it alone; otherwise a mismatch with
    // the component is copied over, with on meaning not bypassed.
    if (bypass_button_ && !bypass_button_->isEditing()) {
        const bool bypassed = component->get_bypass();
        if ((bypass_button_->getValue() < 0.5f) != bypassed) {
            bypass_button_->setValue(bypassed ? 0.f : 1.f);
            bypass_button_->invalid();
        }
    }
    if (export_requested_) {
        // The flag is cleared before the export, so each request opens the dialog once.
        export_requested_ = false;
        export_lut();
    }
    if (drawn_ && !message_after_drawing_.empty()) {
        const std::string text = std::move(message_after_drawing_);
        // A moved-from string has an unspecified value, so it is cleared to keep the message from
        // showing twice.
        message_after_drawing_.clear();
        // The first drawing may have come before the rest of the window had
        // its content (the preview's first image is converted after it):
        // everything still waiting is put on the screen before the box.
        if (frame_)
            if (IPlatformFrame* platform = frame_->getPlatformFrame())
                platform->doPendingDraws();
        show_message(text, false);
    }
}

void CVXPluginToolbar::drawRect(CDrawContext* context, const CRect& updateRect)
{
    CAutoLayoutContainerView::drawRect(context, updateRect);
    // Set after the first drawing; from then on, messages are shown at once instead of waiting for
    // tick.
    drawn_ = true;
}

void CVXPluginToolbar::export_lut()
{
    // The dialog runs modally; a cancelled dialog, or one with no file chosen, exports nothing.
    auto selector = owned(CNewFileSelector::create(frame_, CNewFileSelector::kSelectSaveFile));
    if (!selector)
        return;
    selector->setAllowMultiFileSelection(false);
    selector->setTitle(localized("{en:Export LUT}{de:LUT exportieren}").c_str());
    const CFileExtension cube("Cube LUT", "cube");
    selector->addFileExtension(cube);
    selector->addFileExtension(CFileExtension("3DL LUT", "3dl"));
    selector->setDefaultExtension(cube);
    if (!selector->runModal() || selector->getNumSelectedFiles() == 0 || !selector->getSelectedFile(0))
        return;
    // getSelectedFilterPattern is our toolkit's extension: the pattern of the
    // file type chosen in the dialog, as the Windows selector keeps it.
    const lut_export_target target =
        choose_lut_export_target(selector->getSelectedFile(0), selector->getSelectedFilterPattern());

    const std::shared_ptr<icomponent_v1> component = component_.lock();
    void* exporter = nullptr;
    // The exporter comes back as a raw pointer filled by query_interface; a failed query or a null
    // pointer ends the export without a message.
    if (!component || !component->query_interface("lut_exporter", &exporter) || exporter == nullptr)
        return;
    bool written = false;
    try {
        lut_data table(17);
        // A false result from the exporter, a failed write or any std::exception all end in the
        // same error box.
        if (static_cast<lut_exporter*>(exporter)->export_lut(&table))
            written = target.is_3dl ? write_3dl_lut(table, target.path, "", "")
                                    : write_cube_lut(table, target.path, 17, "", "");
    } catch (const std::exception&) {
        written = false;
    }
    if (!written)
        show_message(localized("{en:Error exporting LUT}{de:Fehler beim Exportieren der LUT}"), false);
}

void CVXPluginToolbar::build_preset_menu()
{
    if (!preset_menu_)
        return;
    // Entry 0 is the title and entry 1 a separator, so presets start at index 2, as
    // on_preset_chosen expects.
    preset_menu_->removeAllEntry();
    preset_menu_->addEntry(preset_title);
    preset_menu_->addSeparator();
    std::vector<std::string> names;
    std::string reason;
    if (fill_preset_menu(names, &reason)) {
        for (const std::string& name : names)
            preset_menu_->addEntry(name.c_str());
        preset_menu_->setCurrent(0, true);
        return;
    }
    // The folder and the reason join the localised text as they are.
    const std::string text = localized("{en:Error loading presets}{de:Fehler beim Laden der Presets.}") + "\n\n" +
                             get_preset_folder() + "\n" + reason;
    // Before the first drawing, tick shows the text once drawn_ is set; a later failure overwrites
    // a text still waiting.
    if (drawn_)
        show_message(text, false);
    else
        message_after_drawing_ = text;
}

bool CVXPluginToolbar::select_preset_in_menu(const std::string& name)
{
    if (name.empty() || !preset_menu_)
        return false;
    // The first entry whose title equals the name is chosen and separators are skipped. After a
    // match, the field shows the title entry's text and deleting is enabled.
    for (std::int32_t i = 0; i < preset_menu_->getNbEntries(); ++i) {
        CMenuItem* entry = preset_menu_->getEntry(i);
        if (!entry || entry->isSeparator())
            continue;
        if (std::string(entry->getTitle().getString()) == name) {
            preset_menu_->setCurrent(i, true);
            if (preset_name_field_)
                if (CMenuItem* title = preset_menu_->getEntry(0))
                    preset_name_field_->setText(title->getTitle());
            update_delete_button(true);
            return true;
        }
    }
    return false;
}

void CVXPluginToolbar::update_delete_button(bool enabled)
{
    if (!delete_button_)
        return;
    delete_button_->setIcon(enabled ? delete_icon_ : delete_disabled_icon_);
    delete_button_->setMouseEnabled(enabled);
    delete_button_->setDirty(true);
}

void CVXPluginToolbar::on_preset_chosen()
{
    // Counting separators makes the index match getEntry's; the title and separator at 0 and 1
    // load nothing.
    const std::int32_t index = preset_menu_->getCurrentIndex(true);
    CMenuItem* entry = preset_menu_->getEntry(index);
    if (index < 2 || !entry)
        return;
    const std::string name = entry->getTitle().getString();
    if (name.empty())
        return;
    preset_document document;
    read_preset_document(get_preset_path(name), document);
    std::string message;
    // A true result comes with a message, and the preset is not loaded; the field and the delete
    // button are still updated before the box appears.
    if (read_preset_state(document, message)) {
        if (preset_name_field_)
            preset_name_field_->setText(preset_title);
        update_delete_button(true);
        // The message joins the localised text as it is, so braces in it
        // cannot be taken for language segments.
        show_message(localized("{en:Cannot load preset: }{de:Preset kann nicht geladen werden: }") + message, false);
        return;
    }
    const std::shared_ptr<icomponent_v1> component = component_.lock();
    if (!component)
        return;
    // A refused preset changes nothing, the undo history included.
    const bool loads = preset_document_loads(document);
    bool loaded = false;
    if (loads) {
        // Undo states are pushed before and after the load, bracketing it.
        component->push_undo_state(true);
        loaded = load_preset_document(document);
        component->push_undo_state(false);
    }
    if (loaded) {
        if (preset_name_field_)
            preset_name_field_->setText(preset_title);
        update_delete_button(true);
    } else {
        // Also shown when preset_document_loads refused the document.
        show_message(localized("{en:Error loading preset}{de:Fehler beim Laden des Presets}"), false);
    }
}

void CVXPluginToolbar::on_save()
{
    if (!preset_name_field_)
        return;
    const std::string name = preset_name_field_->getText().getString();
    // An empty name, or the title itself, saves nothing; the field goes back to the current
    // entry's title.
    if (name.empty() || name == preset_title) {
        if (preset_menu_)
            if (CMenuItem* current = preset_menu_->getCurrent())
                preset_name_field_->setText(current->getTitle());
        return;
    }
    // The name is checked before its length, so an unacceptable name never gets the length
    // message.
    if (!is_acceptable_preset_name(name)) {
        show_message(localized(refused_preset_name_text), false);
        return;
    }
    if (!preset_name_fits(name)) {
        show_message(localized(too_long_preset_name_text(longest_preset_name())), false);
        return;
    }
    std::string reason;
    // The first try never overwrites. Only preset_exists leads to the question, and confirming
    // retries with overwriting allowed.
    std::int32_t result = save_preset_file(name, false, &reason);
    if (result == preset_exists) {
        if (!show_message(localized("{en:Preset exists already. Overwrite file?}"
                                    "{de:Preset existiert bereits. Datei überschreiben?}"),
                          true))
            return;
        result = save_preset_file(name, true, &reason);
    }
    if (result == preset_saved) {
        // The menu is rebuilt so a new file appears in it, then the saved name is selected, which
        // enables delete.
        build_preset_menu();
        select_preset_in_menu(name);
    } else {
        // The reason (with the file's path) joins the localised text as it is.
        show_message(localized(preset_not_written_text) + reason, false);
    }
}

void CVXPluginToolbar::on_delete()
{
    // Index 0, the title entry, has no file to delete.
    if (!preset_menu_ || preset_menu_->getCurrentIndex(false) == 0)
        return;
    CMenuItem* entry = preset_menu_->getEntry(preset_menu_->getCurrentIndex(true));
    if (!entry)
        return;
    const std::string name = entry->getTitle().getString();
    // The name joins the localised pieces as it is: braces in a file name
    // must not be taken for language segments.
    const std::string question = localized("{en:Are you sure you want to delete the selected preset (}"
                                           "{de:Soll das ausgewählte Preset (}") +
                                 name + localized("{en:)?}{de:) gelöscht werden?}");
    if (!show_message(question, true))
        return;
    std::string reason;
    if (!delete_preset_file(name, &reason))
        show_message(localized(preset_not_deleted_text) + reason, false);
    // The menu is rebuilt even when deleting failed, and ends on its title entry.
    build_preset_menu();
    if (preset_name_field_)
        preset_name_field_->setText(preset_title);
    // The menu is back on its title entry: no preset is chosen to delete.
    update_delete_button(false);
}

} // namespace vx1
