#pragma once
// The plug-ins keep their themes and presets in the vendor's folder of the
// user's configuration (APPDATA, else $XDG_CONFIG_HOME or ~/.config, then
// "Vexmora"). When a plug-in fails and that folder is what it could not
// read or write, the tools say so in words (the plug-ins themselves only
// return an error number).
#include <string>

namespace cli {

// Empty when the vendor folder and its theme folder, where they exist, can
// be listed and written; else "the configuration folder <path> cannot be
// <read|written>: <reason>".
std::string config_folder_problem();

} // namespace cli
