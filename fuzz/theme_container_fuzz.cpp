// Theme containers ("1vkq"): the seekable stream, the forward-only stream
// and the vector readers agree, a refused
// container leaves the theme as it was, and what was read writes and reads
// back the same.
#include <sstream>

#include "fuzz/fuzz_support.h"
#include "theme/tintset_file_serializer.h"

using vx1::tintset_file_serializer_v1;
using vx1::tintset_v1;

namespace {

// A stream that cannot seek or tell, as a pipe or a download would be: the
// reader cannot learn the length in advance.
class forward_only_buffer : public std::streambuf {
public:
    forward_only_buffer(const std::uint8_t* data, std::size_t size)
    {
        char* p = const_cast<char*>(reinterpret_cast<const char*>(data));
        setg(p, p, p + size);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const tintset_v1 before = huedial_fuzz::sentinel_theme();

    tintset_v1 from_stream = before;
    std::istringstream in(bytes);
    const bool stream_ok = tintset_file_serializer_v1::read_theme_from_stream(from_stream, in);

    tintset_v1 from_pipe = before;
    forward_only_buffer pipe_buffer(data, size);
    std::istream pipe(&pipe_buffer);
    const bool pipe_ok = tintset_file_serializer_v1::read_theme_from_stream(from_pipe, pipe);

    tintset_v1 from_vector = before;
    const std::vector<std::uint8_t> vec(data, data + size);
    const bool vector_ok = tintset_file_serializer_v1::read_theme_from_vector(from_vector, vec, 0);

    // The same container behind a few bytes of something else, read at its offset.
    std::vector<std::uint8_t> shifted(3, 0xA5);
    shifted.insert(shifted.end(), data, data + size);
    tintset_v1 from_offset = before;
    const bool offset_ok = tintset_file_serializer_v1::read_theme_from_vector(from_offset, shifted, 3);

    FUZZ_CHECK(stream_ok == vector_ok);
    FUZZ_CHECK(offset_ok == vector_ok);
    FUZZ_CHECK(pipe_ok == vector_ok);
    FUZZ_CHECK(huedial_fuzz::same_theme(from_pipe, from_vector));
    FUZZ_CHECK(huedial_fuzz::same_theme(from_stream, from_vector));
    FUZZ_CHECK(huedial_fuzz::same_theme(from_offset, from_vector));
    if (!stream_ok) {
        FUZZ_CHECK(huedial_fuzz::same_theme(from_stream, before));
        return 0;
    }

    // Readers add to the theme they are given; callers give a new one.
    tintset_v1 read;
    std::istringstream in_again(bytes);
    FUZZ_CHECK(tintset_file_serializer_v1::read_theme_from_stream(read, in_again));

    // Write, read, write again: the theme and the bytes stay the same.
    std::ostringstream first;
    FUZZ_CHECK(tintset_file_serializer_v1::write_theme_to_stream(read, first));
    tintset_v1 again;
    std::istringstream reread(first.str());
    FUZZ_CHECK(tintset_file_serializer_v1::read_theme_from_stream(again, reread));
    FUZZ_CHECK(huedial_fuzz::same_theme(again, read));
    std::ostringstream second;
    FUZZ_CHECK(tintset_file_serializer_v1::write_theme_to_stream(again, second));
    FUZZ_CHECK(first.str() == second.str());
    return 0;
}
