// The tools' PNG writer, the same code on every platform over zlib, so a
// render on Windows gives the very bytes of the same render on Linux. It
// writes what libpng's writer writes with its default settings: RGBA of 8 or
// 16 bits, no interlace, each row under the filter whose output has the least
// sum of absolute byte values, zlib at its default level with the filtered
// strategy, a window no larger than the data needs, 8192-byte IDAT chunks,
// and no chunk besides IHDR, IDAT and IEND.
#include "hosts/render/png_file.h"
#include "hosts/render/png_file_open.h"

#include "framework/files/file_path.h"
#include "framework/files/file_replacement.h"
#include "hosts/render/png_rows.h"

#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace aehost {
namespace {

constexpr std::size_t idat_chunk_size = 8192;
constexpr int colour_type_rgba = 6;
// Deflate needs this much window beyond the data to see all of it.
constexpr std::uint64_t deflate_window_margin = 262;

void put_u32(std::uint8_t* at, std::uint32_t value)
{
    at[0] = std::uint8_t(value >> 24);
    at[1] = std::uint8_t(value >> 16);
    at[2] = std::uint8_t(value >> 8);
    at[3] = std::uint8_t(value);
}

class chunk_writer {
public:
    explicit chunk_writer(std::FILE* file) : file_(file) {}

    bool write(const char* type, const std::uint8_t* data, std::size_t size)
    {
        std::uint8_t head[8];
        put_u32(head, std::uint32_t(size));
        std::memcpy(head + 4, type, 4);
        uLong crc = crc32(0L, head + 4, 4);
        if (size)
            crc = crc32(crc, data, uInt(size));
        std::uint8_t tail[4];
        put_u32(tail, std::uint32_t(crc));
        return put(head, 8) && put(data, size) && put(tail, 4);
    }

    bool put(const std::uint8_t* data, std::size_t size)
    {
        if (size && std::fwrite(data, 1, size, file_) != size) {
            error_number_ = errno;
            return false;
        }
        return true;
    }

    int error_number() const { return error_number_; }

private:
    std::FILE* file_;
    int error_number_ = 0;
};

// The smallest window that covers data_size (with deflate's margin), from
// 2^9 up; larger data keep zlib's largest.
int window_bits_for(std::uint64_t data_size)
{
    int bits = 15;
    if (data_size <= 16384) {
        std::uint64_t half = std::uint64_t(1) << (bits - 1);
        while (data_size + deflate_window_margin <= half) {
            half >>= 1;
            --bits;
        }
    }
    // zlib has no 256-byte window.
    return bits < 9 ? 9 : bits;
}

// The stream header names the smallest window that holds the whole data;
// inflate needs no more, whatever deflate used.
void narrow_stream_header(std::uint8_t* header, std::uint64_t data_size)
{
    if (data_size > 16384)
        return;
    unsigned cmf = header[0];
    if ((cmf & 0x0f) != 8 || (cmf & 0xf0) > 0x70)
        return;
    unsigned info = cmf >> 4;
    unsigned half = 1u << (info + 7);
    if (data_size > half)
        return;
    do {
        half >>= 1;
        --info;
    } while (info > 0 && data_size <= half);
    cmf = (cmf & 0x0f) | (info << 4);
    header[0] = std::uint8_t(cmf);
    unsigned flags = header[1] & 0xe0;
    flags += 0x1f - ((cmf << 8) + flags) % 0x1f;
    header[1] = std::uint8_t(flags);
}

// A filtered byte weighs as its distance from zero, read as signed.
std::uint64_t weight(std::uint8_t v)
{
    return v < 128 ? v : 256 - v;
}

// The filters worth trying: a single row has nothing above it, a single
// column nothing to its left.
std::array<bool, 5> filters_for(std::uint32_t width, std::uint32_t height)
{
    std::array<bool, 5> tried{true, true, true, true, true};
    if (height == 1)
        tried[filter_up] = tried[filter_average] = tried[filter_paeth] = false;
    if (width == 1)
        tried[filter_sub] = tried[filter_average] = tried[filter_paeth] = false;
    return tried;
}

// Filters row (raw bytes, previous row prior) into out[1..], out[0] the
// filter type, choosing the lightest of the tried filters; ties go to the
// earlier one.
void filter_row(const std::uint8_t* row, const std::uint8_t* prior, std::size_t size, std::size_t bpp,
                const std::array<bool, 5>& tried, std::vector<std::uint8_t>& out, std::vector<std::uint8_t>& trial)
{
    std::uint64_t best = 0;
    out[0] = filter_none;
    for (std::size_t i = 0; i < size; ++i) {
        out[i + 1] = row[i];
        best += weight(row[i]);
    }
    for (std::uint8_t filter = filter_sub; filter <= filter_paeth; ++filter) {
        if (!tried[filter])
            continue;
        trial[0] = filter;
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < size && sum < best; ++i) {
            const int left = i >= bpp ? row[i - bpp] : 0;
            const int up = prior[i];
            const int up_left = i >= bpp ? prior[i - bpp] : 0;
            std::uint8_t predicted = 0;
            switch (filter) {
            case filter_sub: predicted = std::uint8_t(left); break;
            case filter_up: predicted = std::uint8_t(up); break;
            case filter_average: predicted = std::uint8_t((left + up) / 2); break;
            default: predicted = paeth_predictor(left, up, up_left); break;
            }
            trial[i + 1] = std::uint8_t(row[i] - predicted);
            sum += weight(trial[i + 1]);
        }
        if (sum < best) {
            best = sum;
            out.swap(trial);
        }
    }
}

bool write_png_stream(std::FILE* file, const rgba_image& img, std::string& error)
{
    chunk_writer chunks(file);
    const std::size_t channel_bytes = img.depth == 16 ? 2 : 1;
    const std::size_t bpp = 4 * channel_bytes;
    const std::size_t row_bytes = std::size_t(img.width) * bpp;
    const std::uint64_t data_size = std::uint64_t(row_bytes + 1) * img.height;

    std::uint8_t header[13];
    put_u32(header, img.width);
    put_u32(header + 4, img.height);
    header[8] = std::uint8_t(img.depth);
    header[9] = colour_type_rgba;
    header[10] = header[11] = header[12] = 0;
    if (!chunks.put(png_signature, sizeof png_signature) || !chunks.write("IHDR", header, sizeof header)) {
        error = std::strerror(chunks.error_number());
        return false;
    }

    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits_for(data_size), 8, Z_FILTERED) != Z_OK) {
        error = "out of memory";
        return false;
    }
    std::vector<std::uint8_t> row(row_bytes);
    std::vector<std::uint8_t> prior(row_bytes, 0);
    std::vector<std::uint8_t> filtered(row_bytes + 1);
    std::vector<std::uint8_t> trial(row_bytes + 1);
    std::vector<std::uint8_t> out(idat_chunk_size);
    const std::array<bool, 5> tried = filters_for(img.width, img.height);
    bool first_chunk = true;
    bool ok = true;
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());

    // Sends what deflate produced once a chunk is full, or all of it at the end.
    auto drain = [&](bool finished) {
        const std::size_t produced = out.size() - stream.avail_out;
        if (produced == 0 || (!finished && stream.avail_out != 0))
            return true;
        if (first_chunk) {
            narrow_stream_header(out.data(), data_size);
            first_chunk = false;
        }
        if (!chunks.write("IDAT", out.data(), produced))
            return false;
        stream.next_out = out.data();
        stream.avail_out = uInt(out.size());
        return true;
    };

    for (std::uint32_t y = 0; y < img.height && ok; ++y) {
        if (img.depth == 16) {
            const std::uint16_t* words = img.rgba16.data() + std::size_t(y) * img.width * 4;
            for (std::size_t i = 0; i < row_bytes / 2; ++i) {
                row[2 * i] = std::uint8_t(words[i] >> 8);
                row[2 * i + 1] = std::uint8_t(words[i]);
            }
        } else {
            std::memcpy(row.data(), img.rgba8.data() + std::size_t(y) * row_bytes, row_bytes);
        }
        filter_row(row.data(), prior.data(), row_bytes, bpp, tried, filtered, trial);
        row.swap(prior);
        stream.next_in = filtered.data();
        stream.avail_in = uInt(filtered.size());
        while (ok && stream.avail_in > 0) {
            if (deflate(&stream, Z_NO_FLUSH) != Z_OK)
                ok = false;
            else
                ok = drain(false);
        }
    }
    int status = Z_OK;
    while (ok && status == Z_OK) {
        status = deflate(&stream, Z_FINISH);
        ok = (status == Z_OK || status == Z_STREAM_END) && drain(status == Z_STREAM_END);
    }
    deflateEnd(&stream);
    if (!ok || !chunks.write("IEND", nullptr, 0)) {
        error = chunks.error_number() ? std::strerror(chunks.error_number()) : "compression failed";
        return false;
    }
    return true;
}

} // namespace

bool write_png(const std::string& path, const rgba_image& img, std::string& error)
{
    vx1::file_replacement target(vx1::path_from_utf8(path));
    if (!target.file()) {
        error = target.error();
        return false;
    }
    std::string reason;
    if (!write_png_stream(target.file(), img, reason)) {
        error = "cannot write " + path + ": " + reason;
        return false;
    }
    if (!target.commit()) {
        error = target.error();
        return false;
    }
    return true;
}

} // namespace aehost
