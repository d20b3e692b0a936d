#pragma once
// Whether an editor the tool opens can be closed by someone. On Linux that
// needs a display to show it on, or a scripted user (HUEDIAL_EDITOR_SCRIPT)
// where there is none: without either the tool would wait for ever. Windows
// always has a desktop to show it on.
namespace cli {

bool editor_has_a_user();

// What the tools say, after "--gui" or the command, when there is no user.
inline constexpr const char* editor_user_missing =
    "needs an X display (DISPLAY) or an editor script (HUEDIAL_EDITOR_SCRIPT)";

} // namespace cli
