#pragma once
// The render benchmark's frame and settings, shared by the benchmark and by
// the helper with which bench/compare_ffmpeg.sh gives ffmpeg the same work.
#include "hosts/aehost/host_world.h"

namespace bench_aex {

inline constexpr A_long frame_width = 3840;
inline constexpr A_long frame_height = 2160;

struct setting {
    const char* name;
    double value;
};
inline constexpr setting graded[] = {{"Angle", 100}, {"Strength", 80}, {"Hue", 150}, {"Chroma", 120}, {"Luminance", 90}};

// The built-in colour chart at full size (smooth content, as in real
// footage): 8-bit levels as they are, 16-bit ones as c × 128.5 in the
// host's 0..32768 range.
aehost::owned_world make_frame(bool deep);

} // namespace bench_aex
