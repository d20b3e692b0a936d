// .3dl files through an in-memory stream and from disk (see lut_file_checks.h).
#include "fuzz/lut_file_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    huedial_fuzz::check_lut_reader(
        data, size, [](std::istream& in, bool* success) { return vx1::read_3dl_lut(in, success); },
        [](const std::string& path, bool* success) { return vx1::read_3dl_lut(path, success); }, "input.3dl");
    return 0;
}
