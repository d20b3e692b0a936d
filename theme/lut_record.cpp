/*
 * Writes and reads the fixed-size table record. write_lut_record fills the 8-byte head and, when a
 * table is given, 12 bytes of r, g, b per cell. The readers take the angle from the first four
 * bytes and rebuild a table from the cell bytes, setting alpha to 1 because alpha is not stored.
 */
#include "theme/lut_record.h"

namespace vx1 {

void write_lut_record(std::uint8_t* record, float angle, std::uint16_t edge,
                      const tintset_v1::lut_type* table)
{
    le::put_f32(record, angle);
    le::put_u16(record + 4, edge);
    // Without a table, the cell bytes stay exactly as the caller left them.
    if (!table)
        return;
    std::uint8_t* p = record + lut_record_head_size;
    for (const tColorARGB& c : table->cells) {
        le::put_f32(p, c.r);
        le::put_f32(p + 4, c.g);
        le::put_f32(p + 8, c.b);
        p += 12;
    }
}

float read_lut_record_angle(const std::uint8_t* record)
{
    return le::get_f32(record);
}

std::shared_ptr<tintset_v1::lut_type> read_lut_record_table(const std::uint8_t* record)
{
    // Starts from identity, but every cell is overwritten by the loop below.
    auto table = std::make_shared<tintset_v1::lut_type>(lut_init::identity);
    const std::uint8_t* p = record + lut_record_head_size;
    for (tColorARGB& c : table->cells) {
        c = {1.0f, le::get_f32(p), le::get_f32(p + 4), le::get_f32(p + 8)};
        p += 12;
    }
    return table;
}

} // namespace vx1
