#pragma once
// GDI+ runs in this module while at least one session is alive: the first
// session starts it (GdiplusStartup, one token for the module), the last one
// shuts it down. Every GDI+ object of the draw device holds a session, and
// the Win32 platform frame holds one for its lifetime so that GDI+ is not
// restarted for each paint.
//
// Never make or end the module's last session from DllMain or from a static
// constructor or destructor: GdiplusStartup and GdiplusShutdown must not run
// under the loader lock.

namespace VSTGUI {

class GdiplusSession {
public:
    GdiplusSession();
    GdiplusSession(const GdiplusSession& other);
    GdiplusSession& operator=(const GdiplusSession&) = delete;
    ~GdiplusSession() noexcept;

    // False when GDI+ could not be started; nothing may be drawn then.
    bool ok() const { return ok_; }
    // Sessions alive in the module (0: GDI+ is shut down).
    static int liveSessions();

private:
    bool ok_;
};

} // namespace VSTGUI
