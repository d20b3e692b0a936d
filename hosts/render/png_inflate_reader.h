#pragma once
// A PNG reader over zlib alone, for platforms without libpng (Windows). It
// takes every kind of PNG the libpng reader takes and gives the same RGBA,
// with the same limits: sides up to 65536, a file too short for its claimed
// size refused before memory is taken, memory following the rows decoded.
#include <string>

#include "hosts/render/png_file.h"

namespace aehost {

bool read_png_with_zlib(const std::string& path, rgba_image& out, std::string& error,
                        const png_io_options& options = {});

} // namespace aehost
