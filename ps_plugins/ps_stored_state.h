#pragma once
// The filter's settings in Photoshop's two stores: the scripting descriptor
// (recorded in actions, handed back on repeat and playback) and the
// descriptor registry (kept across restarts of Photoshop).
#include "framework/byte_vector.h"
#include "ps_plugins/ps_globals.h"

namespace vx1 {

std::int16_t write_script_descriptor(filter_globals& g);
// Also sets the show-editor flag from the play options.
std::int16_t read_script_descriptor(filter_globals& g);
std::int16_t write_registry_state(filter_globals& g);
std::int16_t read_registry_state(filter_globals& g);

// The state as hexadecimal text and a zero byte in a new host handle; null
// for an empty state or when no handle can be had.
Handle to_hex_handle(filter_globals& g, const byte_vector& bytes);
// The bytes of a text handle of even, non-zero size.
bool from_hex_text(filter_globals& g, Handle text, byte_vector& out);

// Whether the host offers the descriptor procedures in full.
bool descriptor_procedures_available(const FilterRecord* record) noexcept;

} // namespace vx1
