// The tools' PNG writer, the same code on every platform over zlib, so a
// render on Windows gives the very bytes of the same render on Linux: RGBA,
// or RGB for an image without alpha, 8 or 16 bits, no interlace, every row
// under the Paeth filter, deflate in its run-length mode, 8192-byte IDAT
// chunks, the carried chunks between IHDR and the image data. The rows are
// cut into blocks of about 1 MiB of filtered data that are filtered and
// compressed on all threads at once, each primed with the 32 KiB of data
// before it and ended on a byte boundary, and joined into one zlib stream
// with the checksums combined: the bytes depend on the image alone, never on
// the number of threads. An image within one block is one plain zlib stream
// whose header names the smallest window that covers it.
#include "hosts/render/png_file.h"
#include "hosts/render/png_file_open.h"

#include "framework/files/file_path.h"
#include "framework/files/file_replacement.h"
#include "hosts/render/png_rows.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace aehost {
namespace {

constexpr std::size_t idat_chunk_size = 8192;
constexpr int colour_type_rgb = 2;
constexpr int colour_type_rgba = 6;
// Filtered bytes compressed as one block; an image within one block is
// written as libpng writes it.
constexpr std::size_t block_bytes = std::size_t(1) << 20;
// Deflate's window: what a block is primed with from the data before it.
constexpr std::size_t dictionary_bytes = 32768;
// Filtered photographs hold few long repeats: deflate's run-length mode
// (matches at distance one, then Huffman codes) compresses them about as
// well as its full search, several times faster.
constexpr int compression_level = 6; // zlib's default; the mode decides
constexpr int compression_strategy = Z_RLE;
constexpr int memory_level = 8;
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

// Every row goes under the Paeth filter: for photographs it is the best
// single filter, and one fixed filter costs a fifth of trying all five. The
// first row has nothing above it, so its Paeth is a plain left difference.
void paeth_filter_row(const std::uint8_t* row, const std::uint8_t* prior, std::size_t size, std::size_t bpp,
                      std::uint8_t* out)
{
    out[0] = filter_paeth;
    ++out;
    const std::size_t head = std::min(bpp, size);
    for (std::size_t i = 0; i < head; ++i)
        out[i] = std::uint8_t(row[i] - prior[i]);
    for (std::size_t i = head; i < size; ++i)
        out[i] = std::uint8_t(row[i] - paeth_predictor(row[i - bpp], prior[i], prior[i - bpp]));
}

// The image's rows as PNG stores them: samples big-endian, RGB or RGBA.
class png_rows {
public:
    explicit png_rows(const rgba_image& img)
        : img_(img), channels_(img.alpha ? 4 : 3), sample_bytes_(img.depth == 16 ? 2 : 1),
          row_bytes_(std::size_t(img.width) * channels_ * sample_bytes_)
    {
    }
    std::size_t row_bytes() const { return row_bytes_; }
    std::size_t pixel_bytes() const { return channels_ * sample_bytes_; }

    void row(std::uint32_t y, std::uint8_t* out) const
    {
        const std::size_t pixels = img_.width;
        if (img_.depth == 16) {
            const std::uint16_t* in = img_.rgba16.data() + std::size_t(y) * pixels * 4;
            for (std::size_t x = 0; x < pixels; ++x, in += 4)
                for (std::size_t c = 0; c < channels_; ++c, out += 2) {
                    out[0] = std::uint8_t(in[c] >> 8);
                    out[1] = std::uint8_t(in[c]);
                }
            return;
        }
        const std::uint8_t* in = img_.rgba8.data() + std::size_t(y) * pixels * 4;
        if (channels_ == 4) {
            std::memcpy(out, in, pixels * 4);
            return;
        }
        for (std::size_t x = 0; x < pixels; ++x, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }

private:
    const rgba_image& img_;
    std::size_t channels_;
    std::size_t sample_bytes_;
    std::size_t row_bytes_;
};

// Filters rows one after the other, each against the one before it.
class row_filter {
public:
    explicit row_filter(const png_rows& rows)
        : rows_(rows), raw_(rows.row_bytes()), prior_(rows.row_bytes(), 0), filtered_(rows.row_bytes() + 1)
    {
    }
    // Starts at row y: the row before it is read as its prior.
    void start_at(std::uint32_t y)
    {
        if (y == 0)
            std::fill(prior_.begin(), prior_.end(), 0);
        else
            rows_.row(y - 1, prior_.data());
    }
    // The next row filtered: its filter type, then its bytes.
    const std::vector<std::uint8_t>& next(std::uint32_t y)
    {
        rows_.row(y, raw_.data());
        paeth_filter_row(raw_.data(), prior_.data(), raw_.size(), rows_.pixel_bytes(), filtered_.data());
        raw_.swap(prior_);
        return filtered_;
    }

private:
    const png_rows& rows_;
    std::vector<std::uint8_t> raw_, prior_, filtered_;
};

struct compressed_block {
    std::vector<std::uint8_t> bytes;
    uLong adler = 1;
    std::uint64_t size = 0; // filtered bytes it holds
};

// Deflates into out[used..], growing out as needed (out's size is its room).
bool deflate_into(z_stream& stream, int flush, std::vector<std::uint8_t>& out, std::size_t& used)
{
    for (;;) {
        if (out.size() - used < 4096)
            out.resize(out.size() * 2 + 65536);
        stream.next_out = out.data() + used;
        stream.avail_out = uInt(out.size() - used);
        const int status = deflate(&stream, flush);
        used = out.size() - stream.avail_out;
        if (status == Z_STREAM_END)
            return true;
        if (status != Z_OK && status != Z_BUF_ERROR)
            return false;
        // Done once deflate took all input and left room unused.
        if (stream.avail_in == 0 && stream.avail_out != 0)
            return flush != Z_FINISH;
    }
}

// Rows [first, end) filtered and compressed as one block: the whole zlib
// stream when it is the only block, else raw deflate primed with the data
// before it and ended on a byte boundary (the last one ending the stream).
// Throws bad_alloc; false when zlib fails.
bool compress_block(const rgba_image& img, const png_rows& rows, std::uint32_t first, std::uint32_t end,
                    bool only, bool last, compressed_block& block)
{
    const std::uint64_t filtered_row = rows.row_bytes() + 1;
    const std::uint64_t data_size = filtered_row * img.height;
    z_stream stream{};
    const int window_bits = only ? window_bits_for(data_size) : -15;
    if (deflateInit2(&stream, compression_level, Z_DEFLATED, window_bits, memory_level, compression_strategy) != Z_OK)
        throw std::bad_alloc();
    struct end_on_return {
        z_stream& s;
        ~end_on_return() { deflateEnd(&s); }
    } ender{stream};
    row_filter filter(rows);
    if (first > 0) {
        const std::uint32_t before = std::uint32_t(std::min<std::uint64_t>(first, (dictionary_bytes + filtered_row - 1) / filtered_row));
        std::vector<std::uint8_t> history;
        history.reserve(std::size_t(before * filtered_row));
        filter.start_at(first - before);
        for (std::uint32_t y = first - before; y < first; ++y) {
            const auto& r = filter.next(y);
            history.insert(history.end(), r.begin(), r.end());
        }
        const std::size_t keep = std::min(history.size(), dictionary_bytes);
        if (deflateSetDictionary(&stream, history.data() + history.size() - keep, uInt(keep)) != Z_OK)
            return false;
    } else {
        filter.start_at(0);
    }
    std::size_t used = 0;
    block.bytes.resize(std::size_t(std::min<std::uint64_t>(deflateBound(&stream, uLong(filtered_row * (end - first))),
                                                           std::uint64_t(block_bytes) * 2)));
    for (std::uint32_t y = first; y < end; ++y) {
        const auto& r = filter.next(y);
        block.adler = adler32(block.adler, r.data(), uInt(r.size()));
        block.size += r.size();
        stream.next_in = const_cast<Bytef*>(r.data());
        stream.avail_in = uInt(r.size());
        if (!deflate_into(stream, Z_NO_FLUSH, block.bytes, used))
            return false;
    }
    if (!deflate_into(stream, last ? Z_FINISH : Z_SYNC_FLUSH, block.bytes, used))
        return false;
    block.bytes.resize(used);
    if (only && !block.bytes.empty())
        narrow_stream_header(block.bytes.data(), data_size);
    return true;
}

// The zlib header of a stream with a 32 KiB window, as zlib writes it for
// the run-length mode.
void put_stream_header(std::uint8_t* out)
{
    const unsigned level_flags = 0; // zlib's mark for its fastest modes
    unsigned header = (0x78u << 8) | (level_flags << 6);
    header += 31 - header % 31;
    out[0] = std::uint8_t(header >> 8);
    out[1] = std::uint8_t(header);
}

// Compressed bytes into IDAT chunks of idat_chunk_size.
class idat_writer {
public:
    explicit idat_writer(chunk_writer& chunks) : chunks_(chunks) { pending_.reserve(idat_chunk_size); }
    bool add(const std::uint8_t* data, std::size_t size)
    {
        while (size > 0) {
            const std::size_t take = std::min(size, idat_chunk_size - pending_.size());
            pending_.insert(pending_.end(), data, data + take);
            data += take;
            size -= take;
            if (pending_.size() == idat_chunk_size && !flush())
                return false;
        }
        return true;
    }
    bool flush()
    {
        if (pending_.empty())
            return true;
        const bool ok = chunks_.write("IDAT", pending_.data(), pending_.size());
        pending_.clear();
        return ok;
    }

private:
    chunk_writer& chunks_;
    std::vector<std::uint8_t> pending_;
};

// Blocks made on worker threads and handed to the caller in order, at most
// a few ahead of the one it waits for, so memory stays small.
class block_pipeline {
public:
    block_pipeline(std::size_t count, unsigned threads, std::function<bool(std::size_t, compressed_block&)> make)
        : make_(std::move(make)), done_(count), window_(std::size_t(threads) * 2)
    {
        for (unsigned i = 0; i < threads && i < count; ++i) {
            try {
                workers_.emplace_back([this] { work(); });
            } catch (const std::exception&) {
                break; // fewer threads, or the caller's own (no thread or no memory for one)
            }
        }
        if (workers_.empty())
            window_ = 0;
    }
    ~block_pipeline()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : workers_)
            t.join();
    }

    // Block i (taken in order), or null when making it failed.
    std::unique_ptr<compressed_block> take(std::size_t i, bool& out_of_memory)
    {
        if (workers_.empty()) {
            try {
                auto block = std::make_unique<compressed_block>();
                return make_(i, *block) ? std::move(block) : nullptr;
            } catch (const std::bad_alloc&) {
                out_of_memory = true;
                return nullptr;
            }
        }
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return done_[i] || failed_; });
        out_of_memory = out_of_memory_;
        if (failed_)
            return nullptr;
        std::unique_ptr<compressed_block> block = std::move(done_[i]);
        taken_ = i + 1;
        changed_.notify_all();
        return block;
    }

private:
    void work()
    {
        for (;;) {
            std::size_t i;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || failed_ || next_ >= done_.size() || next_ < taken_ + window_; });
                if (stop_ || failed_ || next_ >= done_.size())
                    return;
                i = next_++;
            }
            // Nothing may leave a worker: an exception there ends the process.
            std::unique_ptr<compressed_block> block;
            bool ok = false, no_memory = false;
            try {
                block = std::make_unique<compressed_block>();
                ok = make_(i, *block);
            } catch (const std::bad_alloc&) {
                no_memory = true;
            } catch (const std::exception&) {
            }
            std::lock_guard<std::mutex> lock(mutex_);
            if (ok)
                done_[i] = std::move(block);
            else {
                failed_ = true;
                out_of_memory_ = out_of_memory_ || no_memory;
            }
            changed_.notify_all();
        }
    }

    std::function<bool(std::size_t, compressed_block&)> make_;
    std::vector<std::unique_ptr<compressed_block>> done_;
    std::size_t window_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0, taken_ = 0;
    bool stop_ = false, failed_ = false, out_of_memory_ = false;
};

bool write_png_stream(std::FILE* file, const rgba_image& img, std::string& error, const png_io_options& options)
{
    chunk_writer chunks(file);
    const png_rows rows(img);
    const std::uint64_t filtered_row = rows.row_bytes() + 1;

    std::uint8_t header[13];
    put_u32(header, img.width);
    put_u32(header + 4, img.height);
    header[8] = std::uint8_t(img.depth);
    header[9] = img.alpha ? colour_type_rgba : colour_type_rgb;
    header[10] = header[11] = header[12] = 0;
    bool ok = chunks.put(png_signature, sizeof png_signature) && chunks.write("IHDR", header, sizeof header);
    for (const png_chunk& chunk : img.chunks)
        if (ok && chunk.type.size() == 4 && is_carried_chunk(chunk.type.c_str()))
            ok = chunks.write(chunk.type.c_str(), chunk.data.data(), chunk.data.size());
    if (!ok) {
        error = std::strerror(chunks.error_number());
        return false;
    }

    const std::uint32_t rows_per_block = std::uint32_t(std::clamp<std::uint64_t>(block_bytes / filtered_row, 1, img.height));
    const std::size_t blocks = (std::size_t(img.height) + rows_per_block - 1) / rows_per_block;
    const bool only = blocks == 1;
    unsigned threads = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    if (blocks < 2)
        threads = 0;
    block_pipeline pipeline(blocks, threads, [&](std::size_t i, compressed_block& block) {
        const std::uint32_t first = std::uint32_t(i) * rows_per_block;
        const std::uint32_t end = std::uint32_t(std::min<std::uint64_t>(img.height, std::uint64_t(first) + rows_per_block));
        return compress_block(img, rows, first, end, only, i + 1 == blocks, block);
    });

    idat_writer idat(chunks);
    uLong adler = 1;
    if (!only) {
        std::uint8_t stream_header[2];
        put_stream_header(stream_header);
        ok = idat.add(stream_header, 2);
    }
    bool out_of_memory = false;
    for (std::size_t i = 0; i < blocks && ok; ++i) {
        std::unique_ptr<compressed_block> block = pipeline.take(i, out_of_memory);
        if (!block) {
            error = out_of_memory ? "not enough memory to compress the image" : "compression failed";
            return false;
        }
        ok = idat.add(block->bytes.data(), block->bytes.size());
        adler = adler32_combine(adler, block->adler, z_off_t(block->size));
        if (options.progress)
            options.progress(double(i + 1) / double(blocks));
    }
    if (ok && !only) {
        std::uint8_t trailer[4];
        put_u32(trailer, std::uint32_t(adler));
        ok = idat.add(trailer, 4);
    }
    if (!ok || !idat.flush() || !chunks.write("IEND", nullptr, 0)) {
        error = std::strerror(chunks.error_number());
        return false;
    }
    return true;
}

} // namespace

bool write_png(const std::string& path, const rgba_image& img, std::string& error, const png_io_options& options)
{
    vx1::file_replacement target(vx1::path_from_utf8(path));
    if (!target.file()) {
        error = target.error();
        return false;
    }
    std::string reason;
    bool written = false;
    try {
        written = write_png_stream(target.file(), img, reason, options);
    } catch (const std::bad_alloc&) {
        reason = "not enough memory";
    }
    if (!written) {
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
