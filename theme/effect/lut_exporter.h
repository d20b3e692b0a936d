#pragma once
// Hands out the component's current colour table, for LUT export and presets.
#include "framework/ids.h"
#include "theme/lut_data.h"

namespace vx1 {

class lut_exporter : public iobject {
public:
    // False when target is null; otherwise target becomes a copy of the table.
    virtual bool export_lut(lut_data* target) = 0;
};

} // namespace vx1
