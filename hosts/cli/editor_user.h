#pragma once
// Whether an editor the tool opens reaches someone who can close it. On Linux
// that needs an X display that answers, or, where none is set, a scripted
// user (HUEDIAL_EDITOR_SCRIPT) whose script is taken: otherwise the tool
// would wait for ever, or close an editor nobody used and write an ungraded
// picture as if it were the user's. Windows always has a desktop to show it on.
#include <chrono>
#include <string>

namespace cli {

// How long the X display may take to accept a connection before the tool
// gives up on it (a server that answers does so in milliseconds).
inline constexpr std::chrono::seconds display_answer_limit{5};

// Empty when the editor can open; otherwise why not, worded to follow the
// option or command that opens it ("--gui needs an X display ..."): the
// display named by DISPLAY does not answer, the script is refused (with
// the reason), or there is neither a display nor a script.
std::string editor_user_problem();

// For a box that falls back to text without a display: empty when DISPLAY
// names none or one that answers; otherwise why not, worded as above.
std::string display_problem();

// What the tools say when there is neither a display nor a script.
inline constexpr const char* editor_user_missing =
    "needs an X display (DISPLAY) or an editor script (HUEDIAL_EDITOR_SCRIPT)";

} // namespace cli
