#pragma once
// Whether standard error is a terminal, where a progress bar can be redrawn
// in place.
namespace cli {

bool stderr_is_terminal();

} // namespace cli
