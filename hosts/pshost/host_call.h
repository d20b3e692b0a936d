#pragma once
// The simulated host's procedures as the plug-in calls them. Photoshop never
// lets an exception into a plug-in: memory the host cannot get is answered as
// -108 (a null object, or false), any other failure as -1.
#include "platform/ps/ps_basic.h"

#include <new>
#include <type_traits>

namespace pshost {

template <typename result_t>
result_t failed_call(std::int32_t code) noexcept
{
    if constexpr (std::is_void_v<result_t>)
        return;
    else if constexpr (std::is_pointer_v<result_t> || std::is_same_v<result_t, Boolean> ||
                       std::is_unsigned_v<result_t>)
        return result_t{};
    else
        return result_t(code);
}

template <auto procedure>
struct host_call;

template <typename result_t, typename... args_t, result_t (*procedure)(args_t...)>
struct host_call<procedure> {
    static result_t call(args_t... args) noexcept
    {
        try {
            return procedure(args...);
        } catch (const std::bad_alloc&) {
            return failed_call<result_t>(memFullErr);
        } catch (...) {
            return failed_call<result_t>(-1);
        }
    }
};

// The procedure as the plug-in is handed it.
template <auto procedure>
inline constexpr auto guarded = &host_call<procedure>::call;

} // namespace pshost
