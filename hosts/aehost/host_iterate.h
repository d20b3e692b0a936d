#pragma once
// The host's iterate callbacks: every output pixel of an area goes through the
// plug-in's pixel function, rows handed out one at a time to several threads.
#include "platform/ae/pf_in_data.h"

#include <functional>

namespace aehost {

// The host's progress display: current out of total, as the plug-in's
// progress_base and progress_final arguments of iterate mark them.
using progress_func = std::function<void(A_long current, A_long total)>;

struct iterate_progress {
    A_long base = 0;
    A_long final = 0;
    const progress_func* report = nullptr; // null or empty: none shown
};

template <typename pixel_t>
using pixel_func = PF_Err (*)(void* refcon, A_long x, A_long y, pixel_t* in, pixel_t* out);

PF_Err iterate_rows8(int threads, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                     pixel_func<PF_Pixel> fn, PF_EffectWorld* dst, iterate_progress progress = {});
PF_Err iterate_rows16(int threads, PF_EffectWorld* src, const PF_Rect* area, void* refcon,
                      pixel_func<PF_Pixel16> fn, PF_EffectWorld* dst, iterate_progress progress = {});

} // namespace aehost
