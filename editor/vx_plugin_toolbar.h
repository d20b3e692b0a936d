#pragma once
// The two button rows at the top of the editor's right column: help above;
// presets, LUT export, undo, redo, reset-and-close, reset and bypass below.
// The toolbar lays out its own children, listens to its own controls and
// runs a timer of its own for the bypass button and the deferred LUT export.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "editor/preset_manager.h"
#include "editor/vx_bitmap.h"
#include "editor/vx_button.h"
#include "framework/view.h"
#include "framework/window.h"
#include "vstgui/vstgui.h"

namespace vx1 {

class CVXPluginToolbar : public VSTGUI::CAutoLayoutContainerView,
                         public VSTGUI::IControlListener,
                         public preset_manager,
                         public iparameter_change_listener_v1 {
public:
    // The timer's period: the toolkit's view idle rate of 30 per second.
    static constexpr std::uint32_t tick_milliseconds = 1000 / 30;

    CVXPluginToolbar(const VSTGUI::CRect& size, VSTGUI::CFrame* frame, std::weak_ptr<icomponent_v1> component,
                     std::weak_ptr<window> owner_window);
    CVXPluginToolbar(const CVXPluginToolbar& other);
    ~CVXPluginToolbar() noexcept override;

    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message) override;
    VSTGUI::CBaseObject* newCopy() const override;
    void layoutViews() override;
    void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
    void valueChanged(VSTGUI::CControl* control) override;
    void on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool notify) override;

    void build_preset_menu();
    bool select_preset_in_menu(const std::string& name);
    void update_delete_button(bool enabled);

    // When set, replaces the component's undo / redo.
    void set_undo_handler(std::function<void()> handler) { undo_handler_ = std::move(handler); }
    void set_redo_handler(std::function<void()> handler) { redo_handler_ = std::move(handler); }

    VSTGUI::CViewContainer* get_top_row() const { return top_row_; }
    VSTGUI::CViewContainer* get_bottom_row() const { return bottom_row_; }
    VSTGUI::CView* get_logo_view() const { return logo_view_; }
    CVXButton* get_help_button() const { return help_button_; }
    VSTGUI::COptionMenu* get_preset_menu() const { return preset_menu_; }
    VSTGUI::CTextEdit* get_preset_name_field() const { return preset_name_field_; }
    CVXButton* get_save_button() const { return save_button_; }
    CVXButton* get_delete_button() const { return delete_button_; }
    CVXButton* get_lut_export_button() const { return lut_export_button_; }
    CVXButton* get_undo_button() const { return undo_button_; }
    CVXButton* get_redo_button() const { return redo_button_; }
    CVXButton* get_close_button() const { return close_button_; }
    CVXButton* get_reset_button() const { return reset_button_; }
    CVXButton* get_bypass_button() const { return bypass_button_; }
    bool is_export_requested() const { return export_requested_; }

private:
    void tick();
    void export_lut();
    void on_preset_chosen();
    void on_save();
    void on_delete();
    // An OK box, or with second_label "Cancel" a question answered true for OK.
    bool show_message(const std::string& text, bool with_cancel);
    std::string localized(const std::string& text) const;
    VSTGUI::SharedPointer<CVXButton> add_button(VSTGUI::CViewContainer* row, const VSTGUI::CRect& size,
                                        VSTGUI::CTextButton::Style style, const char* background,
                                        const std::string& icon, double icon_scale, const char* tooltip);
    void set_tooltip(VSTGUI::CView* view, const char* text);

    std::int32_t language_ = 0;
    VSTGUI::SharedPointer<VSTGUI::CViewContainer> top_row_;
    VSTGUI::SharedPointer<VSTGUI::CViewContainer> bottom_row_;
    VSTGUI::SharedPointer<VSTGUI::CView> logo_view_;
    VSTGUI::SharedPointer<CVXButton> help_button_;
    VSTGUI::SharedPointer<CVXBitmap> delete_icon_;
    VSTGUI::SharedPointer<CVXBitmap> delete_disabled_icon_;
    VSTGUI::SharedPointer<VSTGUI::COptionMenu> preset_menu_;
    VSTGUI::SharedPointer<VSTGUI::CTextEdit> preset_name_field_;
    VSTGUI::SharedPointer<CVXButton> save_button_;
    VSTGUI::SharedPointer<CVXButton> delete_button_;
    VSTGUI::SharedPointer<CVXButton> lut_export_button_;
    VSTGUI::SharedPointer<CVXButton> undo_button_;
    VSTGUI::SharedPointer<CVXButton> redo_button_;
    VSTGUI::SharedPointer<CVXButton> close_button_;
    VSTGUI::SharedPointer<CVXButton> reset_button_;
    VSTGUI::SharedPointer<CVXButton> bypass_button_;
    VSTGUI::SharedPointer<VSTGUI::CFrame> frame_;
    VSTGUI::SharedPointer<VSTGUI::CVSTGUITimer> timer_;
    std::weak_ptr<window> window_;
    bool export_requested_ = false;
    // A box due before the editor was first drawn waits for that drawing and
    // for whatever else is waiting to be drawn, so it never stands over a
    // window still black.
    bool drawn_ = false;
    std::string message_after_drawing_;
    std::function<void()> undo_handler_;
    std::function<void()> redo_handler_;
};

// The look of every drawn option menu of the editor; one per process, set
// again by every toolbar.
VSTGUI::GenericOptionMenuTheme& toolbar_option_menu_theme();

// The LUT file format and final path for a name chosen in the export dialog
// and the pattern of the file type chosen there.
struct lut_export_target {
    std::string path;
    bool is_3dl = false;
};
lut_export_target choose_lut_export_target(const std::string& chosen_path, const std::string& filter_pattern);

} // namespace vx1
