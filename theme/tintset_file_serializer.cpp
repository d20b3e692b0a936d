/*
 * Reads and writes theme containers in little-endian form. On reading, read_entry parses the bytes
 * into a theme_file_entry_v1 through the bounds-checked field_reader, and deserialize then fills
 * the tintset_v1. On writing, serialize builds the entry and write_theme_to_stream emits the head,
 * background, name and fixed-size table records. The file, path, vector and stream entry points
 * all end in one of these two paths. Record 0 is always written as the post-processing slot; on
 * reading it is treated as one only from format 3 on.
 */
#include "theme/tintset_file_serializer.h"

#include <algorithm>
#include <limits>
#include <sstream>
#include <streambuf>

#include "framework/files/file_path.h"
#include "framework/files/file_replacement.h"
#include "framework/files/input_file.h"
#include "theme/lut_record.h"

namespace vx1 {

// The container as it sits in memory between the byte stream and the theme.
struct theme_file_entry_v1 {
    struct record {
        float angle = 0.0f;
        // Read and kept, but deserialize does not use it.
        std::uint16_t edge = 0;
        // Always set after reading; on writing it is empty for an absent post-processing table.
        std::shared_ptr<tintset_v1::lut_type> table;
    };
    std::uint32_t magic = 0;
    std::uint32_t format_version = 0;
    // Formats before 2 store no theme version, so it stays 1 for them.
    std::uint32_t theme_version = 1;
    std::uint32_t uid = 0;
    std::vector<char> background;
    std::string name;
    std::vector<record> records;
};

namespace {

constexpr std::size_t u32_size = 4;
constexpr std::size_t u16_size = 2;
// From this format on, a theme version follows the format field.
constexpr std::uint32_t first_versioned_format = 2;
// From this format on, record 0 is the post-processing slot rather than an anchor.
constexpr std::uint32_t first_post_processing_format = 3;
constexpr std::size_t max_name_bytes = std::numeric_limits<std::uint16_t>::max();
// Counts the post-processing record too, which is why fits_container needs fewer anchors than
// this.
constexpr std::size_t max_records = std::numeric_limits<std::uint16_t>::max();
// 1 MiB per step while reading a blob.
constexpr std::size_t background_chunk = 1u << 20;

// Read-only stream over bytes in memory, seekable so that the reader can
// check lengths against what is left.
class memory_streambuf : public std::streambuf {
public:
    memory_streambuf(const char* data, std::size_t size)
    {
        // setg takes non-const pointers; no put area is set, so the bytes are only read.
        char* p = const_cast<char*>(data);
        setg(p, p, p + size);
    }

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override
    {
        if (!(which & std::ios_base::in))
            return pos_type(off_type(-1));
        // The offset is relative to the start of the buffer, the current read position or the end,
        // according to dir.
        const off_type base = dir == std::ios_base::beg   ? 0
                              : dir == std::ios_base::cur ? gptr() - eback()
                                                          : egptr() - eback();
        const off_type target = base + off;
        // Refuses positions before the start or past the end. Seeking exactly to the end is
        // allowed, which the size measurement in field_reader relies on.
        if (target < 0 || target > egptr() - eback())
            return pos_type(off_type(-1));
        setg(eback(), eback() + target, egptr());
        return pos_type(target);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override
    {
        return seekoff(off_type(pos), std::ios_base::beg, which);
    }
};

// Bounds-checked reading: every field is read whole or the read fails, and a
// declared length is compared with the bytes left (when the stream can tell)
// before anything is allocated for it.
class field_reader {
public:
    explicit field_reader(std::istream& in) : in_(in)
    {
        // When the position is unknown, left_ stays unknown and only the read counts guard each
        // field.
        const auto here = in_.tellg();
        if (here == std::istream::pos_type(-1))
            return;
        in_.seekg(0, std::ios_base::end);
        const auto end = in_.tellg();
        // Returns to where reading is to begin after measuring the end.
        in_.seekg(here);
        // If the end could not be found, the error state is cleared so that reading can still
        // proceed with an unknown size.
        if (end != std::istream::pos_type(-1) && in_)
            left_ = static_cast<std::uint64_t>(end - here);
        else
            in_.clear();
    }

    // With an unknown size every length passes. With 10 bytes left, has(12) is false.
    bool has(std::uint64_t n) const { return left_ == unknown || n <= left_; }

    bool bytes(void* out, std::size_t n)
    {
        if (!has(n))
            return false;
        in_.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
        // A short read leaves the stream failed, so every later field fails as well.
        if (static_cast<std::size_t>(in_.gcount()) != n)
            return false;
        if (left_ != unknown)
            left_ -= n;
        return true;
    }

    bool u16(std::uint16_t& v)
    {
        std::uint8_t b[u16_size];
        if (!bytes(b, sizeof b))
            return false;
        v = le::get_u16(b);
        return true;
    }

    bool u32(std::uint32_t& v)
    {
        std::uint8_t b[u32_size];
        if (!bytes(b, sizeof b))
            return false;
        v = le::get_u32(b);
        return true;
    }

    // Grows the buffer chunk by chunk so that a false length on a stream of
    // unknown size fails at its end instead of allocating the claimed size.
    bool blob(std::vector<char>& out, std::uint64_t n)
    {
        if (!has(n))
            return false;
        out.clear();
        while (out.size() < n) {
            // For n = 2,500,000 the steps are 1,048,576, 1,048,576 and 402,848 bytes.
            const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(n - out.size(), background_chunk));
            const std::size_t at = out.size();
            out.resize(at + step);
            // On failure, out keeps whatever was resized and read so far.
            if (!bytes(out.data() + at, step))
                return false;
        }
        return true;
    }

private:
    static constexpr std::uint64_t unknown = std::numeric_limits<std::uint64_t>::max();
    std::istream& in_;
    std::uint64_t left_ = unknown;
};

void write_u16(std::ostream& out, std::uint16_t v)
{
    std::uint8_t b[u16_size];
    le::put_u16(b, v);
    out.write(reinterpret_cast<const char*>(b), sizeof b);
}

void write_u32(std::ostream& out, std::uint32_t v)
{
    std::uint8_t b[u32_size];
    le::put_u32(b, v);
    out.write(reinterpret_cast<const char*>(b), sizeof b);
}

// Lengths that do not fit their fields would make a container that reads back
// as something else; such a theme is not written.
bool fits_container(const tintset_v1& theme)
{
    // The anchor limit is strict because serialize adds the post-processing record, so anchors + 1
    // must fit the u16 record count.
    return theme.get_name().size() <= max_name_bytes && theme.get_luts().size() < max_records &&
           theme.get_background_raw_data_length() <= std::numeric_limits<std::uint32_t>::max();
}

bool read_entry(std::istream& in, theme_file_entry_v1& entry)
{
    field_reader read(in);
    if (!read.u32(entry.magic) || !read.u32(entry.format_version))
        return false;
    // Any nonzero format with the right magic is accepted here.
    if (entry.magic != tintset_file_serializer_v1::magic || entry.format_version == 0)
        return false;
    // Set explicitly so that formats without a version field read as version 1.
    entry.theme_version = 1;
    if (entry.format_version >= first_versioned_format && !read.u32(entry.theme_version))
        return false;

    std::uint32_t background_size = 0;
    if (!read.u32(entry.uid) || !read.u32(background_size) || !read.blob(entry.background, background_size))
        return false;

    std::uint16_t name_size = 0;
    std::vector<char> name;
    // The name is a u16 length followed by that many raw bytes, up to 65,535.
    if (!read.u16(name_size) || !read.blob(name, name_size))
        return false;
    entry.name.assign(name.begin(), name.end());

    std::uint16_t count = 0;
    // Checks every record up front when the size is known. Three records need 3 × 393,224 =
    // 1,179,672 bytes.
    if (!read.u16(count) || !read.has(static_cast<std::uint64_t>(count) * lut_record_size))
        return false;
    // One buffer is reused for every record.
    std::vector<std::uint8_t> record(lut_record_size);
    entry.records.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        if (!read.bytes(record.data(), record.size()))
            return false;
        // Each record gets its own new table, with alpha 1 in every cell.
        entry.records.push_back(
            {read_lut_record_angle(record.data()), le::get_u16(record.data() + 4), read_lut_record_table(record.data())});
    }
    return true;
}

} // namespace

bool tintset_file_serializer_v1::read_theme_from_file(tintset_v1& theme, const std::string& path)
{
    // The path string is taken as UTF-8.
    return read_theme_from_path(theme, path_from_utf8(path));
}

bool tintset_file_serializer_v1::write_theme_to_file(const tintset_v1& theme, const std::string& path)
{
    return write_theme_to_path(theme, path_from_utf8(path));
}

bool tintset_file_serializer_v1::read_theme_from_path(tintset_v1& theme, const std::filesystem::path& path)
{
    // Opened without waiting: a FIFO or a device is refused, never read.
    input_file_stream in(path);
    // Files above file_size_limit are refused before any byte is parsed.
    if (!in || in.file().size() > file_size_limit)
        return false;
    return read_theme_from_stream(theme, in);
}

std::uint64_t tintset_file_serializer_v1::container_size(const tintset_v1& theme)
{
    // A return of 0 means the theme cannot be written.
    if (!fits_container(theme))
        return 0;
    // magic, format, version, uid and background length; the name's and the
    // record count's lengths; the post-processing record and the anchors'.
    constexpr std::uint64_t fixed_bytes = 5 * u32_size + 2 * u16_size;
    // With a 5-byte name, no background and 2 anchors: 24 + 5 + 3 × 393,224 = 1,179,701. The +1
    // counts the post-processing record that is always written.
    return fixed_bytes + theme.get_background_raw_data_length() + theme.get_name().size() +
           (theme.get_luts().size() + 1) * std::uint64_t{lut_record_size};
}

bool tintset_file_serializer_v1::read_identity_from_path(const std::filesystem::path& path, std::uint32_t& uid,
                                                         std::uint32_t& version)
{
    input_file_stream in(path);
    if (!in)
        return false;
    // Reads only the head, with no size limit, and never reads the background.
    field_reader read(in);
    std::uint32_t file_magic = 0;
    std::uint32_t format = 0;
    std::uint32_t theme_version = 1;
    if (!read.u32(file_magic) || !read.u32(format) || file_magic != magic || format == 0)
        return false;
    if (format >= first_versioned_format && !read.u32(theme_version))
        return false;
    // On any failure before this point uid and version are left unchanged, and version is only set
    // after uid is read.
    if (!read.u32(uid))
        return false;
    version = theme_version;
    return true;
}

bool tintset_file_serializer_v1::write_theme_to_path(const tintset_v1& theme, const std::filesystem::path& path)
{
    // Checked before anything is written, so that an existing file is not
    // touched for a theme that cannot be written.
    if (!fits_container(theme))
        return false;
    std::ostringstream bytes;
    // The whole container is built in memory first, so the file is written in a single call.
    if (!write_theme_to_stream(theme, bytes))
        return false;
    const std::string container = std::move(bytes).str();
    // The error text is not passed on; the caller only sees false.
    std::string error;
    // Imports go to the theme folder, whose clean-up at a start spares a
    // locked write in progress.
    return write_whole_file(path, container.data(), container.size(), error, special_target::refuse,
                            temporary_lock::held);
}

bool tintset_file_serializer_v1::read_theme_from_vector(tintset_v1& theme, const std::vector<std::uint8_t>& data,
                                                        std::uint64_t offset)
{
    // An offset equal to the size gives an empty stream, which then fails at the magic.
    if (offset > data.size())
        return false;
    memory_streambuf buffer(reinterpret_cast<const char*>(data.data()) + offset, data.size() - offset);
    std::istream in(&buffer);
    return read_theme_from_stream(theme, in);
}

bool tintset_file_serializer_v1::read_theme_from_stream(tintset_v1& theme, std::istream& in)
{
    theme_file_entry_v1 entry;
    // The theme is changed only after the whole entry has parsed, so a failed read leaves it
    // untouched.
    if (!read_entry(in, entry))
        return false;
    return deserialize(theme, entry);
}

bool tintset_file_serializer_v1::write_theme_to_stream(const tintset_v1& theme, std::ostream& out)
{
    // Checked here too, because stream callers do not go through write_theme_to_path.
    if (!fits_container(theme))
        return false;
    const auto entry = serialize(theme);

    write_u32(out, entry->magic);
    write_u32(out, entry->format_version);
    write_u32(out, entry->theme_version);
    write_u32(out, entry->uid);
    // fits_container has already limited this length to the u32 range.
    write_u32(out, static_cast<std::uint32_t>(entry->background.size()));
    out.write(entry->background.data(), static_cast<std::streamsize>(entry->background.size()));
    write_u16(out, static_cast<std::uint16_t>(entry->name.size()));
    out.write(entry->name.data(), static_cast<std::streamsize>(entry->name.size()));
    // Includes the post-processing record and stays at most 65,535 because of fits_container.
    write_u16(out, static_cast<std::uint16_t>(entry->records.size()));

    std::vector<std::uint8_t> record(lut_record_size);
    for (const auto& r : entry->records) {
        // write_lut_record leaves the reserved bytes and a missing table's cells untouched.
        // Without this reset, a null post-processing record would carry the previous record's
        // cells.
        std::fill(record.begin(), record.end(), std::uint8_t{0});
        write_lut_record(record.data(), r.angle, r.edge, r.table.get());
        out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    }
    // The stream's state reflects any failed write above.
    return static_cast<bool>(out);
}

std::unique_ptr<theme_file_entry_v1> tintset_file_serializer_v1::serialize(const tintset_v1& theme)
{
    auto entry = std::make_unique<theme_file_entry_v1>();
    entry->magic = magic;
    entry->format_version = format_version;
    entry->theme_version = theme.get_version();
    entry->uid = theme.get_uuid();
    const char* background = theme.get_background_raw_data();
    if (background)
        entry->background.assign(background, background + theme.get_background_raw_data_length());
    entry->name = theme.get_name();

    const auto post = theme.get_post_processing_lut();
    // Angle 1 with a table, or −1 with no table and zeroed cells; the edge is always 32.
    entry->records.push_back({post ? post_processing_present : post_processing_absent, tintset_v1::LUTDIM, post});
    for (const auto& anchor : theme.get_luts())
        entry->records.push_back({anchor.angle, tintset_v1::LUTDIM, anchor.lut});
    return entry;
}

bool tintset_file_serializer_v1::deserialize(tintset_v1& theme, const theme_file_entry_v1& entry)
{
    // set_head_info takes the uid before the version.
    theme.set_head_info(entry.name, entry.uid, entry.theme_version);
    theme.set_background_data(entry.background);
    for (std::size_t i = 0; i < entry.records.size(); ++i) {
        const auto& r = entry.records[i];
        if (i == 0 && entry.format_version >= first_post_processing_format) {
            // Only a positive angle installs a table, so the −1 absent marker is skipped. For
            // formats before 3, record 0 is added as an anchor.
            if (r.angle > 0.0f)
                theme.set_post_processing_lut(r.table);
            continue;
        }
        // Anchors are appended to any already in the theme and are not checked here;
        // is_self_consistent reports whether they can be blended.
        theme.add_anchor_lut(r.table, r.angle);
    }
    return true;
}

} // namespace vx1
