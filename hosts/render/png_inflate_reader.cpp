#include "hosts/render/png_inflate_reader.h"
#include "hosts/render/png_file_open.h"

#include "hosts/render/png_carried_chunks.h"
#include "hosts/render/png_interlace.h"
#include "hosts/render/png_rows.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

namespace aehost {
namespace {

constexpr std::uint32_t max_chunk_length = 0x7fffffffu;
constexpr std::size_t read_block = 1 << 16;

enum colour_type : std::uint8_t { grey = 0, rgb = 2, palette = 3, grey_alpha = 4, rgb_alpha = 6 };

// Any failure of the file's content; the message becomes "<path>: <what>".
struct bad_png : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::uint32_t get_u32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

struct png_header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bit_depth = 0;
    int colour = 0;
    bool interlaced = false;

    int channels() const
    {
        switch (colour) {
        case rgb: return 3;
        case grey_alpha: return 2;
        case rgb_alpha: return 4;
        default: return 1;
        }
    }
    std::size_t bits_per_pixel() const { return std::size_t(channels()) * std::size_t(bit_depth); }
    std::size_t row_bytes(std::uint32_t columns) const { return (std::size_t(columns) * bits_per_pixel() + 7) / 8; }
};

// The chunks of a file, read in order with their CRCs checked.
class chunk_reader {
public:
    // file is read past the signature; file_size is its whole length.
    chunk_reader(std::FILE* file, std::uint64_t file_size)
        : file_(file), file_left_(file_size > png_signature_size ? file_size - png_signature_size : 0)
    {
    }

    // Reads the next chunk's length and type. A length the rest of the file
    // cannot hold is its end, found before anything trusts the length.
    void next()
    {
        std::uint8_t head[8];
        read_exactly(head, 8, png_truncated);
        length_ = get_u32(head);
        if (length_ > max_chunk_length)
            throw bad_png("a chunk is too long");
        if (std::uint64_t(length_) + 4 > file_left_)
            throw bad_png(png_truncated);
        for (int i = 4; i < 8; ++i)
            if (!((head[i] >= 'A' && head[i] <= 'Z') || (head[i] >= 'a' && head[i] <= 'z')))
                throw bad_png("a chunk's type is not four letters");
        std::memcpy(type_, head + 4, 4);
        type_[4] = '\0';
        left_ = length_;
        crc_ = crc32(crc32(0L, nullptr, 0), head + 4, 4);
    }
    bool is(const char* type) const { return std::memcmp(type_, type, 4) == 0; }
    const char* type() const { return type_; }
    // Upper-case first letter: a chunk the image cannot do without.
    bool critical() const { return (type_[0] & 0x20) == 0; }
    std::uint32_t length() const { return length_; }
    std::uint32_t left() const { return left_; }

    // Up to size bytes of the current chunk's data.
    std::size_t data(std::uint8_t* out, std::size_t size)
    {
        size = std::min<std::size_t>(size, left_);
        read_exactly(out, size, png_truncated);
        crc_ = crc32(crc_, out, uInt(size));
        left_ -= std::uint32_t(size);
        return size;
    }
    // Reads the rest of the chunk and its CRC; a damaged critical chunk is
    // an error, a damaged ancillary one is dropped (false).
    bool finish()
    {
        std::uint8_t scratch[4096];
        while (left_ > 0)
            data(scratch, sizeof scratch);
        std::uint8_t stored[4];
        read_exactly(stored, 4, png_truncated);
        if (get_u32(stored) == std::uint32_t(crc_))
            return true;
        if (critical())
            throw bad_png(std::string(type_) + ": CRC error");
        return false;
    }

private:
    void read_exactly(std::uint8_t* out, std::size_t size, const char* why)
    {
        if (size && std::fread(out, 1, size, file_) != size)
            throw bad_png(why);
        file_left_ -= std::min<std::uint64_t>(file_left_, size);
    }

    std::FILE* file_;
    std::uint64_t file_left_;
    std::uint32_t length_ = 0;
    std::uint32_t left_ = 0;
    char type_[5] = {};
    uLong crc_ = 0;
};

// The image data: the IDAT chunks' contents as one inflated stream.
class image_data {
public:
    explicit image_data(chunk_reader& chunks) : chunks_(chunks), input_(read_block)
    {
        if (inflateInit(&stream_) != Z_OK)
            throw std::bad_alloc();
    }
    ~image_data() { inflateEnd(&stream_); }
    image_data(const image_data&) = delete;
    image_data& operator=(const image_data&) = delete;

    void read(std::uint8_t* out, std::size_t size)
    {
        stream_.next_out = out;
        stream_.avail_out = uInt(size);
        while (stream_.avail_out > 0) {
            if (ended_)
                throw bad_png("not enough image data");
            if (stream_.avail_in == 0)
                refill();
            const int status = inflate(&stream_, Z_NO_FLUSH);
            if (status == Z_STREAM_END)
                ended_ = true;
            else if (status == Z_MEM_ERROR)
                throw std::bad_alloc();
            else if (status != Z_OK && status != Z_BUF_ERROR)
                throw bad_png(std::string("image data damaged (") + (stream_.msg ? stream_.msg : "inflate") + ")");
        }
    }

    // Leaves the reader after the last IDAT chunk, its header read.
    void skip_rest()
    {
        chunks_.finish();
        chunks_.next();
        while (chunks_.is("IDAT")) {
            chunks_.finish();
            chunks_.next();
        }
    }

private:
    void refill()
    {
        while (chunks_.left() == 0) {
            chunks_.finish();
            chunks_.next();
            if (!chunks_.is("IDAT"))
                throw bad_png("not enough image data");
        }
        stream_.next_in = input_.data();
        stream_.avail_in = uInt(chunks_.data(input_.data(), input_.size()));
    }

    chunk_reader& chunks_;
    z_stream stream_{};
    std::vector<std::uint8_t> input_;
    bool ended_ = false;
};

void unfilter(std::uint8_t type, std::uint8_t* row, const std::uint8_t* prior, std::size_t size, std::size_t bpp)
{
    if (type > filter_paeth)
        throw bad_png("bad filter type in a row");
    if (type == filter_none)
        return;
    for (std::size_t i = 0; i < size; ++i) {
        const int left = i >= bpp ? row[i - bpp] : 0;
        const int up = prior[i];
        const int up_left = i >= bpp ? prior[i - bpp] : 0;
        switch (type) {
        case filter_sub: row[i] = std::uint8_t(row[i] + left); break;
        case filter_up: row[i] = std::uint8_t(row[i] + up); break;
        case filter_average: row[i] = std::uint8_t(row[i] + (left + up) / 2); break;
        default: row[i] = std::uint8_t(row[i] + paeth_predictor(left, up, up_left)); break;
        }
    }
}

// Turns decoded rows into RGBA of the output depth, the way the libpng reader
// expands them: palette to colour, low-depth grey scaled up, transparency to
// alpha, grey to colour, full alpha where the file has none.
class pixel_converter {
public:
    pixel_converter(const png_header& header) : h_(header)
    {
        palette_.fill({0, 0, 0, 255});
    }

    void set_palette(const std::uint8_t* data, std::size_t entries)
    {
        // Entries beyond what an index of the file's depth can name are
        // dropped, as libpng drops them.
        entries = std::min<std::size_t>(entries, std::size_t(1) << h_.bit_depth);
        for (std::size_t i = 0; i < entries; ++i)
            palette_[i] = {data[3 * i], data[3 * i + 1], data[3 * i + 2], palette_[i][3]};
        palette_size_ = entries;
    }

    // libpng's rule, so both readers give the same image: the first tRNS of
    // the right size for the colour type counts, after the palette for a
    // palette image and never longer than it; any other is passed over.
    void set_transparency(const std::uint8_t* data, std::size_t size)
    {
        if (has_transparency())
            return;
        if (h_.colour == palette) {
            if (size == 0 || size > palette_size_)
                return;
            for (std::size_t i = 0; i < size; ++i)
                palette_[i][3] = data[i];
            has_palette_alpha_ = true;
        } else if (h_.colour == grey && size == 2) {
            key_ = {std::uint16_t(data[0] << 8 | data[1])};
            has_key_ = true;
        } else if (h_.colour == rgb && size == 6) {
            key_ = {std::uint16_t(data[0] << 8 | data[1]), std::uint16_t(data[2] << 8 | data[3]),
                    std::uint16_t(data[4] << 8 | data[5])};
            has_key_ = true;
        }
    }

    bool has_palette() const { return palette_size_ > 0; }
    // Transparency was given: the image has alpha.
    bool has_transparency() const { return has_key_ || has_palette_alpha_; }

    // The sample of channel c of pixel x in a decoded row, at the file's depth.
    std::uint32_t sample(const std::uint8_t* row, std::uint32_t x, int c) const
    {
        const int depth = h_.bit_depth;
        const std::size_t index = std::size_t(x) * std::size_t(h_.channels()) + std::size_t(c);
        if (depth == 16)
            return std::uint32_t(row[2 * index]) << 8 | row[2 * index + 1];
        if (depth == 8)
            return row[index];
        const std::size_t bit = index * std::size_t(depth);
        const int shift = 8 - depth - int(bit % 8);
        return (row[bit / 8] >> shift) & ((1u << depth) - 1);
    }

    // Pixel x of a decoded row as RGBA at the output depth.
    std::array<std::uint16_t, 4> rgba(const std::uint8_t* row, std::uint32_t x) const
    {
        const int depth = h_.bit_depth;
        const std::uint32_t full = depth == 16 ? 0xffff : 0xff;
        switch (h_.colour) {
        case palette: {
            const auto& entry = palette_[sample(row, x, 0)];
            return {entry[0], entry[1], entry[2], entry[3]};
        }
        case grey: {
            const std::uint32_t raw = sample(row, x, 0);
            const std::uint32_t value = depth >= 8 ? raw : raw * (255 / ((1u << depth) - 1));
            const std::uint16_t alpha = has_key_ && raw == key_[0] ? 0 : std::uint16_t(full);
            return {std::uint16_t(value), std::uint16_t(value), std::uint16_t(value), alpha};
        }
        case grey_alpha: {
            const auto value = std::uint16_t(sample(row, x, 0));
            return {value, value, value, std::uint16_t(sample(row, x, 1))};
        }
        case rgb: {
            const std::uint32_t r = sample(row, x, 0), g = sample(row, x, 1), b = sample(row, x, 2);
            const bool keyed = has_key_ && r == key_[0] && g == key_[1] && b == key_[2];
            return {std::uint16_t(r), std::uint16_t(g), std::uint16_t(b), keyed ? std::uint16_t(0) : std::uint16_t(full)};
        }
        default:
            return {std::uint16_t(sample(row, x, 0)), std::uint16_t(sample(row, x, 1)), std::uint16_t(sample(row, x, 2)),
                    std::uint16_t(sample(row, x, 3))};
        }
    }

private:
    const png_header& h_;
    std::array<std::array<std::uint16_t, 4>, 256> palette_{};
    std::size_t palette_size_ = 0;
    std::array<std::uint16_t, 3> key_{};
    bool has_key_ = false;
    bool has_palette_alpha_ = false;
};

png_header read_header(chunk_reader& chunks)
{
    chunks.next();
    if (!chunks.is("IHDR") || chunks.length() != 13)
        throw bad_png("IHDR: missing or damaged");
    std::uint8_t data[13];
    chunks.data(data, 13);
    chunks.finish();
    png_header h;
    h.width = get_u32(data);
    h.height = get_u32(data + 4);
    h.bit_depth = data[8];
    h.colour = data[9];
    if (const std::string refusal = png_size_refusal(h.width, h.height); !refusal.empty())
        throw bad_png(refusal);
    const int d = h.bit_depth;
    bool valid_depth = false;
    switch (h.colour) {
    case grey: valid_depth = d == 1 || d == 2 || d == 4 || d == 8 || d == 16; break;
    case palette: valid_depth = d == 1 || d == 2 || d == 4 || d == 8; break;
    case rgb:
    case grey_alpha:
    case rgb_alpha: valid_depth = d == 8 || d == 16; break;
    default: throw bad_png("invalid colour type");
    }
    if (!valid_depth)
        throw bad_png("invalid bit depth for its colour type");
    if (data[10] != 0 || data[11] != 0 || data[12] > 1)
        throw bad_png("unknown compression, filter or interlace method");
    h.interlaced = data[12] == 1;
    return h;
}

// Decodes the rows of every pass into img, which already has its depth;
// the caller reports a bad_alloc as an image too large for memory.
void decode_rows(const png_header& h, const pixel_converter& convert, image_data& data, rgba_image& img,
                 const png_io_options& options)
{
    const std::size_t bpp = std::max<std::size_t>(1, h.bits_per_pixel() / 8);
    if (std::uint64_t(h.width) * h.height * 4 > std::numeric_limits<std::size_t>::max() / 4)
        throw std::bad_alloc();
    std::array<std::vector<std::uint8_t>, 7> passes8;
    std::array<std::vector<std::uint16_t>, 7> passes16;
    const int pass_count = h.interlaced ? 7 : 1;
    std::uint64_t rows_in_all = 0, rows_done = 0;
    for (int pass = 0; pass < pass_count; ++pass) {
        const adam7_pass p = h.interlaced ? adam7[std::size_t(pass)] : adam7_pass{0, 0, 1, 1};
        rows_in_all += pass_columns(h.width, p) ? pass_rows(h.height, p) : 0;
    }

    std::vector<std::uint8_t> row(h.row_bytes(h.width) + 1);
    std::vector<std::uint8_t> prior(row.size());
    for (int pass = 0; pass < pass_count; ++pass) {
        const adam7_pass p = h.interlaced ? adam7[std::size_t(pass)] : adam7_pass{0, 0, 1, 1};
        const std::uint32_t columns = pass_columns(h.width, p), rows = pass_rows(h.height, p);
        if (columns == 0 || rows == 0)
            continue;
        const std::size_t bytes = h.row_bytes(columns);
        const std::size_t values = std::size_t(columns) * 4;
        const std::uint64_t limit = std::uint64_t(values) * rows;
        std::fill(prior.begin(), prior.end(), 0);
        for (std::uint32_t y = 0; y < rows; ++y) {
            data.read(row.data(), bytes + 1);
            unfilter(row[0], row.data() + 1, prior.data() + 1, bytes, bpp);
            // Memory for a row is taken only once its data has arrived.
            if (img.depth == 16) {
                std::uint16_t* out = grow_by(h.interlaced ? passes16[std::size_t(pass)] : img.rgba16, values, limit);
                for (std::uint32_t i = 0; i < columns; ++i, out += 4) {
                    const auto pixel = convert.rgba(row.data() + 1, i);
                    std::copy(pixel.begin(), pixel.end(), out);
                }
            } else {
                std::uint8_t* out = grow_by(h.interlaced ? passes8[std::size_t(pass)] : img.rgba8, values, limit);
                for (std::uint32_t i = 0; i < columns; ++i, out += 4) {
                    const auto pixel = convert.rgba(row.data() + 1, i);
                    for (int c = 0; c < 4; ++c)
                        out[c] = std::uint8_t(pixel[std::size_t(c)]);
                }
            }
            row.swap(prior);
            if (options.progress && (++rows_done & 63) == 0)
                options.progress(double(rows_done) / double(rows_in_all));
        }
    }
    if (h.interlaced) {
        if (img.depth == 16)
            place_passes(passes16, h.width, h.height, img.rgba16);
        else
            place_passes(passes8, h.width, h.height, img.rgba8);
    }
}

void read_png_file(std::FILE* f, std::uint64_t file_size, rgba_image& img, std::string& error_detail,
                   const png_io_options& options)
{
    chunk_reader chunks(f, file_size);
    const png_header h = read_header(chunks);
    // The pixels a file claims must fit in the compressed data it holds.
    const std::uint64_t least_data =
        std::uint64_t(h.width) * h.height * std::uint64_t(h.channels()) * std::uint64_t(h.bit_depth) / 8;
    if (least_data / max_deflate_ratio > file_size)
        throw bad_png("the file is too short for its " + std::to_string(h.width) + "x" + std::to_string(h.height) +
                      " image (truncated or damaged)");
    pixel_converter convert(h);
    bool seen_palette = false;
    for (;;) {
        chunks.next();
        if (chunks.is("IDAT"))
            break;
        if (chunks.is("IEND"))
            throw bad_png("no image data");
        if (chunks.is("PLTE")) {
            // As libpng: one palette only; a grey image's is passed over, and
            // so is one of a length no palette has that only suggests colours
            // for an RGB image; an empty one is refused.
            if (seen_palette)
                throw bad_png("PLTE: duplicate");
            seen_palette = true;
            const bool whole_entries = chunks.length() % 3 == 0 && chunks.length() / 3 <= 256;
            if (!(h.colour & 2) || (!whole_entries && h.colour != palette)) {
                chunks.finish();
                continue;
            }
            if (!whole_entries || chunks.length() == 0)
                throw bad_png("PLTE: invalid");
            std::uint8_t entries[768];
            chunks.data(entries, chunks.length());
            chunks.finish();
            if (h.colour == palette)
                convert.set_palette(entries, chunks.length() / 3);
            continue;
        }
        if (chunks.is("tRNS") && chunks.length() <= 256) {
            std::uint8_t values[256];
            const std::size_t size = chunks.data(values, chunks.length());
            if (chunks.finish())
                convert.set_transparency(values, size);
            continue;
        }
        if (chunks.critical())
            throw bad_png(std::string("unknown critical chunk"));
        char type[4];
        std::memcpy(type, chunks.type(), 4);
        if (is_carried_chunk(type) && chunks.length() <= max_carried_chunk) {
            std::vector<std::uint8_t> bytes(chunks.length());
            chunks.data(bytes.data(), bytes.size());
            // A damaged chunk is dropped, as libpng drops it.
            if (chunks.finish())
                keep_carried_chunk(img, type, bytes.data(), bytes.size());
            continue;
        }
        chunks.finish();
    }
    if (h.colour == palette && !convert.has_palette())
        throw bad_png("PLTE: missing");
    img.width = h.width;
    img.height = h.height;
    img.depth = h.bit_depth == 16 ? 16 : 8;
    img.alpha = h.colour == grey_alpha || h.colour == rgb_alpha || convert.has_transparency();
    {
        image_data data(chunks);
        try {
            decode_rows(h, convert, data, img, options);
        } catch (const std::bad_alloc&) {
            error_detail = "the " + std::to_string(h.width) + "x" + std::to_string(h.height) +
                           " image is too large for memory";
            throw;
        }
        data.skip_rest();
    }
    // Ancillary chunks after the image are read only for their order.
    while (!chunks.is("IEND")) {
        if (chunks.critical())
            throw bad_png("unexpected critical chunk after the image data");
        chunks.finish();
        chunks.next();
    }
}

} // namespace

bool read_png_with_zlib(const std::string& path, rgba_image& out, std::string& error, const png_io_options& options)
{
    std::uint64_t file_size = 0;
    vx1::input_file f = open_png_file(path, file_size, error);
    if (!f.is_open())
        return false;
    std::string too_large;
    try {
        rgba_image img;
        read_png_file(f.stdio(), file_size, img, too_large, options);
        if (options.progress)
            options.progress(1.0);
        out = std::move(img);
        return true;
    } catch (const bad_png& e) {
        error = path + ": " + e.what();
    } catch (const std::bad_alloc&) {
        error = path + ": " + (too_large.empty() ? std::string("out of memory") : too_large);
    }
    return false;
}

} // namespace aehost
