/*
 * Opens the effect's editor without a display and records what reaches the host, for the editor
 * tests. SetUp saves and clears DISPLAY, points the theme server variable at a local address, and
 * installs a message-box hook that keeps each box's text. open_editor creates the component,
 * attaches a recording_host, creates the view and opens it in a new window. TearDown undoes all of
 * this in reverse: it closes the editor, stops vault downloads, removes both hooks, restores the
 * environment and then runs the base TearDown.
 */
#include "tests/editor_view/editor_view_fixture.h"

#include <cstdlib>

#include "framework/parameter.h"
#include "framework/posix/message_box.h"
#include "theme/effect/create_component.h"
#include "theme/effect/vault.h"

namespace vx1::test {

void recording_host::handle_event(host_event_v1 event)
{
    events.push_back(event);
    language_host::handle_event(event);
}

bool recording_host::request_refresh()
{
    // The count and the callback come before the base call, so on_refresh sees the editor as it
    // was when the refresh was asked for.
    ++refreshes;
    if (on_refresh)
        on_refresh();
    return language_host::request_refresh();
}

void editor_view_test::SetUp()
{
    // Headless: the window record gets an offscreen surface. Downloads go
    // to a port where nothing listens and end at once.
    if (const char* display = std::getenv("DISPLAY")) {
        had_display_ = true;
        saved_display_ = display;
    }
    unsetenv("DISPLAY");
    setenv("HUEDIAL_THEME_SERVER_URL", "http://127.0.0.1:9/none", 1);
    // Each box is answered at once with 0, and nothing is shown.
    posix::set_message_box_hook_for_tests([this](const posix::message_box_request& request) {
        message_boxes.push_back(request.text);
        return std::size_t{0};
    });
}

void editor_view_test::TearDown()
{
    // The editor is closed first, while the component and the vault it uses still exist.
    close_editor();
    get_vault()->stop_download_themes();
    posix::set_message_box_hook_for_tests(nullptr);
    VSTGUI::CNewFileSelector::setTestHook(nullptr);
    unsetenv("HUEDIAL_THEME_SERVER_URL");
    // DISPLAY is put back only if it was set at SetUp; otherwise it stays unset.
    if (had_display_)
        setenv("DISPLAY", saved_display_.c_str(), 1);
    effect_test::TearDown();
}

void editor_view_test::open_editor(int language)
{
    component.reset(create_ccomponent());
    // An ASSERT in this void helper returns only from the helper, so a caller goes on unless it
    // checks for a fatal failure.
    ASSERT_TRUE(component);
    // Null if the component is not a huedial.
    effect = dynamic_cast<huedial*>(component.get());
    host = std::make_shared<recording_host>(component, language);
    component->attach_host(host);
    view = std::dynamic_pointer_cast<huedial_ui>(component->create_view());
    ASSERT_TRUE(view);
    editor_window = get_window_class("vx_icon").create_window(view->get_preferred_size(), "Huedial", nullptr);
    ASSERT_TRUE(view->open(editor_window));
    ASSERT_TRUE(view->get_frame());
}

void editor_view_test::close_editor()
{
    // Can be called twice, as TearDown does after a test's own close: later calls find view null
    // and only reset.
    if (view)
        view->close();
    view.reset();
    editor_window.reset();
}

std::shared_ptr<iparameter_v1> editor_view_test::parameter(const char* name) const
{
    return component->get_parameter_by_name(name);
}

float editor_view_test::value_of(const char* name) const
{
    // The name must be that of a continuous parameter, because the cast result is dereferenced
    // without a check.
    return std::dynamic_pointer_cast<cparameter_continuous_v1>(parameter(name))->get_float();
}

VSTGUI::CPoint editor_view_test::centre_in_frame(VSTGUI::CView* view_) const
{
    // Half the size in local units, moved by the view's origin in its parent and then mapped to
    // the frame. For the 340×340 pad at (71,108), this gives (241,278) in the panel before
    // mapping.
    VSTGUI::CPoint centre(view_->getWidth() / 2, view_->getHeight() / 2);
    centre.offset(view_->getViewSize().left, view_->getViewSize().top);
    if (VSTGUI::CView* parent = view_->getParentView())
        parent->localToFrame(centre);
    return centre;
}

} // namespace vx1::test
