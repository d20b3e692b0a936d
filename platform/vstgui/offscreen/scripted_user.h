#pragma once
// A scripted user for headless editing sessions. A host tool and the module
// it loads are separate binaries in one process, so the script crosses by
// the environment: HUEDIAL_EDITOR_SCRIPT names a text file, and every
// offscreen frame opened on a window surface while it is set plays it, one
// step per idle pass of the frame, injecting events exactly as a platform
// frame delivers them. Only the offscreen surface reads it: a real window
// has a real user.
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
// is refused as a whole (the reason on stderr): the user then only closes
// the window. A script that ends without close closes too, so a headless
// editor never waits for a user who is not there.
#include "platform/vstgui/cpoint.h"
#include "platform/vstgui/vstkeycode.h"

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace VSTGUI {

class CFrame;
struct LinuxNativeSurface;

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

class ScriptedUser {
public:
    // The script named by HUEDIAL_EDITOR_SCRIPT; none when it is unset or empty.
    // A refused script gives a user that only closes (the reason on stderr).
    static std::optional<ScriptedUser> fromEnvironment();
    explicit ScriptedUser(ParsedScript script);

    // Plays the next step on frame; closing sets the surface's close request.
    // Does nothing once the user has closed.
    void step(CFrame* frame, LinuxNativeSurface* surface);
    bool closed() const { return closed_; }
    // The reason the script was refused; empty when it is played.
    const std::string& error() const { return error_; }

private:
    void close(LinuxNativeSurface* surface);

    std::vector<ScriptStep> steps_;
    std::string error_;
    std::size_t next_ = 0;
    int waited_ = 0;
    bool closed_ = false;
};

} // namespace VSTGUI
