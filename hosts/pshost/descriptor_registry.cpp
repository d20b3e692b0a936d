/*
 * Keeps action descriptors as maps from item key to raw bytes, and a registry that stores such
 * maps under text keys, exposing both to the plug-in as two suites of guarded procedures. The
 * descriptor suite makes, fills, queries and frees PIOpaqueActionDescriptor objects and counts the
 * live ones in live_descriptors. The registry suite copies data into and out of whichever
 * descriptor_registry was last given to set_active_registry, and answers bad_request while none is
 * set. The registry reads its file once in its constructor and rewrites the whole file after each
 * change to a persistent entry, unless saves are held.
 */
#include "hosts/pshost/descriptor_registry.h"

#include "hosts/pshost/file_bytes.h"
#include "hosts/pshost/host_call.h"
#include "hosts/pshost/le_bytes.h"
#include "hosts/pshost/ps_failures.h"
#include "framework/files/file_path.h"

#include <atomic>
#include <filesystem>
#include <cstring>
#include <new>

// Completes the type PIActionDescriptor points at, so the procedures can reach data and delete it.
struct PIOpaqueActionDescriptor {
    pshost::descriptor_data data;
};

namespace pshost {
namespace {

constexpr std::uint32_t registry_magic = 0x48445252; // "HDRR"
constexpr std::uintmax_t max_registry_file_size = std::uintmax_t(256) << 20;
constexpr std::uint32_t max_entries = 4096;
constexpr SPErr no_such_key = -1715;
constexpr SPErr bad_request = -1;

// Set by set_active_registry and not owned here; null means no registry.
descriptor_registry* active_registry = nullptr;
std::atomic<long> live_descriptors{0};



// When the failure code is nonzero, *out is left untouched; the count is raised only after a
// successful allocation.
SPErr make(PIActionDescriptor* out)
{
    if (!out)
        return bad_request;
    if (SPErr err = failure_code("Make"))
        return err;
    *out = new (std::nothrow) PIOpaqueActionDescriptor;
    if (!*out)
        return memFullErr;
    ++live_descriptors;
    return kSPNoError;
}

SPErr free_descriptor(PIActionDescriptor d)
{
    if (!d)
        return bad_request;
    delete d;
    --live_descriptors;
    return kSPNoError;
}

SPErr has_key(PIActionDescriptor d, DescriptorKeyID key, Boolean* out)
{
    if (!d || !out)
        return bad_request;
    *out = d->data.count(key) != 0;
    return kSPNoError;
}

SPErr put_data(PIActionDescriptor d, DescriptorKeyID key, std::int32_t length, void* value)
{
    // A zero length with a null value is allowed and stores empty bytes; any earlier bytes under
    // the key are replaced.
    if (!d || length < 0 || (length > 0 && !value))
        return bad_request;
    if (SPErr err = failure_code("PutData"))
        return err;
    const auto* bytes = static_cast<const std::uint8_t*>(value);
    d->data[key].assign(bytes, bytes + length);
    return kSPNoError;
}

SPErr get_data_length(PIActionDescriptor d, DescriptorKeyID key, std::int32_t* length)
{
    if (!d || !length)
        return bad_request;
    if (SPErr err = failure_code("GetDataLength"))
        return err;
    auto it = d->data.find(key);
    if (it == d->data.end())
        return no_such_key;
    *length = std::int32_t(it->second.size());
    return kSPNoError;
}

SPErr get_data(PIActionDescriptor d, DescriptorKeyID key, void* value)
{
    if (!d || !value)
        return bad_request;
    if (SPErr err = failure_code("GetData"))
        return err;
    auto it = d->data.find(key);
    if (it == d->data.end())
        return no_such_key;
    // Every stored byte is copied, so the caller sizes value from get_data_length first.
    std::memcpy(value, it->second.data(), it->second.size());
    return kSPNoError;
}

SPErr register_descriptor(const char* key, PIActionDescriptor d, Boolean persistent)
{
    if (!key || !d || !active_registry)
        return bad_request;
    if (SPErr err = failure_code("Register"))
        return err;
    // Memory the host cannot get throws (answered -108); a false put is a
    // registry file that could not be written.
    return active_registry->put(key, d->data, persistent != 0) ? kSPNoError : SPErr(ioErr);
}

SPErr erase(const char* key)
{
    if (!key || !active_registry)
        return bad_request;
    active_registry->erase(key);
    return kSPNoError;
}

// An absent key still answers kSPNoError, with *out null. Found data is copied into a new
// descriptor, so later registry changes do not reach it; plain new can throw, and guarded answers
// that as -108.
SPErr get(const char* key, PIActionDescriptor* out)
{
    if (!key || !out || !active_registry)
        return bad_request;
    if (SPErr err = failure_code("Get"))
        return err;
    *out = nullptr;
    const descriptor_data* data = active_registry->find(key);
    if (!data)
        return kSPNoError;
    *out = new PIOpaqueActionDescriptor{*data};
    ++live_descriptors;
    return kSPNoError;
}

} // namespace

// An empty path or a missing file starts the registry empty with no error. The file holds the
// magic, an entry count of at most 4096, then for each entry a key length and its bytes, an item
// count of at most 4096, and for each item its key, length and bytes. Entries are parsed into a
// local map, so a damaged file leaves the registry empty.
descriptor_registry::descriptor_registry(std::string file) : file_(std::move(file))
{
    std::error_code ec;
    if (file_.empty() || !std::filesystem::exists(vx1::path_from_utf8(file_), ec))
        return;
    std::vector<std::uint8_t> bytes;
    if (!read_file_capped(file_, max_registry_file_size, bytes, load_error_))
        return;
    byte_reader r{bytes};
    std::uint32_t magic = 0, count = 0;
    std::map<std::string, entry> entries;
    bool ok = r.u32(magic) && magic == registry_magic && r.u32(count) && count <= max_entries;
    for (std::uint32_t i = 0; ok && i < count; ++i) {
        std::uint32_t key_length = 0, items = 0;
        std::vector<std::uint8_t> key;
        ok = r.u32(key_length) && r.take(key_length, key) && r.u32(items) && items <= max_entries;
        entry e;
        // Entries read from the file are persistent, so the next save writes them back.
        e.persistent = true;
        for (std::uint32_t k = 0; ok && k < items; ++k) {
            std::uint32_t item_key = 0, length = 0;
            std::vector<std::uint8_t> data;
            ok = r.u32(item_key) && r.u32(length) && r.take(length, data);
            e.data[item_key] = std::move(data);
        }
        if (ok)
            entries[std::string(key.begin(), key.end())] = std::move(e);
    }
    // Bytes left over after the last entry count as damage too.
    if (!ok || r.at != bytes.size()) {
        load_error_ = file_ + ": the registry file is damaged";
        return;
    }
    entries_ = std::move(entries);
}

const descriptor_data* descriptor_registry::find(const std::string& key) const
{
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second.data;
}

bool descriptor_registry::put(const std::string& key, descriptor_data data, bool persistent)
{
    // The whole entry is replaced. A non-persistent put returns true without writing the file.
    entries_[key] = entry{std::move(data), persistent};
    return !persistent || save();
}

void descriptor_registry::erase(const std::string& key)
{
    // count is checked before operator[], so erasing an absent key does not insert it.
    const bool persistent = entries_.count(key) && entries_[key].persistent;
    entries_.erase(key);
    // The result of save is not returned; a failure shows in save_error().
    if (persistent)
        save();
}

bool descriptor_registry::save()
{
    if (file_.empty())
        return true;
    // While saves are held, the change is only noted and reported as a success; the file is not
    // touched.
    if (held_) {
        held_changes_ = true;
        return true;
    }
    save_error_.clear();
    return write_file_whole(file_, file_bytes(), save_error_);
}

std::vector<std::uint8_t> descriptor_registry::file_bytes() const
{
    std::vector<std::uint8_t> bytes;
    put_u32(bytes, registry_magic);
    std::uint32_t count = 0;
    // The count goes before the entries, so it is worked out first. std::map walks keys in sorted
    // order, so the same entries always give the same bytes.
    for (const auto& [key, e] : entries_)
        count += e.persistent ? 1 : 0;
    put_u32(bytes, count);
    for (const auto& [key, e] : entries_) {
        if (!e.persistent)
            continue;
        put_u32(bytes, std::uint32_t(key.size()));
        bytes.insert(bytes.end(), key.begin(), key.end());
        put_u32(bytes, std::uint32_t(e.data.size()));
        for (const auto& [item_key, data] : e.data) {
            put_u32(bytes, item_key);
            put_u32(bytes, std::uint32_t(data.size()));
            bytes.insert(bytes.end(), data.begin(), data.end());
        }
    }
    return bytes;
}

void set_active_registry(descriptor_registry* registry) { active_registry = registry; }

const PSActionDescriptorProcs5& action_descriptor_suite()
{
    // A function-local static built once, so the returned reference stays valid for the whole
    // process.
    static const PSActionDescriptorProcs5 suite{guarded<make>, guarded<free_descriptor>, guarded<has_key>,
                                                guarded<put_data>, guarded<get_data_length>, guarded<get_data>};
    return suite;
}

const PSDescriptorRegistryProcs1& descriptor_registry_suite()
{
    static const PSDescriptorRegistryProcs1 suite{guarded<register_descriptor>, guarded<erase>, guarded<get>};
    return suite;
}

long live_action_descriptor_count() { return live_descriptors.load(); }

} // namespace pshost
