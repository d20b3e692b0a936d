// Built only while the X11 backend (platform/vstgui/x11/) is not part of the
// tree: a frame on a real window then cannot be opened.
#include "platform/vstgui/platform/iplatformframe.h"

namespace VSTGUI {

std::unique_ptr<IPlatformFrame> createX11PlatformFrame(IPlatformFrameCallback*, const CRect&, void*, unsigned long)
{
    return nullptr;
}

} // namespace VSTGUI
