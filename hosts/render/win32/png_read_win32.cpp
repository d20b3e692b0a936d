// Windows has no libpng here: the tools read PNG files with the reader over
// zlib, which takes the same files and gives the same pixels.
#include "hosts/render/png_inflate_reader.h"

namespace aehost {

bool read_png(const std::string& path, rgba_image& out, std::string& error, const png_io_options& options)
{
    return read_png_with_zlib(path, out, error, options);
}

} // namespace aehost
