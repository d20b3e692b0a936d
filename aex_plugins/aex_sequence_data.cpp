/*
 * Reads and writes the sequence header as little-endian 32-bit words at fixed offsets, so the
 * stored bytes do not depend on the machine's byte order, and finds the live component named by a
 * header's id. The 64-bit id is stored as its low word followed by its high word. Both header
 * functions touch the whole header, so callers must first make sure the buffer holds at least
 * header_size bytes.
 */
#include "aex_plugins/aex_sequence_data.h"

namespace vx1 {
namespace {

// Byte 0 is the lowest: the bytes 01 02 03 04 give 0x04030201.
std::uint32_t read_u32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

void write_u32(std::uint8_t* p, std::uint32_t v)
{
    // Mirror of read_u32: the lowest byte is written first.
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

} // namespace

aex_sequence_header read_sequence_header(const std::uint8_t* bytes)
{
    using namespace aex_sequence_data;
    aex_sequence_header h;
    h.magic = read_u32(bytes + magic_offset);
    // The unsigned word becomes an int32, so a stored value of 0x80000000 or more comes back
    // negative.
    h.state_size = std::int32_t(read_u32(bytes + state_size_offset));
    h.id = instance_id(read_u32(bytes + instance_id_offset)) |
           (instance_id(read_u32(bytes + instance_id_offset + 4)) << 32);
    return h;
}

void write_sequence_header(std::uint8_t* bytes, const aex_sequence_header& header)
{
    using namespace aex_sequence_data;
    write_u32(bytes + magic_offset, header.magic);
    write_u32(bytes + state_size_offset, std::uint32_t(header.state_size));
    write_u32(bytes + instance_id_offset, std::uint32_t(header.id));
    write_u32(bytes + instance_id_offset + 4, std::uint32_t(header.id >> 32));
}

// A null pointer gives null; otherwise the header's id is looked up in live_components.
std::shared_ptr<icomponent_v1> find_component(const std::uint8_t* header)
{
    if (!header)
        return nullptr;
    return live_components().find(read_sequence_header(header).id);
}

} // namespace vx1
