#pragma once
// The effect's reading of the app-data theme folder.
#include "store/huedial_vault.h"

namespace vx1 {

// Adds the themes of the app-data theme folder to the store's collection.
// The folder is optional: one that cannot be read leaves the collection as
// it was (the built-in theme at least), and why is said once on the
// standard error stream (say_theme_folder_not_used).
void take_in_theme_folder(huedial_vault& vault);

} // namespace vx1
