#pragma once
// A scripted user for headless editing sessions. A host tool and the module
// it loads are separate binaries in one process, so the script crosses by
// the environment: HUEDIAL_EDITOR_SCRIPT names a text file (its commands in
// editor_script.h), and every offscreen frame opened on a window surface
// while it is set plays it, one step per idle pass of the frame, injecting
// events exactly as a platform frame delivers them. Only the offscreen
// surface reads it: a real window has a real user.
//
// A refused script (see editor_script.h) gives a user that only closes the
// window, the reason on stderr. A script that ends without close closes too,
// so a headless editor never waits for a user who is not there.
#include "platform/vstgui/offscreen/editor_script.h"

#include <optional>

namespace VSTGUI {

class CFrame;
struct LinuxNativeSurface;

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
