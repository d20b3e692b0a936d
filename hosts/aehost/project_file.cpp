/*
 * Saves one effect instance as a little-endian binary project and loads it back into a new
 * instance of a host. The layout is a magic tag, format number, application id, sequence size and
 * sequence bytes. Then come a control count and one 16-byte record per control: type, value as a
 * double, and a packed colour. Loading checks every size against caps and against the bytes
 * actually read, and applies only controls the new instance has with the same type. A file whose
 * length differs from what its records account for is rejected.
 */
#include "hosts/aehost/project_file.h"

#include "hosts/aehost/host_memory.h"

#include "framework/files/file_path.h"
#include "framework/files/file_replacement.h"
#include "framework/files/input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>


namespace aehost {
namespace {

constexpr char project_magic[4] = {'H', 'D', 'A', 'P'};
constexpr std::uint32_t project_format = 1;
// 64 MiB, which is 67,108,864 bytes of sequence data at most.
constexpr std::uint32_t max_sequence_size = 64u << 20;
constexpr std::uint32_t max_params = 1024;

// Least significant byte first, so 0x01020304 is written as 04 03 02 01.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

void put_f64(std::vector<std::uint8_t>& out, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // A double is stored as its raw bits, low 32 bits first, so it reads back bit for bit.
    put_u32(out, std::uint32_t(bits));
    put_u32(out, std::uint32_t(bits >> 32));
}

struct reader {
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;
    bool ok = true;

    std::uint32_t u32()
    {
        // A short read clears ok and returns 0 without moving at, so every later read also fails.
        // Callers can therefore check ok once after a group of reads.
        if (at + 4 > bytes.size()) {
            ok = false;
            return 0;
        }
        std::uint32_t v = std::uint32_t(bytes[at]) | (std::uint32_t(bytes[at + 1]) << 8) |
                          (std::uint32_t(bytes[at + 2]) << 16) | (std::uint32_t(bytes[at + 3]) << 24);
        at += 4;
        return v;
    }
    double f64()
    {
        std::uint64_t bits = u32();
        bits |= std::uint64_t(u32()) << 32;
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
};

constexpr std::uint64_t project_header_size = 16; // magic, format, application, sequence size
constexpr std::uint64_t control_record_size = 16;  // type, value, colour
// With the caps this is 16 + 67,108,864 + 4 + 16,384 = 67,125,268 bytes, the largest file a
// project within the caps can be.
constexpr std::uint64_t max_project_size =
    project_header_size + max_sequence_size + 4 + std::uint64_t(max_params) * control_record_size;

bool read_project_bytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error)
{
    std::vector<char> read;
    std::string reason;
    // The size cap goes to the reader, and each file_problem it reports becomes an error message
    // that names the path.
    switch (vx1::read_whole_file(vx1::path_from_utf8(path), read, max_project_size, &reason)) {
    case vx1::file_problem::none:
        bytes.assign(read.begin(), read.end());
        return true;
    case vx1::file_problem::too_large: error = path + " is too large for a project of this host"; return false;
    case vx1::file_problem::not_regular:
        error = path + " is not a project file (" + reason + ")";
        return false;
    case vx1::file_problem::read_failed: error = "cannot read " + path + ": " + reason; return false;
    default: error = "cannot open " + path + ": " + reason; return false;
    }
}

std::string shown_value(double v)
{
    char text[32];
    // %g keeps messages short: 0.5 shows as 0.5 and 1000000 as 1e+06.
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// The value a control holds, whatever its type.
double control_value(const PF_ParamDef& def)
{
    switch (def.param_type) {
    case PF_Param_FLOAT_SLIDER: return def.u.fs_d.value;
    case PF_Param_SLIDER: return def.u.sd.value;
    case PF_Param_POPUP: return def.u.pd.value;
    case PF_Param_CHECKBOX: return def.u.bd.value;
    // Types without a numeric value, colours included, are stored as 0.
    default: return 0;
    }
}

} // namespace

bool save_project(const std::string& path, const ae_host& host, const effect_instance& inst, std::string& error)
{
    std::vector<std::uint8_t> out(project_magic, project_magic + 4);
    put_u32(out, project_format);
    put_u32(out, host.appl_id());
    std::vector<std::uint8_t> sequence = handle_bytes(inst.sequence_data);
    // Sizes are written as 32 bits; load_project refuses a sequence over max_sequence_size.
    put_u32(out, std::uint32_t(sequence.size()));
    out.insert(out.end(), sequence.begin(), sequence.end());
    put_u32(out, std::uint32_t(inst.params.size()));
    for (const PF_ParamDef& def : inst.params) {
        put_u32(out, std::uint32_t(def.param_type));
        put_f64(out, control_value(def));
        // Alpha goes into the low byte, then red, green and blue; every other control stores 0
        // here.
        const PF_Pixel& c = def.u.cd.value;
        put_u32(out, def.param_type == PF_Param_COLOR
                         ? std::uint32_t(c.alpha) | (std::uint32_t(c.red) << 8) | (std::uint32_t(c.green) << 16) |
                               (std::uint32_t(c.blue) << 24)
                         : 0);
    }
    return vx1::write_whole_file(vx1::path_from_utf8(path), out.data(), out.size(), error);
}

std::unique_ptr<effect_instance> load_project(const std::string& path, ae_host& host, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    if (!read_project_bytes(path, bytes, error))
        return nullptr;
    if (bytes.size() < 4 || std::memcmp(bytes.data(), project_magic, 4) != 0) {
        error = path + " is not a project of this host";
        return nullptr;
    }
    reader in{bytes, 4};
    std::uint32_t format = in.u32();
    in.u32(); // the application it was saved in; any host may open it
    std::uint32_t sequence_size = in.u32();
    // Checking sequence_size against the cap first keeps in.at + sequence_size small. The last
    // test rejects a size that runs past the end of the file.
    if (!in.ok || format != project_format || sequence_size > max_sequence_size ||
        in.at + sequence_size > bytes.size()) {
        error = path + ": damaged project (sequence data)";
        return nullptr;
    }
    std::vector<std::uint8_t> sequence(bytes.begin() + std::ptrdiff_t(in.at),
                                       bytes.begin() + std::ptrdiff_t(in.at + sequence_size));
    in.at += sequence_size;
    std::uint32_t count = in.u32();
    if (!in.ok || count > max_params) {
        error = path + ": damaged project (controls)";
        return nullptr;
    }
    // The instance is made only after the header parses. On any later error the unique_ptr
    // destroys it when the function returns.
    auto inst = host.new_instance();
    for (std::uint32_t i = 0; i < count; ++i) {
        auto type = PF_ParamType(std::int32_t(in.u32()));
        double value = in.f64();
        std::uint32_t colour = in.u32();
        if (!in.ok) {
            error = path + ": damaged project (controls)";
            return nullptr;
        }
        // Record 0 is always skipped, as is any record past the instance's control count or with a
        // different type. Its bytes have already been read, so the records after it stay aligned.
        if (i == 0 || i >= inst->params.size() || inst->params[i].param_type != type)
            continue; // a control this version of the effect does not have
        if (type == PF_Param_COLOR) {
            // Unpacks in the order save_project packed: low byte alpha, then red, green and blue.
            ae_host::set_color(*inst, int(i), {std::uint8_t(colour), std::uint8_t(colour >> 8),
                                               std::uint8_t(colour >> 16), std::uint8_t(colour >> 24)});
            continue;
        }
        double lo = 0, hi = 0;
        // A value is applied only when value_range reports a range; otherwise it is read and
        // dropped. A value that set_value rejects fails the whole load, with a message such as
        // holds 150, outside 0 to 100.
        if (ae_host::value_range(*inst, int(i), lo, hi) && !ae_host::set_value(*inst, int(i), value)) {
            error = path + ": damaged project (control \"" + inst->params[i].name + "\" holds " +
                    shown_value(value) + ", outside " + shown_value(lo) + " to " + shown_value(hi) + ")";
            return nullptr;
        }
    }
    // Read exactly, as the registry is: a size field that is off or bytes
    // after the last control mean the file is not what was saved, and
    // misread controls must not pass for a project with default values.
    if (in.at != bytes.size()) {
        error = path + ": damaged project (its size does not match its contents)";
        return nullptr;
    }
    // An empty sequence leaves sequence_data as new_instance set it.
    if (!sequence.empty()) {
        inst->sequence_data = handle_from_bytes(sequence);
        // Without its sequence data the effect would be handed no project at all.
        if (!inst->sequence_data) {
            error = "not enough memory to open " + path;
            return nullptr;
        }
    }
    return inst;
}

} // namespace aehost
