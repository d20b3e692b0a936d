#pragma once
// The tools write PNG files only: an output whose name says another format
// (out.jpg, out.tif) would get PNG bytes under a misleading name, so it is
// refused before any work. A FIFO, a device or one of the process's
// descriptors (/dev/stdout, /dev/fd/N, whatever file a redirection opened
// there) is written as it is, whatever its name.
#include <string>

namespace cli {

// Empty when path may receive a PNG file, else the message (naming path).
std::string png_output_refusal(const std::string& path);

} // namespace cli
