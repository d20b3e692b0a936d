#pragma once
// Which system errors mean that memory ran out: the hosts are told so (-108,
// PF_Err_OUT_OF_MEMORY) rather than that the plug-in failed.
#include <system_error>

namespace vx1 {

// ENOMEM, and EAGAIN from a thread that cannot be started: its stack is
// memory, and under an address-space cap the stack is what is refused.
inline bool means_out_of_memory(const std::error_code& code) noexcept
{
    return code == std::errc::not_enough_memory || code == std::errc::resource_unavailable_try_again;
}

} // namespace vx1
