#pragma once
// The effect's editor: a zoomable preview of the current frame on the left;
// on the right a 494-unit column with the toolbar on top and, below it, a
// scrolling panel with the theme menu, the theme import, the download
// progress, the colour-wheel pad for Angle and Strength and one slider each
// for Hue, Chroma and Luminance.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/vx_image_preview.h"
#include "editor/vx_scroll_view.h"
#include "framework/view_base.h"
#include "vstgui/vstgui.h"

namespace vx1 {

class CVXButton;
class CVXColorWheelXYPad;
class CVXPluginToolbar;
class CVXProgressBar;
class huedial;
class image;

class huedial_ui : public cview_v1, public VSTGUI::CBaseObject {
public:
    // Layout of the right column, in logical units.
    static constexpr VSTGUI::CCoord column_width = 494;
    static constexpr VSTGUI::CCoord toolbar_height = 64;
    static constexpr VSTGUI::CCoord panel_width = 482;
    static constexpr VSTGUI::CCoord panel_height = 760;
    static constexpr VSTGUI::CCoord scrollbar_width = 12;
    // The import button's tag: the bytes of "load", first most significant.
    static constexpr std::int32_t load_tag = 0x6C6F6164;
    static constexpr VSTGUI::CColor background_colour{47, 47, 47, 255};

    explicit huedial_ui(std::weak_ptr<icomponent_v1> component);
    ~huedial_ui() override;

    void close() override;
    bool idle() override;
    void create_content() override;
    void on_parameter_changed(std::shared_ptr<iparameter_v1> parameter, bool notify) override;
    virtual void set_preview_image(const std::shared_ptr<image>& preview_image);

    // 1: the current theme changed; 3: the theme list changed. Any thread.
    bool request_ui_refresh(int kind);

    void valueChanged(VSTGUI::CControl* control) override;
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;

    // Never called by the editor itself.
    void show_ok_message_box(const std::string& caption, const std::string& text);

    // What tests and the editor tool look at.
    VSTGUI::CFrame* get_frame() const { return frame_; }
    CVXImagePreview<huedial_ui>* get_preview() const { return preview_; }
    CVXScrollView* get_preview_scroller() const { return preview_scroller_; }
    CVXPluginToolbar* get_toolbar() const { return toolbar_; }
    VSTGUI::CScrollView* get_column_scroller() const { return column_scroller_; }
    CVXColorWheelXYPad* get_wheel_pad() const { return wheel_pad_; }
    const std::vector<VSTGUI::CControl*>& get_sliders() const { return sliders_; }
    VSTGUI::COptionMenu* get_theme_menu() const { return theme_menu_; }
    VSTGUI::CTextEdit* get_theme_name_field() const { return theme_name_field_; }
    CVXButton* get_import_button() const { return import_button_; }
    CVXProgressBar* get_progress_bar() const { return progress_bar_; }
    VSTGUI::CTextLabel* get_update_notice() const { return update_notice_; }
    VSTGUI::CBitmap* get_wheel_image() const { return wheel_image_; }

    // A copy of bitmap at width units: the left and right quarter kept, the
    // column at the left quarter's edge repeated between them. Null when the
    // copy cannot be made.
    static VSTGUI::SharedPointer<VSTGUI::CBitmap> stretch_bitmap_to_width(VSTGUI::CFrame* frame,
                                                                         VSTGUI::CBitmap* bitmap,
                                                                         VSTGUI::CCoord width);

private:
    std::shared_ptr<huedial> effect() const;
    int language() const;
    std::string text(const char* bilingual) const;

    void refresh_current_theme();
    void rebuild_theme_menu();
    void update_download_progress();
    void select_theme_from_menu(std::uint32_t uid);
    std::string choose_theme_folder();
    void import_theme();
    VSTGUI::SharedPointer<VSTGUI::CBitmap> load_theme_unavailable_image();
    void set_controls_mouse_enabled(bool enabled);
    VSTGUI::CRect add_color_wheel_pad(VSTGUI::CViewContainer* panel, VSTGUI::CCoord x, VSTGUI::CCoord y,
                                      std::uint8_t grey, std::uint32_t angle_id, std::uint32_t strength_id,
                                      const char* tooltip);
    void add_slider_row(VSTGUI::CViewContainer* panel, const VSTGUI::CRect& pad, VSTGUI::CCoord offset,
                        VSTGUI::CBitmap* handle, std::uint32_t id, const std::string& name, const char* tooltip);
    void push_pad_values(float angle, float strength, std::uint32_t angle_id, std::uint32_t strength_id);
    void push_slider_value(std::int32_t tag, float value);
    bool is_wheel_pad(VSTGUI::CControl* control) const;
    // Stops telling the toolbar about parameter changes; before its frame goes.
    void forget_toolbar();
    // Closes and releases the frame with everything in it.
    void close_frame();

    VSTGUI::SharedPointer<VSTGUI::CFrame> frame_;
    CVXImagePreview<huedial_ui>* preview_ = nullptr;
    CVXScrollView* preview_scroller_ = nullptr;
    // Owned by the frame; also one of the parameter-change listeners.
    CVXPluginToolbar* toolbar_ = nullptr;
    VSTGUI::CScrollView* column_scroller_ = nullptr;
    CVXColorWheelXYPad* wheel_pad_ = nullptr;
    std::vector<VSTGUI::CControl*> sliders_;
    VSTGUI::COptionMenu* theme_menu_ = nullptr;
    VSTGUI::CTextEdit* theme_name_field_ = nullptr;
    CVXButton* import_button_ = nullptr;
    CVXProgressBar* progress_bar_ = nullptr;
    VSTGUI::CTextLabel* update_notice_ = nullptr;
    VSTGUI::SharedPointer<VSTGUI::CBitmap> wheel_image_;
    std::atomic<bool> current_theme_flag_{false};
    std::atomic<bool> theme_list_flag_{false};
};

} // namespace vx1
