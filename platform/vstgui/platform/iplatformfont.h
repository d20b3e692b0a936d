#pragma once
// The draw device's font: a resolved face at a size, with its metrics.
#include "platform/vstgui/vstguibase.h"

namespace VSTGUI {

class IPlatformFont : public ReferenceCounted {
public:
    // name is matched through the system's font configuration ("Arial" gives a
    // metric-compatible face when Arial itself is missing); never null.
    static SharedPointer<IPlatformFont> create(const UTF8String& name, CCoord size, std::int32_t style);

    virtual double getAscent() const = 0;
    virtual double getDescent() const = 0;
    virtual double getLeading() const = 0;
    virtual double getCapHeight() const = 0;
    virtual CCoord getStringWidth(UTF8StringPtr utf8Text, bool antialias = true) const = 0;
};

} // namespace VSTGUI
