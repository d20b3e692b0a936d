// One full rebuild of the effect's table from the built-in theme, as at every
// render-begin: reset to identity, blend the neighbours, scale hue, chroma and
// luminance.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "theme/tintset.h"
#include "theme/tintset_file_serializer.h"

namespace {

void apply_builtin_theme(benchmark::State& state)
{
    vx1::tintset_v1 theme;
    if (!vx1::tintset_file_serializer_v1::read_theme_from_file(theme, HUEDIAL_BUILTIN_THEME_FILE)) {
        state.SkipWithError("built-in theme not found: " HUEDIAL_BUILTIN_THEME_FILE);
        return;
    }
    const vx1::tintset_v1::lut_type identity(vx1::lut_init::identity);
    vx1::tintset_v1::lut_type table(vx1::lut_init::identity);
    const float angle = static_cast<float>(state.range(0));
    for (auto _ : state) {
        table.cells = identity.cells;
        theme.apply_theme(table, angle, 0.8f, 1.2f, 0.8f, 1.1f);
        benchmark::DoNotOptimize(table.cells.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * table.cells.size()));
}
// Between two anchors (two blends) and exactly on one (one blend).
BENCHMARK(apply_builtin_theme)->Arg(80)->Arg(110)->Unit(benchmark::kMillisecond);

} // namespace
