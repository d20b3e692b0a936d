/*
 * Writes 32-bit values as four little-endian bytes and reads them back, along with single bytes,
 * raw byte runs and text, through a cursor over a byte vector. Each reader checks the bound first
 * and returns false without moving the cursor or touching its output when too few bytes remain, so
 * a parser can stop at the first short field.
 */
#pragma once
// Little-endian bytes of the simulated host's own file and handle formats,
// read with a bound check on every step.
#include <cstdint>
#include <string>
#include <vector>

namespace pshost {

inline void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

struct byte_reader {
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;

    bool u32(std::uint32_t& v)
    {
        if (bytes.size() - at < 4)
            return false;
        v = std::uint32_t(bytes[at]) | (std::uint32_t(bytes[at + 1]) << 8) | (std::uint32_t(bytes[at + 2]) << 16) |
            (std::uint32_t(bytes[at + 3]) << 24);
        at += 4;
        return true;
    }
    bool u8(std::uint8_t& v)
    {
        if (at >= bytes.size())
            return false;
        v = bytes[at++];
        return true;
    }
    bool take(std::uint32_t n, std::vector<std::uint8_t>& out)
    {
        // Comparing the bytes left against n, instead of at + n against the size, keeps a count
        // near the 32-bit limit from wrapping the sum. The cursor never passes the size, so the
        // subtraction cannot wrap either.
        if (bytes.size() - at < n)
            return false;
        out.assign(bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + n));
        at += n;
        return true;
    }
    bool text(std::uint32_t n, std::string& out)
    {
        if (bytes.size() - at < n)
            return false;
        out.assign(reinterpret_cast<const char*>(bytes.data()) + at, n);
        at += n;
        return true;
    }
};

} // namespace pshost
