/*
 * Turns descriptors (lists of keyed, typed items, where an object item holds a further list) into
 * a tagged byte form and back, and serves them to a plug-in through tables of read and write
 * descriptor procedures. A reader is opened on a handle holding that form, parsed whole into a
 * reader_state, and handed out one item at a time by get_key; each typed getter then reads the
 * item get_key last chose. A writer collects items in the order they are put, and on close turns
 * them into a new handle of the same form. Action files put their own magic and a dialog flag in
 * front of that form. The getters and puts first ask failure_code under their own procedure name
 * and return any nonzero code instead of doing the work, while open_descriptors counts readers and
 * writers opened and not yet closed.
 */
#include "hosts/pshost/descriptor_data.h"

#include "hosts/pshost/file_bytes.h"
#include "hosts/pshost/host_call.h"
#include "hosts/pshost/le_bytes.h"
#include "hosts/pshost/ps_handles.h"
#include "hosts/pshost/ps_failures.h"

#include <atomic>
#include <cstring>
#include <new>

namespace pshost {
namespace {

// descriptor_to_bytes writes this word first and descriptor_from_bytes rejects bytes that do not
// start with it; action_magic plays the same part at the head of action files.
constexpr std::uint32_t descriptor_magic = 0x48445344; // "HDSD"
constexpr std::uint32_t action_magic = 0x48445041;     // "HDPA"
// get_items starts at depth 0 and adds one per object, so a descriptor may nest objects 8 deep; a
// ninth nested object fails the whole parse.
constexpr int max_object_depth = 8;
// The cap on the item count of each level, checked as soon as a count is read and before any item
// of that level is parsed.
constexpr std::size_t max_items = 4096;
// 64 MiB (64 shifted left by 20), passed as the cap to read_file_capped.
constexpr std::uintmax_t max_action_file_size = std::uintmax_t(64) << 20;
// A read of the wrong kind: the host cannot give the item as asked.
constexpr OSErr coercion_failed = -1700;

// Raised on each successful open_read or open_write and lowered by close_read and close_write;
// open_descriptor_count reads it.
std::atomic<long> open_descriptors{0};


// Writes a count and then, for each item, its key, its type and a payload sized by that type: a
// float as two u32 (low half first), an integer as one u32, a boolean as one byte, an enumerated
// item as two u32, text as a length and its bytes with no terminator, and an object as its class
// followed by its own count and items. For example, one integer item takes 4 + 4 + 4 + 4 = 16
// bytes, or 20 once descriptor_to_bytes puts the magic in front.
void put_items(std::vector<std::uint8_t>& out, const descriptor& d)
{
    put_u32(out, std::uint32_t(d.size()));
    for (const descriptor_item& item : d) {
        put_u32(out, item.key);
        put_u32(out, item.type);
        switch (item.type) {
        case typeFloat: {
            std::uint64_t bits;
            // The double's bit pattern is copied rather than converted, so the value reads back
            // exactly; 1.0 (bits 0x3FF0000000000000) is written as 0x00000000 and then 0x3FF00000.
            std::memcpy(&bits, &item.number, sizeof bits);
            put_u32(out, std::uint32_t(bits));
            put_u32(out, std::uint32_t(bits >> 32));
            break;
        }
        // The cast keeps the two's complement bits, so -1 is written as 0xFFFFFFFF and get_items
        // casts it back to -1.
        case typeInteger: put_u32(out, std::uint32_t(item.integer)); break;
        case typeBoolean: out.push_back(item.boolean ? 1 : 0); break;
        case typeEnumerated:
            put_u32(out, item.enum_type);
            put_u32(out, item.enum_value);
            break;
        case typeChar:
            put_u32(out, std::uint32_t(item.text.size()));
            out.insert(out.end(), item.text.begin(), item.text.end());
            break;
        case typeObject:
            put_u32(out, item.object_class);
            put_items(out, item.object);
            break;
        default: break;
        }
    }
}


// Reads what put_items wrote into d, and fails on truncated input, an unknown type, a count over
// max_items or nesting past max_object_depth. d may hold a partial list after a failure, so
// callers parse into a local descriptor and move it out only on success.
bool get_items(byte_reader& r, descriptor& d, int depth)
{
    std::uint32_t count = 0;
    // The depth is checked before the count is read, so a nesting that is too deep stops without
    // reading any further bytes.
    if (depth > max_object_depth || !r.u32(count) || count > max_items)
        return false;
    d.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        descriptor_item item;
        if (!r.u32(item.key) || !r.u32(item.type))
            return false;
        switch (item.type) {
        case typeFloat: {
            std::uint32_t lo = 0, hi = 0;
            if (!r.u32(lo) || !r.u32(hi))
                return false;
            const std::uint64_t bits = (std::uint64_t(hi) << 32) | lo;
            std::memcpy(&item.number, &bits, sizeof bits);
            break;
        }
        case typeInteger: {
            std::uint32_t v = 0;
            if (!r.u32(v))
                return false;
            item.integer = std::int32_t(v);
            break;
        }
        case typeBoolean: {
            std::uint8_t v = 0;
            if (!r.u8(v))
                return false;
            item.boolean = v != 0;
            break;
        }
        case typeEnumerated:
            if (!r.u32(item.enum_type) || !r.u32(item.enum_value))
                return false;
            break;
        case typeChar: {
            std::uint32_t length = 0;
            if (!r.u32(length) || !r.text(length, item.text))
                return false;
            break;
        }
        case typeObject:
            // The nested list is read one level deeper, and a failure anywhere inside it fails
            // every enclosing level as well.
            if (!r.u32(item.object_class) || !get_items(r, item.object, depth + 1))
                return false;
            break;
        // An unknown type cannot be skipped, because its payload size is not known.
        default: return false;
        }
        d.push_back(std::move(item));
    }
    return true;
}

// ---- the descriptor procedures

struct reader_state {
    // The descriptor parsed whole at open; it is not changed afterwards, so current stays valid.
    descriptor items;
    // The index of the item the next get_key returns.
    std::size_t next = 0;
    // The item the last get_key returned; it is null until the first get_key.
    const descriptor_item* current = nullptr;
};

// Items in the order they were put; a key put twice is kept twice.
struct writer_state {
    descriptor items;
};

// The handles given to the plug-in are these states' addresses cast to the opaque types, and
// reader_of and writer_of undo that cast.
reader_state* reader_of(PIReadDescriptor r) { return reinterpret_cast<reader_state*>(r); }
writer_state* writer_of(PIWriteDescriptor w) { return reinterpret_cast<writer_state*>(w); }

// The current item when it has the type asked for.
const descriptor_item* current_of(PIReadDescriptor r, DescriptorTypeID type)
{
    reader_state* state = reader_of(r);
    // This is null when there is no reader, get_key has not been called yet, or the type differs.
    // The getters answer null with coercion_failed, so there is no conversion between types: an
    // integer item asked for as a float fails.
    return state && state->current && state->current->type == type ? state->current : nullptr;
}

// The key array is ignored, so every item is returned in stored order. A handle that does not
// parse gives null and is not counted.
PIReadDescriptor open_read(PIDescriptorHandle h, DescriptorKeyIDArray)
{
    if (!h || call_fails("openReadDescriptorProc"))
        return nullptr;
    // nothrow new gives null instead of an exception when memory runs out.
    auto* state = new (std::nothrow) reader_state;
    if (!state || !descriptor_from_handle(h, state->items)) {
        delete state;
        return nullptr;
    }
    ++open_descriptors;
    return reinterpret_cast<PIReadDescriptor>(state);
}

OSErr close_read(PIReadDescriptor r)
{
    if (!r)
        return nilHandleErr;
    // The reader is freed and the count lowered before failure_code is asked, so even a failing
    // close releases it.
    delete reader_of(r);
    --open_descriptors;
    return OSErr(failure_code("closeReadDescriptorProc"));
}

Boolean get_key(PIReadDescriptor r, DescriptorKeyID* key, DescriptorTypeID* type, std::int32_t* flags)
{
    reader_state* state = reader_of(r);
    // Past the last item this returns false, which ends the plug-in's loop; current keeps pointing
    // at the last item.
    if (!state || state->next >= state->items.size())
        return false;
    state->current = &state->items[state->next++];
    if (key)
        *key = state->current->key;
    if (type)
        *type = state->current->type;
    if (flags)
        *flags = 0;
    return true;
}

OSErr get_integer(PIReadDescriptor r, std::int32_t* value)
{
    const descriptor_item* item = current_of(r, typeInteger);
    if (!item || !value)
        return coercion_failed;
    // The type check comes before the failure code, so a wrong type is reported first, and *value
    // is left untouched when either check fails.
    if (OSErr err = OSErr(failure_code("getIntegerProc")))
        return err;
    *value = item->integer;
    return noErr;
}

OSErr get_float(PIReadDescriptor r, double* value)
{
    const descriptor_item* item = current_of(r, typeFloat);
    if (!item || !value)
        return coercion_failed;
    if (OSErr err = OSErr(failure_code("getFloatProc")))
        return err;
    *value = item->number;
    return noErr;
}

OSErr get_boolean(PIReadDescriptor r, Boolean* value)
{
    const descriptor_item* item = current_of(r, typeBoolean);
    if (!item || !value)
        return coercion_failed;
    if (OSErr err = OSErr(failure_code("getBooleanProc")))
        return err;
    *value = item->boolean ? 1 : 0;
    return noErr;
}

OSErr get_text(PIReadDescriptor r, Handle* text)
{
    const descriptor_item* item = current_of(r, typeChar);
    if (!item || !text)
        return coercion_failed;
    if (OSErr err = OSErr(failure_code("getTextProc")))
        return err;
    *text = handle_from_bytes(std::vector<std::uint8_t>(item->text.begin(), item->text.end()));
    return *text ? noErr : memFullErr;
}

OSErr get_enumerated(PIReadDescriptor r, DescriptorEnumID* value)
{
    const descriptor_item* item = current_of(r, typeEnumerated);
    if (!item || !value)
        return coercion_failed;
    if (OSErr err = OSErr(failure_code("getEnumeratedProc")))
        return err;
    *value = item->enum_value;
    return noErr;
}

OSErr get_object(PIReadDescriptor r, DescriptorClassID* type, PIDescriptorHandle* object)
{
    const descriptor_item* item = current_of(r, typeObject);
    if (!item || !object)
        return coercion_failed;
    if (OSErr err = OSErr(failure_code("getObjectProc")))
        return err;
    if (type)
        *type = item->object_class;
    *object = descriptor_to_handle(item->object);
    return *object ? noErr : memFullErr;
}

// Procedures the filter never calls: the host answers that it has no such item.
OSErr get_unit_float(PIReadDescriptor, DescriptorUnitID*, double*) { return coercion_failed; }
OSErr get_handle_item(PIReadDescriptor, Handle*) { return coercion_failed; }
OSErr get_class(PIReadDescriptor, DescriptorClassID*) { return coercion_failed; }
OSErr get_count(PIReadDescriptor, std::uint32_t*) { return coercion_failed; }
OSErr get_string(PIReadDescriptor, char*, std::uint32_t) { return coercion_failed; }
OSErr get_pinned_integer(PIReadDescriptor, std::int32_t, std::int32_t, std::int32_t*) { return coercion_failed; }
OSErr get_pinned_float(PIReadDescriptor, const double*, const double*, double*) { return coercion_failed; }
OSErr get_pinned_unit_float(PIReadDescriptor, const double*, const double*, DescriptorUnitID*, double*)
{
    return coercion_failed;
}

// There is no handle to parse here; when call_fails is true no writer is made and null is
// returned.
PIWriteDescriptor open_write()
{
    if (call_fails("openWriteDescriptorProc"))
        return nullptr;
    auto* state = new (std::nothrow) writer_state;
    // The count is raised only when the allocation succeeded, which matches close_write lowering
    // it once.
    if (state)
        ++open_descriptors;
    return reinterpret_cast<PIWriteDescriptor>(state);
}

OSErr close_write(PIWriteDescriptor w, PIDescriptorHandle* out)
{
    writer_state* state = writer_of(w);
    if (!state || !out)
        return nilHandleErr;
    OSErr err = OSErr(failure_code("closeWriteDescriptorProc"));
    *out = err == noErr ? descriptor_to_handle(state->items) : nullptr;
    // Past the null checks, the writer is freed and uncounted whatever the outcome, so w must not
    // be used after close.
    delete state;
    --open_descriptors;
    // A simulated failure is reported first; otherwise memFullErr when no handle could be made.
    return err != noErr ? err : (*out ? noErr : memFullErr);
}

// Shared by the put procedures. The failure code is asked before appending, so a failed put leaves
// the items as they were.
OSErr put(PIWriteDescriptor w, const char* call, descriptor_item item)
{
    writer_state* state = writer_of(w);
    if (!state)
        return nilHandleErr;
    if (OSErr err = OSErr(failure_code(call)))
        return err;
    state->items.push_back(std::move(item));
    return noErr;
}

OSErr put_integer(PIWriteDescriptor w, DescriptorKeyID key, std::int32_t value)
{
    return put(w, "putIntegerProc", integer_item(key, value));
}

OSErr put_float(PIWriteDescriptor w, DescriptorKeyID key, const double* value)
{
    // A null value pointer is answered with nilHandleErr, without asking the failure code.
    return value ? put(w, "putFloatProc", float_item(key, *value)) : nilHandleErr;
}

OSErr put_boolean(PIWriteDescriptor w, DescriptorKeyID key, Boolean value)
{
    // Any nonzero Boolean is stored as true, and get_boolean gives it back as 1.
    return put(w, "putBooleanProc", boolean_item(key, value != 0));
}

// Text is kept up to its first zero byte, as the C text it is.
OSErr put_text(PIWriteDescriptor w, DescriptorKeyID key, Handle text)
{
    if (!text)
        return nilHandleErr;
    std::vector<std::uint8_t> bytes = handle_bytes(text);
    std::string s(bytes.begin(), bytes.end());
    // For handle bytes 'a','b',0,'c' the text kept is "ab". With no zero byte, the terminator
    // c_str adds keeps every byte.
    s.resize(std::strlen(s.c_str()));
    return put(w, "putTextProc", text_item(key, std::move(s)));
}

OSErr put_enumerated(PIWriteDescriptor w, DescriptorKeyID key, DescriptorEnumTypeID type, DescriptorEnumID value)
{
    return put(w, "putEnumeratedProc", enumerated_item(key, type, value));
}

OSErr put_object(PIWriteDescriptor w, DescriptorKeyID key, DescriptorClassID type, PIDescriptorHandle object)
{
    descriptor_item item;
    item.key = key;
    item.type = typeObject;
    item.object_class = type;
    // The object handle must hold this form, magic included; a null or damaged handle gives
    // coercion_failed and nothing is appended.
    if (!descriptor_from_handle(object, item.object))
        return coercion_failed;
    return put(w, "putObjectProc", std::move(item));
}

OSErr put_unit_float(PIWriteDescriptor, DescriptorKeyID, DescriptorUnitID, const double*) { return coercion_failed; }
OSErr put_handle_item(PIWriteDescriptor, DescriptorKeyID, Handle) { return coercion_failed; }
OSErr put_class(PIWriteDescriptor, DescriptorKeyID, DescriptorClassID) { return coercion_failed; }
OSErr put_count(PIWriteDescriptor, DescriptorKeyID, std::uint32_t) { return coercion_failed; }
OSErr put_string(PIWriteDescriptor, DescriptorKeyID, const char*) { return coercion_failed; }
OSErr put_scoped_object(PIWriteDescriptor, DescriptorKeyID, DescriptorClassID, PIDescriptorHandle)
{
    return coercion_failed;
}

} // namespace

// Each builder sets the key, the type and the one field that type uses, and leaves the rest at
// their defaults.
descriptor_item float_item(DescriptorKeyID key, double value)
{
    descriptor_item item;
    item.key = key;
    item.type = typeFloat;
    item.number = value;
    return item;
}

descriptor_item integer_item(DescriptorKeyID key, std::int32_t value)
{
    descriptor_item item;
    item.key = key;
    item.type = typeInteger;
    item.integer = value;
    return item;
}

descriptor_item boolean_item(DescriptorKeyID key, bool value)
{
    descriptor_item item;
    item.key = key;
    item.type = typeBoolean;
    item.boolean = value;
    return item;
}

descriptor_item enumerated_item(DescriptorKeyID key, DescriptorEnumTypeID type, DescriptorEnumID value)
{
    descriptor_item item;
    item.key = key;
    item.type = typeEnumerated;
    item.enum_type = type;
    item.enum_value = value;
    return item;
}

descriptor_item text_item(DescriptorKeyID key, std::string text)
{
    descriptor_item item;
    item.key = key;
    item.type = typeChar;
    item.text = std::move(text);
    return item;
}

// A linear scan that stops at the first match; put appends, so the earliest of any duplicate keys
// wins.
const descriptor_item* find_item(const descriptor& d, DescriptorKeyID key)
{
    for (const descriptor_item& item : d)
        if (item.key == key)
            return &item;
    return nullptr;
}

// The magic and then put_items; close_write and get_object store this form in handles through
// descriptor_to_handle.
std::vector<std::uint8_t> descriptor_to_bytes(const descriptor& d)
{
    std::vector<std::uint8_t> out;
    put_u32(out, descriptor_magic);
    put_items(out, d);
    return out;
}

bool descriptor_from_bytes(const std::vector<std::uint8_t>& bytes, descriptor& out)
{
    byte_reader r{bytes};
    std::uint32_t magic = 0;
    descriptor d;
    // Bytes left over after the items count as damage, as does a wrong magic; out is untouched on
    // any failure.
    if (!r.u32(magic) || magic != descriptor_magic || !get_items(r, d, 0) || r.at != bytes.size())
        return false;
    out = std::move(d);
    return true;
}

Handle descriptor_to_handle(const descriptor& d) { return handle_from_bytes(descriptor_to_bytes(d)); }

// A null handle gives false without reading anything.
bool descriptor_from_handle(Handle h, descriptor& out) { return h && descriptor_from_bytes(handle_bytes(h), out); }

// The magic, one flag byte (1 with dialog), then a whole descriptor; with no items that is 4 + 1 +
// 4 + 4 = 13 bytes.
std::vector<std::uint8_t> action_file_bytes(const action& a)
{
    std::vector<std::uint8_t> bytes;
    put_u32(bytes, action_magic);
    bytes.push_back(a.with_dialog ? 1 : 0);
    const std::vector<std::uint8_t> values = descriptor_to_bytes(a.values);
    bytes.insert(bytes.end(), values.begin(), values.end());
    return bytes;
}

bool write_action_file(const std::string& path, const action& a, std::string& error)
{
    return write_file_whole(path, action_file_bytes(a), error);
}

bool read_action_file(const std::string& path, action& out, std::string& error)
{
    std::vector<std::uint8_t> bytes;
    if (!read_file_capped(path, max_action_file_size, bytes, error))
        return false;
    // Fewer than 5 bytes leaves no room for the magic and the flag; the magic is put together by
    // hand, low byte first.
    if (bytes.size() < 5 || (std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) |
                             (std::uint32_t(bytes[2]) << 16) | (std::uint32_t(bytes[3]) << 24)) != action_magic) {
        error = path + ": not an action file";
        return false;
    }
    action a;
    a.with_dialog = bytes[4] != 0;
    // The rest must be a whole descriptor with its own magic and nothing after it.
    if (!descriptor_from_bytes(std::vector<std::uint8_t>(bytes.begin() + 5, bytes.end()), a.values)) {
        error = path + ": the action's descriptor is damaged";
        return false;
    }
    // out is assigned only once both parts have parsed.
    out = std::move(a);
    return true;
}

// The entries are positional: each fills the field at its place in ReadDescriptorProcs, so their
// order must follow that structure, and get_handle_item fills two slots. guarded turns any
// exception into a code.
ReadDescriptorProcs read_descriptor_procs()
{
    return {kCurrentReadDescriptorProcsVersion,
            kCurrentReadDescriptorProcsCount,
            guarded<open_read>,
            guarded<close_read>,
            guarded<get_key>,
            guarded<get_integer>,
            guarded<get_float>,
            guarded<get_unit_float>,
            guarded<get_boolean>,
            guarded<get_text>,
            guarded<get_handle_item>,
            guarded<get_enumerated>,
            guarded<get_class>,
            guarded<get_handle_item>,
            guarded<get_object>,
            guarded<get_count>,
            guarded<get_string>,
            guarded<get_pinned_integer>,
            guarded<get_pinned_float>,
            guarded<get_pinned_unit_float>};
}

// The same holds here: put_handle_item and put_class each fill two slots.
WriteDescriptorProcs write_descriptor_procs()
{
    return {kCurrentWriteDescriptorProcsVersion,
            kCurrentWriteDescriptorProcsCount,
            guarded<open_write>,
            guarded<close_write>,
            guarded<put_integer>,
            guarded<put_float>,
            guarded<put_unit_float>,
            guarded<put_boolean>,
            guarded<put_text>,
            guarded<put_handle_item>,
            guarded<put_enumerated>,
            guarded<put_class>,
            guarded<put_handle_item>,
            guarded<put_object>,
            guarded<put_count>,
            guarded<put_string>,
            guarded<put_class>,
            guarded<put_scoped_object>};
}

long open_descriptor_count() { return open_descriptors.load(); }

} // namespace pshost
