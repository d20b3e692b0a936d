// The scripting descriptor: one item per visible parameter under its key,
// then the whole state as hexadecimal text under 'VxSt'.
#include "framework/component.h"
#include "framework/parameter.h"
#include "ps_plugins/ps_descriptor_keys.h"
#include "ps_plugins/ps_global_component.h"
#include "ps_plugins/ps_host_memory.h"
#include "ps_plugins/ps_stored_state.h"

#include <string_view>
#include <vector>

namespace vx1 {
namespace {

// True when the hidden flag bit is set; such parameters are neither written nor listed as keys to
// read.
bool is_hidden(iparameter_v1& p) { return (p.get_flags() & parameter_flag::hidden) != 0; }

bool enumerated(const tParameterValue& v)
{
    // The range size is taken in 64 bits so a range as wide as the int32 span cannot overflow;
    // e.g. min 2, max 5 gives 4 values, enumerated when max_enumerated_values is 4 or more.
    return std::int64_t(v.max.as_int) - v.min.as_int + 1 <= max_enumerated_values;
}

bool read_table_complete(const ReadDescriptorProcs& r) noexcept
{
    // Every read procedure used here must be non-null, so the callers below call them without
    // checking each one.
    return r.openReadDescriptorProc && r.closeReadDescriptorProc && r.getKeyProc && r.getIntegerProc &&
           r.getFloatProc && r.getUnitFloatProc && r.getBooleanProc && r.getTextProc && r.getAliasProc &&
           r.getEnumeratedProc && r.getClassProc && r.getSimpleReferenceProc && r.getObjectProc &&
           r.getCountProc && r.getStringProc && r.getPinnedIntegerProc && r.getPinnedFloatProc &&
           r.getPinnedUnitFloatProc;
}

bool write_table_complete(const WriteDescriptorProcs& w) noexcept
{
    return w.openWriteDescriptorProc && w.closeWriteDescriptorProc && w.putIntegerProc && w.putFloatProc &&
           w.putUnitFloatProc && w.putBooleanProc && w.putTextProc && w.putAliasProc && w.putEnumeratedProc &&
           w.putClassProc && w.putSimpleReferenceProc && w.putObjectProc && w.putCountProc && w.putStringProc &&
           w.putScopedClassProc && w.putScopedObjectProc;
}

void dispose(filter_globals& g, Handle h)
{
    // A null handle or a host without a dispose procedure makes this a no-op.
    if (h && g.record->handleProcs && g.record->handleProcs->disposeProc)
        g.record->handleProcs->disposeProc(h);
}

void write_colour(const WriteDescriptorProcs& w, filter_globals& g, PIWriteDescriptor writer, std::uint32_t key,
                  const tParameterValue& v)
{
    PIWriteDescriptor colour = w.openWriteDescriptorProc();
    if (!colour)
        return;
    const color_components c = get_color_field(v.value);
    // Components 1 to 3 are scaled to 0..255 and truncated, e.g. 0.5 gives 127; only the last
    // put's status is checked.
    w.putIntegerProc(colour, colour_red_key, std::int32_t(c[1] * 255.0f));
    w.putIntegerProc(colour, colour_green_key, std::int32_t(c[2] * 255.0f));
    if (w.putIntegerProc(colour, colour_blue_key, std::int32_t(c[3] * 255.0f)) != noErr)
        return;
    PIDescriptorHandle object = nullptr;
    // The nested descriptor is closed into a handle, which is then stored as one object item of
    // colour_object_class under the parameter's key.
    if (w.closeWriteDescriptorProc(colour, &object) != noErr || !object)
        return;
    if (w.putObjectProc(writer, key, colour_object_class, object) == noErr)
        dispose(g, object);
}

// Reads the object item of a colour parameter; the status of the reads.
OSErr read_colour(const ReadDescriptorProcs& r, filter_globals& g, PIReadDescriptor reader, iparameter_v1& p)
{
    DescriptorClassID type = 0;
    // host_handle receives the object handle from the host and releases it at reset or scope end.
    host_handle object(g);
    OSErr status = r.getObjectProc(reader, &type, object.put());
    if (!object.get())
        return status;
    // The key list ends with 0, as the open procedure takes it.
    const DescriptorKeyID keys[] = {colour_red_key, colour_green_key, colour_blue_key, 0};
    if (PIReadDescriptor colour = r.openReadDescriptorProc(object.get(), keys)) {
        // Closes the nested reader if an exception leaves this block; dismissed below so the
        // normal close happens once with its status kept.
        at_scope_exit close_on_failure([&] { r.closeReadDescriptorProc(colour); });
        std::int32_t rgb[3] = {0, 0, 0};
        DescriptorKeyID key = 0;
        DescriptorTypeID item_type = 0;
        std::int32_t flags = 0;
        while (r.getKeyProc(colour, &key, &item_type, &flags)) {
            // A failed read stops the loop at the next key, keeping that read's code.
            if (status != noErr)
                break;
            if (key == colour_red_key)
                status = r.getIntegerProc(colour, &rgb[0]);
            else if (key == colour_green_key)
                status = r.getIntegerProc(colour, &rgb[1]);
            else if (key == colour_blue_key)
                status = r.getIntegerProc(colour, &rgb[2]);
        }
        close_on_failure.dismiss();
        const OSErr closed = r.closeReadDescriptorProc(colour);
        if (status == noErr) {
            status = closed;
            tParameterValue v = p.get_value();
            color_components c = get_color_field(v.value);
            // Missing channels keep their zero start, e.g. an object with only red 255 gives
            // components 1.0, 0, 0; component 0 keeps the parameter's current value.
            c[1] = float(rgb[0]) / 255.0f;
            c[2] = float(rgb[1]) / 255.0f;
            c[3] = float(rgb[2]) / 255.0f;
            set_color_field(v.value, c);
            p.set_value(v, true);
        }
    }
    // The object handle is released before returning whatever the reads gave.
    object.reset();
    // A missing item is not reported to the host as a failure.
    if (status != noErr && status != errMissingParameter)
        g.set_result(status);
    return status;
}

// Reads the item under the reader's current key into p; the read's status.
OSErr read_value(const ReadDescriptorProcs& r, filter_globals& g, PIReadDescriptor reader, iparameter_v1& p)
{
    // Starting from the current value keeps min, max and other fields; only the read field
    // changes, and only on noErr.
    tParameterValue v = p.get_value();
    OSErr status = noErr;
    switch (p.get_type()) {
    case parameter_type::continuous: {
        double d = 0;
        status = r.getFloatProc(reader, &d);
        if (status == noErr) {
            set_float_field(v.value, float(d));
            p.set_value(v, true);
        }
        break;
    }
    case parameter_type::integral:
        if (enumerated(v)) {
            DescriptorEnumID code = 0;
            status = r.getEnumeratedProc(reader, &code);
            // A code outside the fifteen leaves the parameter as it is.
            if (status == noErr)
                if (std::optional<std::int32_t> index = enumeration_index(code)) {
                    // The code maps to an index from the range's start, e.g. min 2 and index 3
                    // give 5.
                    set_int_field(v.value, v.min.as_int + *index);
                    p.set_value(v, true);
                }
        } else {
            std::int32_t i = 0;
            status = r.getIntegerProc(reader, &i);
            if (status == noErr) {
                set_int_field(v.value, i);
                p.set_value(v, true);
            }
        }
        break;
    case parameter_type::boolean: {
        Boolean b = 0;
        status = r.getBooleanProc(reader, &b);
        if (status == noErr) {
            set_bool_field(v.value, b != 0);
            p.set_value(v, true);
        }
        break;
    }
    case parameter_type::color: status = read_colour(r, g, reader, p); break;
    // Other parameter types read nothing and report noErr.
    default: break;
    }
    return status;
}

} // namespace

bool descriptor_procedures_available(const FilterRecord* record) noexcept
{
    if (!record || !record->descriptorParameters)
        return false;
    const PIDescriptorParameters& d = *record->descriptorParameters;
    // The versions must match exactly while the counts may exceed the current ones, and both
    // tables must be complete.
    return d.descriptorParametersVersion == kCurrentDescriptorParametersVersion && d.readDescriptorProcs &&
           d.writeDescriptorProcs &&
           d.readDescriptorProcs->readDescriptorProcsVersion == kCurrentReadDescriptorProcsVersion &&
           d.readDescriptorProcs->numReadDescriptorProcs >= kCurrentReadDescriptorProcsCount &&
           d.writeDescriptorProcs->writeDescriptorProcsVersion == kCurrentWriteDescriptorProcsVersion &&
           d.writeDescriptorProcs->numWriteDescriptorProcs >= kCurrentWriteDescriptorProcsCount &&
           read_table_complete(*d.readDescriptorProcs) && write_table_complete(*d.writeDescriptorProcs);
}

Handle to_hex_handle(filter_globals& g, const byte_vector& bytes)
{
    const HandleProcs* procs = g.record ? g.record->handleProcs : nullptr;
    if (bytes.empty() || !procs || !procs->newProc || !procs->lockProc)
        return nullptr;
    // Two characters per byte plus a trailing zero, e.g. 3 bytes give a 7-byte handle; the size
    // must fit the int32 the new procedure takes.
    const std::string text = to_hex_text(bytes);
    if (text.size() + 1 > std::size_t(INT32_MAX))
        return nullptr;
    Handle h = procs->newProc(std::int32_t(text.size() + 1));
    if (!h)
        return nullptr;
    Ptr p = procs->lockProc(h, false);
    if (!p) {
        // Handed over without its text, the handle would record nothing.
        procs->disposeProc(h);
        return nullptr;
    }
    std::copy(text.begin(), text.end(), p);
    p[text.size()] = 0;
    procs->unlockProc(h);
    return h;
}

bool from_hex_text(filter_globals& g, Handle text, byte_vector& out)
{
    const HandleProcs* procs = g.record ? g.record->handleProcs : nullptr;
    if (!text || !procs || !procs->getSizeProc || !procs->lockProc)
        return false;
    const std::int32_t size = procs->getSizeProc(text);
    // Each byte takes two characters, so an odd or empty size is refused and out is left
    // untouched.
    if (size <= 0 || size % 2 != 0)
        return false;
    Ptr p = procs->lockProc(text, false);
    if (!p)
        return false;
    std::optional<byte_vector> bytes;
    {
        // The handle is unlocked even if decoding throws.
        at_scope_exit unlock([&] { procs->unlockProc(text); });
        bytes = from_hex_chars(std::string_view(p, std::size_t(size)));
    }
    if (!bytes)
        return false;
    out = std::move(*bytes);
    return true;
}

std::int16_t write_script_descriptor(filter_globals& g)
{
    icomponent_v1* component = get_component();
    // Without a component nothing can be recorded, which is reported as state not loaded; a host
    // without descriptor procedures records nothing and reports noErr.
    if (!component)
        return errPlugInStateNotLoaded;
    if (!descriptor_procedures_available(g.record))
        return noErr;
    PIDescriptorParameters& params = *g.record->descriptorParameters;
    const WriteDescriptorProcs& w = *params.writeDescriptorProcs;
    // The host makes no writer only when it cannot get the memory.
    PIWriteDescriptor writer = w.openWriteDescriptorProc();
    if (!writer)
        return memFullErr;
    // A writer abandoned on a failed allocation is closed, and what it held
    // given back, so the host can let it go.
    at_scope_exit abandon_writer([&] {
        PIDescriptorHandle dropped = nullptr;
        w.closeWriteDescriptorProc(writer, &dropped);
        dispose(g, dropped);
    });

    // A value the host had no memory for would leave the action without it.
    OSErr status = noErr;
    // Only memFullErr from a put is kept; other put failures let the descriptor be written without
    // that item.
    const auto note = [&status](OSErr put) {
        if (put == memFullErr)
            status = memFullErr;
    };
    const int count = component->get_parameter_count();
    for (int i = 0; i < count; ++i) {
        std::shared_ptr<iparameter_v1> p = component->get_parameter_by_index(i);
        if (!p || is_hidden(*p))
            continue;
        // Each visible parameter is written under the key derived from its id, the same key
        // read_script_descriptor looks for.
        const std::uint32_t key = parameter_key(p->get_id());
        const tParameterValue v = p->get_value();
        switch (p->get_type()) {
        case parameter_type::continuous: {
            const double d = v.value.as_float;
            note(w.putFloatProc(writer, key, &d));
            break;
        }
        case parameter_type::integral:
            if (enumerated(v))
                note(w.putEnumeratedProc(writer, key, key, enumeration_code(v.value.as_int - v.min.as_int)));
            else
                note(w.putIntegerProc(writer, key, v.value.as_int));
            break;
        case parameter_type::boolean: note(w.putBooleanProc(writer, key, v.value.as_bool != 0)); break;
        case parameter_type::color: write_colour(w, g, writer, key, v); break;
        default: break;
        }
    }
    // The host copies the text; the handle stays ours. A state without its
    // handle is one the host had no memory for.
    if (const byte_vector state = component->get_state(); !state.empty()) {
        // The state goes last, after the single items, and only when the component has some.
        host_handle text(g, to_hex_handle(g, state));
        if (!text.get())
            return memFullErr;
        note(w.putTextProc(writer, state_text_key, text.get()));
    }
    if (status != noErr)
        return status;

    // From here the writer is closed on the normal path, so the failure guard must not close it a
    // second time.
    abandon_writer.dismiss();
    PIDescriptorHandle written = nullptr;
    if (const OSErr closed = w.closeWriteDescriptorProc(writer, &written); closed != noErr || !written) {
        dispose(g, written);
        // A close without a handle counts as running out of memory; other close codes are passed
        // on.
        return closed == memFullErr || !written ? memFullErr : closed;
    }
    // The new descriptor replaces the one the host gave, which is disposed first.
    dispose(g, params.descriptor);
    params.descriptor = written;
    params.recordInfo = plugInDialogOptional;
    return noErr;
}

std::int16_t read_script_descriptor(filter_globals& g)
{
    icomponent_v1* component = get_component();
    if (!component)
        return errPlugInStateNotLoaded;
    // The list names each visible parameter's key and ends with 0 for the open procedure.
    std::vector<DescriptorKeyID> keys;
    const int count = component->get_parameter_count();
    for (int i = 0; i < count; ++i)
        if (std::shared_ptr<iparameter_v1> p = component->get_parameter_by_index(i); p && !is_hidden(*p))
            keys.push_back(parameter_key(p->get_id()));
    keys.push_back(0);

    // Without descriptor procedures the flag is rewritten with its own value and nothing else
    // changes.
    const std::uint8_t kept_flag = show_editor_flag(g);
    if (!descriptor_procedures_available(g.record)) {
        set_show_editor_flag(g, kept_flag);
        return noErr;
    }
    PIDescriptorParameters& params = *g.record->descriptorParameters;
    const ReadDescriptorProcs& r = *params.readDescriptorProcs;
    OSErr status = noErr;
    if (PIReadDescriptor reader = r.openReadDescriptorProc(params.descriptor, keys.data())) {
        at_scope_exit close_on_failure([&] { r.closeReadDescriptorProc(reader); });
        DescriptorKeyID key = 0;
        DescriptorTypeID type = 0;
        std::int32_t flags = 0;
        while (r.getKeyProc(reader, &key, &type, &flags)) {
            if (status != noErr)
                break;
            // Every parameter, hidden ones included, is compared against the key, and each match
            // is read.
            for (int i = 0; i < count && status == noErr; ++i) {
                std::shared_ptr<iparameter_v1> p = component->get_parameter_by_index(i);
                if (p && parameter_key(p->get_id()) == key)
                    status = read_value(r, g, reader, *p);
            }
            // The state is applied at the point the reader yields its key, over any item already
            // read; a text that is missing or not hex leaves the state as it is.
            if (key == state_text_key) {
                host_handle text(g);
                // Only memFullErr from the text read stops the loop; other failures just skip the
                // state.
                if (r.getTextProc(reader, text.put()) == memFullErr)
                    status = memFullErr;
                byte_vector state;
                if (text.get() && from_hex_text(g, text.get(), state))
                    component->set_state(state, true);
            }
        }
        close_on_failure.dismiss();
        // The reader is closed also after a failed read, so the host can let
        // it go; the failing read's code stands.
        const OSErr closed = r.closeReadDescriptorProc(reader);
        // On success the descriptor is consumed: disposed and nulled, and the close's own status
        // becomes the result.
        if (status == noErr) {
            status = closed;
            dispose(g, params.descriptor);
            params.descriptor = nullptr;
        }
        if (status != noErr && status != errMissingParameter)
            g.set_result(status);
    } else if (params.descriptor) {
        // The host could not open the settings it handed over: applying
        // none of them would run with other values than the action's.
        status = memFullErr;
    }
    // The editor is shown only when the host plays with dialog display; in every other play mode
    // the flag is cleared.
    set_show_editor_flag(g, params.playInfo == plugInDialogDisplay ? 1 : 0);
    return status;
}

} // namespace vx1
