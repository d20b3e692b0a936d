// Under Windows a frame opens on a window handle (the editor's popup): the
// frame's child window lives inside it.
#include "platform/vstgui/platform/iplatformframe.h"
#include "platform/vstgui/win32/win32_platform_frame.h"

namespace VSTGUI {

std::unique_ptr<IPlatformFrame> createPlatformFrame(IPlatformFrameCallback* callback, const CRect& size,
                                                    void* parent, PlatformType parentType)
{
    if (!parent || !callback)
        return nullptr;
    if (parentType != PlatformType::kDefaultNative && parentType != PlatformType::kHWND)
        return nullptr;
    return Win32PlatformFrame::make(callback, size, static_cast<HWND>(parent));
}

} // namespace VSTGUI
