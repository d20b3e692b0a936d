#pragma once
// Descriptors as the simulated Photoshop keeps them: a list of typed items
// under four-character keys. Scripting descriptors travel to the plug-in as
// handles holding these items in the host's own byte form, and actions are
// files holding one such descriptor and its play option.
#include "platform/ps/ps_descriptors.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pshost {

struct descriptor_item {
    DescriptorKeyID key = 0;
    DescriptorTypeID type = 0;
    double number = 0;            // typeFloat
    std::int32_t integer = 0;     // typeInteger
    bool boolean = false;         // typeBoolean
    DescriptorEnumTypeID enum_type = 0;
    DescriptorEnumID enum_value = 0;
    std::string text;             // typeChar
    DescriptorClassID object_class = 0;
    std::vector<descriptor_item> object; // typeObject
};

using descriptor = std::vector<descriptor_item>;

descriptor_item float_item(DescriptorKeyID key, double value);
descriptor_item integer_item(DescriptorKeyID key, std::int32_t value);
descriptor_item boolean_item(DescriptorKeyID key, bool value);
descriptor_item enumerated_item(DescriptorKeyID key, DescriptorEnumTypeID type, DescriptorEnumID value);
descriptor_item text_item(DescriptorKeyID key, std::string text);

// The first item under key; null when there is none.
const descriptor_item* find_item(const descriptor& d, DescriptorKeyID key);

std::vector<std::uint8_t> descriptor_to_bytes(const descriptor& d);
// False for bytes that are not a whole descriptor of this form.
bool descriptor_from_bytes(const std::vector<std::uint8_t>& bytes, descriptor& out);

Handle descriptor_to_handle(const descriptor& d);
bool descriptor_from_handle(Handle h, descriptor& out);

// A recorded action: the filter's descriptor and whether it plays with its dialog.
struct action {
    descriptor values;
    bool with_dialog = false;
};

// Written whole or not at all (a temporary file renamed into place).
bool write_action_file(const std::string& path, const action& a, std::string& error);
// The bytes of an action file.
std::vector<std::uint8_t> action_file_bytes(const action& a);
bool read_action_file(const std::string& path, action& out, std::string& error);

// The procedures of the filter record's descriptor parameters.
ReadDescriptorProcs read_descriptor_procs();
WriteDescriptorProcs write_descriptor_procs();
// Readers and writers opened and not yet closed, over the whole process.
long open_descriptor_count();

} // namespace pshost
