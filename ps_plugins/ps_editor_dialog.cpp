// The filter's editor dialog. This build carries no editor window yet: a run
// with the dialog goes on as one without it, so the settings that the
// registry and the descriptor brought are rendered as they stand.
#include "ps_plugins/ps_selectors.h"

namespace vx1 {

bool ps_run_editor(filter_globals&) { return true; }

} // namespace vx1
