// The effect's saved state (parameter block, has-theme byte, theme state
// block), through a real effect and the real theme store. The block is over
// 4 MB, so the input is a patch over a block the effect itself saved: one
// byte of flags (bit 0: the saved theme is one the store does not have;
// bit 1: notify; bit 2: cut the block after the patch), 4 bytes of offset,
// then the bytes. Properties: a refused block changes nothing; an accepted
// one leaves a state that a fresh effect restores to the same bytes, with
// every parameter in its range; a saved theme the store lacks is taken over
// when notified; check_saved_state speaks only with a message, and accepting
// the embedded copy never makes it stricter.
#include <cstdlib>

#include "framework/host.h"
#include "fuzz/fuzz_support.h"
#include "theme/effect/create_component.h"
#include "theme/effect/huedial.h"
#include "theme/tintset_state_serializer.h"

using namespace vx1;

namespace {

constexpr std::uint32_t missing_uid = 0x00c0ffee; // no theme of the store has it

struct effect_with_host {
    std::shared_ptr<icomponent_v1> component{create_ccomponent()};
    huedial* effect = dynamic_cast<huedial*>(component.get());
    std::shared_ptr<chost_v1> host = std::make_shared<chost_v1>(component);
    effect_with_host()
    {
        FUZZ_CHECK(effect != nullptr);
        component->attach_host(host);
    }
    ~effect_with_host() { component->detach_host(); }
};

struct saved_blocks {
    byte_vector with_store_theme;
    byte_vector with_missing_theme;
    std::size_t theme_at = 0;
};

const saved_blocks& blocks()
{
    static const saved_blocks saved = [] {
        saved_blocks b;
        effect_with_host fresh;
        b.with_store_theme = fresh.component->get_state();
        b.theme_at = static_cast<std::size_t>(fresh.component->get_state_size() - huedial::theme_part_size);
        FUZZ_CHECK(b.with_store_theme.size() == fresh.component->get_state_size());
        FUZZ_CHECK(b.with_store_theme[b.theme_at] == 1);

        tintset_v1 missing("Not in the store", 4, missing_uid);
        for (float angle : {10.0f, 130.0f, 250.0f})
            missing.add_anchor_lut(std::make_shared<tintset_v1::lut_type>(lut_init::identity), angle);
        b.with_missing_theme = b.with_store_theme;
        FUZZ_CHECK(tintset_state_serializer_v1::write_theme_to_vector(missing, b.with_missing_theme, b.theme_at + 1));
        b.with_missing_theme.resize(b.with_store_theme.size());
        return b;
    }();
    return saved;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The store's app-data folder, so no run touches the user's themes.
    const auto app_data = huedial_fuzz::scratch_folder() / "appdata";
    std::filesystem::create_directories(app_data);
    setenv("APPDATA", app_data.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    const saved_blocks& saved = blocks();
    const std::uint8_t flags = data[0];
    const bool notify = (flags & 2) != 0;
    byte_vector block = (flags & 1) != 0 ? saved.with_missing_theme : saved.with_store_theme;
    const std::size_t offset = (std::size_t(data[1]) | std::size_t(data[2]) << 8 | std::size_t(data[3]) << 16 |
                                std::size_t(data[4]) << 24) % block.size();
    const std::size_t patch = std::min(size - 5, block.size() - offset);
    std::copy(data + 5, data + 5 + patch, block.begin() + static_cast<std::ptrdiff_t>(offset));
    if ((flags & 4) != 0)
        block.resize(offset + patch);

    effect_with_host target;
    const byte_vector before = target.component->get_state();

    std::string message_strict, message_lenient;
    const bool strict = target.component->check_saved_state(block, false, message_strict);
    const bool lenient = target.component->check_saved_state(block, true, message_lenient);
    FUZZ_CHECK(!strict || !message_strict.empty());
    FUZZ_CHECK(!lenient || !message_lenient.empty());
    FUZZ_CHECK(!lenient || strict);
    if (block.size() < before.size() || block[saved.theme_at] == 0)
        FUZZ_CHECK(!strict);
    FUZZ_CHECK(target.component->get_state() == before);

    if (!target.component->set_state(block, notify)) {
        FUZZ_CHECK(target.component->get_state() == before);
        return 0;
    }
    FUZZ_CHECK(huedial_fuzz::parameters_in_range(*target.component));
    const byte_vector after = target.component->get_state();
    FUZZ_CHECK(after.size() == before.size());

    if (block.size() == before.size() && block[saved.theme_at] != 0) {
        tintset_v1 embedded;
        if (tintset_state_serializer_v1::read_theme_from_vector(embedded, block, saved.theme_at + 1) &&
            !target.effect->is_theme_available(embedded.get_uuid()) && notify) {
            FUZZ_CHECK(target.effect->get_current_theme_uid() == embedded.get_uuid());
            FUZZ_CHECK(target.effect->get_current_theme_name() == embedded.get_name());
            FUZZ_CHECK(strict);
        }
    }

    // Every parameter record and the theme part are in the block, so one
    // effect serves as the fresh one for every input.
    static effect_with_host restored;
    FUZZ_CHECK(restored.component->set_state(after, true));
    FUZZ_CHECK(restored.component->get_state() == after);
    return 0;
}
