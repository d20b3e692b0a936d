#include "platform/vstgui/win32/back_buffer_paint.h"

namespace VSTGUI {

bool paintIntoBackBuffer(IPlatformFrameCallback*, HDC, std::uint32_t*, int, int, const CRect&)
{
    return false;
}

} // namespace VSTGUI
