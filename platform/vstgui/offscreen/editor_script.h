#pragma once
// The editor script of a scripted user: HUEDIAL_EDITOR_SCRIPT names a text
// file of steps that a headless editor plays (see scripted_user.h). Reading
// and checking it needs no drawing, so the command-line tools refuse a bad
// script before they open an editor or write anything.
//
// One command a line, a line starting with '#' is a comment, coordinates in
// frame pixels:
//   wait N              N idle passes without input (1 to 100000)
//   click X Y           left press and release
//   drag X0 Y0 X1 Y1    left press, moves, release
//   wheel X Y D         D wheel steps, positive up (-100 to 100)
//   key NAME            one key: Return, Escape, Tab, Space, Backspace,
//                       Delete, Left, Right, Up, Down, Home, End, PageUp,
//                       PageDown, or a single character
//   type TEXT           every character of the rest of the line
//   screenshot PATH     the frame's image as PNG, written whole
//   close               the user's close box
// A script that cannot be read, or holds one line that is not one of these,
// is refused as a whole.
#include "platform/vstgui/cpoint.h"
#include "platform/vstgui/vstkeycode.h"

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace VSTGUI {

inline constexpr const char* kEditorScriptVariable = "HUEDIAL_EDITOR_SCRIPT";

struct ScriptStep {
    enum class Kind { kWait, kClick, kDrag, kWheel, kKey, kType, kScreenshot, kClose };
    Kind kind = Kind::kWait;
    int count = 0; // wait
    CPoint from;   // click, drag, wheel
    CPoint to;     // drag
    float distance = 0; // wheel
    VstKeyCode key;     // key
    std::string text;   // type, screenshot
};

struct ParsedScript {
    std::vector<ScriptStep> steps;
    std::string error; // empty when the script was taken
};

// Limits on what a script file may hold.
inline constexpr std::size_t kScriptMaxLineBytes = 4096;
inline constexpr std::size_t kScriptMaxLines = 10000;

// Reads a whole script; name only goes into the error ("<name> line 3: ...").
ParsedScript parseEditorScript(std::istream& in, const std::string& name);

// Reads the script file at path: only a regular file is opened (a FIFO or a
// device would keep the reader waiting), and no more than a script within the
// limits can hold is read. The error names the path.
ParsedScript readEditorScript(const std::string& path);

} // namespace VSTGUI
