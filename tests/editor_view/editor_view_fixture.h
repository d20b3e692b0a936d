#pragma once
// The effect's editor opened headless: an effect attached to a host that
// records what reaches it, a window record without a display, and the view
// opened in it as a host adapter opens it.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/huedial_ui.h"
#include "framework/window.h"
#include "tests/effect/effect_fixture.h"
#include "vstgui/vstgui.h"

namespace vx1::test {

class recording_host : public language_host {
public:
    using language_host::language_host;
    void handle_event(host_event_v1 event) override;
    bool request_refresh() override;

    std::vector<host_event_v1> events;
    // Called at every request_refresh.
    std::function<void()> on_refresh;
    int refreshes = 0;
};

class editor_view_test : public effect_test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a new view of the effect; false when it did not open.
    void open_editor(int language = 0);
    void close_editor();
    std::shared_ptr<iparameter_v1> parameter(const char* name) const;
    float value_of(const char* name) const;
    // The centre of a view of the editor, in the frame's pixels (zoom 1).
    VSTGUI::CPoint centre_in_frame(VSTGUI::CView* view) const;

    std::shared_ptr<icomponent_v1> component;
    huedial* effect = nullptr;
    std::shared_ptr<recording_host> host;
    std::shared_ptr<huedial_ui> view;
    std::shared_ptr<window> editor_window;
    std::vector<std::string> message_boxes;

private:
    std::string saved_display_;
    bool had_display_ = false;
};

} // namespace vx1::test
