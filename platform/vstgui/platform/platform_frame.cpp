/*
 * Keeps its own copy of the generic option menu theme only when use is true and a theme is given;
 * otherwise it drops any theme kept before.
 */
#include "platform/vstgui/platform/iplatformframe.h"

#include "platform/vstgui/genericoptionmenutheme.h"

namespace VSTGUI {

void IPlatformFrame::setupGenericOptionMenu(bool use, GenericOptionMenuTheme* theme)
{
    if (use && theme)
        menu_theme_ = std::make_shared<GenericOptionMenuTheme>(*theme);
    else
        menu_theme_.reset();
}

} // namespace VSTGUI
