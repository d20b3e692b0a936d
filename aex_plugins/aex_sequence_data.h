#pragma once
// The sequence data of one effect instance: a 16-byte little-endian header
// (magic 'aex1', state size, instance id) followed by the component's state.
#include "aex_plugins/aex_globals.h"
#include "framework/byte_vector.h"

#include <cstddef>
#include <cstdint>

namespace vx1 {

namespace aex_sequence_data {
inline constexpr std::uint32_t magic = 0x61657831u; // 'aex1'; the bytes read "1xea"
inline constexpr std::size_t header_size = 16;
inline constexpr std::size_t magic_offset = 0;
inline constexpr std::size_t state_size_offset = 4;
inline constexpr std::size_t instance_id_offset = 8;
} // namespace aex_sequence_data

struct aex_sequence_header {
    std::uint32_t magic = 0;
    std::int32_t state_size = 0; // written unsigned, compared signed
    instance_id id = 0;
};

aex_sequence_header read_sequence_header(const std::uint8_t* bytes);
void write_sequence_header(std::uint8_t* bytes, const aex_sequence_header& header);

// The live component under the header's instance id; empty for a null
// header or an id that is not live. The magic is not looked at.
std::shared_ptr<icomponent_v1> find_component(const std::uint8_t* header);

// Locks a sequence-data handle for the duration of a command.
class locked_sequence_data {
public:
    locked_sequence_data(const PF_HandleSuite2* suite, PF_Handle handle)
        : suite_(suite), handle_(handle), bytes_(handle ? static_cast<std::uint8_t*>(suite->host_lock_handle(handle)) : nullptr)
    {
    }
    ~locked_sequence_data() { unlock(); }
    locked_sequence_data(const locked_sequence_data&) = delete;
    locked_sequence_data& operator=(const locked_sequence_data&) = delete;

    std::uint8_t* bytes() const { return bytes_; }
    void unlock()
    {
        if (bytes_)
            suite_->host_unlock_handle(handle_);
        bytes_ = nullptr;
    }

private:
    const PF_HandleSuite2* suite_;
    PF_Handle handle_;
    std::uint8_t* bytes_;
};

} // namespace vx1
