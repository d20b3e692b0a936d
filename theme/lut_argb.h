#pragma once
// The effect's three-dimensional colour table: N × N × N cells of tColorARGB,
// red index slowest, blue fastest (cell (r, g, b) at r·N² + g·N + b). The
// system uses N = 32 only.
//
// Every float step below is written in the order and precision that saved
// looks and exported tables depend on; do not regroup the arithmetic.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "theme/color_argb.h"
#include "theme/pixel_simd.h"

namespace vx1 {

// How a new table is filled: lut_init::identity, black or white.
enum class lut_init : int {
    identity = 0,
    black = 1,
    white = 2,
};

template <std::size_t N>
class lut_argb {
    static_assert(N >= 2, "a colour table needs at least two points per axis");

public:
    static constexpr std::size_t edge = N;
    static constexpr std::size_t cell_count = N * N * N;

    std::vector<tColorARGB> cells;

    explicit lut_argb(lut_init kind = lut_init::identity) : cells(cell_count, tColorARGB{})
    {
        switch (kind) {
        case lut_init::identity:
            set_identity();
            break;
        case lut_init::black:
            for (auto& c : cells)
                c = {1.0f, 0.0f, 0.0f, 0.0f};
            break;
        case lut_init::white:
            for (auto& c : cells)
                c = {1.0f, 1.0f, 1.0f, 1.0f};
            break;
        default:
            break;
        }
    }

    static constexpr std::size_t index_of(std::size_t r, std::size_t g, std::size_t b)
    {
        return (r * N + g) * N + b;
    }

    // The per-axis identity value of index k. It comes from a running
    // single-precision sum in 16-bit units, so it lies slightly below k / (N-1)
    // (the last one is 0.999999642 for N = 32, not 1).
    static std::vector<float> identity_axis()
    {
        const float step = static_cast<float>(65535.0 / static_cast<double>(N - 1));
        const float unit = static_cast<float>(1.0 / 65535.0);
        std::vector<float> v(N);
        float sum = 0.0f;
        for (std::size_t k = 0; k < N; ++k) {
            const float held = clamp(sum, 0.0f, 65535.0f);
            v[k] = held * unit;
            sum = sum + step;
        }
        return v;
    }

    // Writes in place: once made, a table keeps its buffer, so a reader that
    // holds the cells never sees them move.
    void set_identity()
    {
        static const std::vector<float> v = identity_axis();
        cells.resize(cell_count);
        for (std::size_t r = 0; r < N; ++r)
            for (std::size_t g = 0; g < N; ++g)
                for (std::size_t b = 0; b < N; ++b)
                    cells[index_of(r, g, b)] = {1.0f, v[r], v[g], v[b]};
    }

    // Trilinear lookup; alpha passes through from `in`. A NaN component is
    // treated as 0, so no input can index outside the table. Runs once per
    // rendered pixel: on x86-64 it works on whole cells in SSE2 registers,
    // bit for bit the same as lookup_portable. One function, so that the
    // caller gets it inlined and the result reaches memory in one store.
    HUEDIAL_PIXEL_INLINE tColorARGB lookup(const tColorARGB& in) const
    {
#if HUEDIAL_HAVE_SSE2
        // Lane k of a register holds component k of a cell (a, r, g, b).
        // Every lane takes the single-precision steps of lookup_portable in
        // the same order (there is no fused multiply-add in SSE2), so the
        // colour lanes round exactly as the scalar code; the alpha lane is
        // computed and dropped. Its top is 0 (it then stays at cell 0), as a
        // constant of unequal lanes loads in one instruction, an all-equal
        // one in two.
        constexpr float edge_top = static_cast<float>(N - 1);
        const __m128 top = _mm_setr_ps(0.0f, edge_top, edge_top, edge_top);
        const __m128 v = _mm_loadu_ps(&in.a);
        // max keeps p only when p > 0 and min takes top only when top < p:
        // the comparisons of clamp, so a NaN becomes 0 here too.
        const __m128 p = _mm_min_ps(top, _mm_max_ps(_mm_mul_ps(v, top), _mm_setzero_ps()));
        const __m128i lower = _mm_cvttps_epi32(p);
        const __m128 f = _mm_sub_ps(p, _mm_cvtepi32_ps(lower));

        // Byte offsets along each axis: to the lower cell, and from it to the
        // upper one. There is no step at the last index, where p is N − 1 and
        // the upper index stays. Indices and strides fit 16 bits, so one
        // multiply-add forms the offsets; 64-bit moves take them out in pairs.
        const __m128i stride = _mm_setr_epi32(0, cell_stride(N * N), cell_stride(N), cell_stride(1));
        const __m128i axis_offset = _mm_madd_epi16(lower, stride);
        const auto offset_pair =
            pair_of(_mm_add_epi32(axis_offset, _mm_unpackhi_epi64(axis_offset, axis_offset)));
        const char* c = reinterpret_cast<const char*>(cells.data()) + low_half(offset_pair) + high_half(offset_pair);
        const __m128i step = _mm_and_si128(_mm_castps_si128(_mm_cmplt_ps(p, top)), stride);
        const auto step_ar = pair_of(step);
        const auto step_gb = pair_of(_mm_unpackhi_epi64(step, step));
        const std::size_t dr = high_half(step_ar), dg = low_half(step_gb), db = high_half(step_gb);

        const __m128 fr = _mm_shuffle_ps(f, f, 0x55);
        const __m128 fg = _mm_shuffle_ps(f, f, 0xaa);
        const __m128 fb = _mm_shuffle_ps(f, f, 0xff);
        const __m128 c000 = lerp(cell(c), cell(c + dr), fr);
        const __m128 c010 = lerp(cell(c + dg), cell(c + dg + dr), fr);
        const __m128 c001 = lerp(cell(c + db), cell(c + db + dr), fr);
        const __m128 c011 = lerp(cell(c + dg + db), cell(c + dg + db + dr), fr);
        const __m128 c0 = lerp(c000, c010, fg);
        const __m128 c1 = lerp(c001, c011, fg);
        const __m128 out = _mm_move_ss(lerp(c0, c1, fb), v);
        tColorARGB result;
        _mm_storeu_ps(&result.a, out);
        return result;
#else
        return lookup_portable(in);
#endif
    }

    // The lookup one component at a time: the reference for the SSE2 form and
    // the code on targets without it.
    tColorARGB lookup_portable(const tColorARGB& in) const
    {
        constexpr float top = static_cast<float>(N - 1);
        const float x = clamp(in.r * top, 0.0f, top);
        const float y = clamp(in.g * top, 0.0f, top);
        const float z = clamp(in.b * top, 0.0f, top);

        const std::size_t r0 = static_cast<std::size_t>(x);
        const std::size_t g0 = static_cast<std::size_t>(y);
        const std::size_t b0 = static_cast<std::size_t>(z);
        const std::size_t r1 = r0 + 1 < N ? r0 + 1 : N - 1;
        const std::size_t g1 = g0 + 1 < N ? g0 + 1 : N - 1;
        const std::size_t b1 = b0 + 1 < N ? b0 + 1 : N - 1;
        const float fr = x - static_cast<float>(r0);
        const float fg = y - static_cast<float>(g0);
        const float fb = z - static_cast<float>(b0);

        const tColorARGB* c = cells.data();
        const rgb c000 = lerp(c[index_of(r0, g0, b0)], c[index_of(r1, g0, b0)], fr);
        const rgb c010 = lerp(c[index_of(r0, g1, b0)], c[index_of(r1, g1, b0)], fr);
        const rgb c001 = lerp(c[index_of(r0, g0, b1)], c[index_of(r1, g0, b1)], fr);
        const rgb c011 = lerp(c[index_of(r0, g1, b1)], c[index_of(r1, g1, b1)], fr);
        const rgb c0 = lerp(c000, c010, fg);
        const rgb c1 = lerp(c001, c011, fg);
        const rgb out = lerp(c0, c1, fb);
        return {in.a, out.r, out.g, out.b};
    }

    // Adds weight × (other − reference) to every cell. The reference here is
    // {1, r/(N−1), g/(N−1), b/(N−1)} by division, deliberately not the
    // identity values of set_identity.
    void blend_lut(const lut_argb& other, float weight, bool clamp_result)
    {
        constexpr float top = static_cast<float>(N - 1);
        for (std::size_t r = 0; r < N; ++r) {
            const float fr = static_cast<float>(r) / top;
            for (std::size_t g = 0; g < N; ++g) {
                const float fg = static_cast<float>(g) / top;
                for (std::size_t b = 0; b < N; ++b) {
                    const std::size_t i = index_of(r, g, b);
                    const tColorARGB reference{1.0f, fr, fg, static_cast<float>(b) / top};
                    tColorARGB d = other.cells[i] - reference;
                    d = d * weight;
                    tColorARGB c = cells[i] + d;
                    if (clamp_result) {
                        c.a = clamp(c.a, 0.0f, 1.0f);
                        c.r = clamp(c.r, 0.0f, 1.0f);
                        c.g = clamp(c.g, 0.0f, 1.0f);
                        c.b = clamp(c.b, 0.0f, 1.0f);
                    }
                    cells[i] = c;
                }
            }
        }
    }

    // Maps every cell through `other`, mixed in by weight. Lookups read the
    // unchanged cells, so `other` may be this table; the results are copied
    // back into this table's own buffer.
    void apply_lut(const lut_argb& other, float weight)
    {
        if (weight == 0.0f)
            return;
        std::vector<tColorARGB> mapped(cells.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const tColorARGB& c = cells[i];
            const tColorARGB l = other.lookup(c);
            mapped[i] = weight == 1.0f ? l : (l - c) * weight + c;
        }
        std::copy(mapped.begin(), mapped.end(), cells.begin());
    }

private:
#if HUEDIAL_HAVE_SSE2
    static_assert(sizeof(tColorARGB) == 4 * sizeof(float) && offsetof(tColorARGB, a) == 0 &&
                      offsetof(tColorARGB, b) == 3 * sizeof(float),
                  "a cell must load as one register of a, r, g, b");

    static_assert(N * N * sizeof(tColorARGB) <= 0x7fff, "cell offsets must fit the 16-bit multiply");
    static constexpr int cell_stride(std::size_t cells_apart)
    {
        return static_cast<int>(cells_apart * sizeof(tColorARGB));
    }
    static std::uint64_t pair_of(__m128i v) { return static_cast<std::uint64_t>(_mm_cvtsi128_si64(v)); }
    static std::size_t low_half(std::uint64_t pair) { return static_cast<std::uint32_t>(pair); }
    static std::size_t high_half(std::uint64_t pair) { return static_cast<std::size_t>(pair >> 32); }
    // The cells vector only promises the 4-byte alignment of a float.
    static __m128 cell(const char* p) { return _mm_loadu_ps(reinterpret_cast<const float*>(p)); }
    static __m128 lerp(__m128 lo, __m128 hi, __m128 t)
    {
        return _mm_add_ps(_mm_mul_ps(_mm_sub_ps(hi, lo), t), lo);
    }
#endif

    struct rgb {
        float r, g, b;
    };
    static rgb lerp(const tColorARGB& lo, const tColorARGB& hi, float t)
    {
        return {(hi.r - lo.r) * t + lo.r, (hi.g - lo.g) * t + lo.g, (hi.b - lo.b) * t + lo.b};
    }
    static rgb lerp(const rgb& lo, const rgb& hi, float t)
    {
        return {(hi.r - lo.r) * t + lo.r, (hi.g - lo.g) * t + lo.g, (hi.b - lo.b) * t + lo.b};
    }
};

} // namespace vx1
