// The effect's saved state: parameters, the embedded theme and the fallbacks.
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/effect/effect_fixture.h"
#include "theme/effect/vault.h"

namespace vx1::test {
namespace {

// An 8-byte header, whose bytes 4 to 7 hold the record count, followed by six 48-byte records: 296
// bytes come before the has-theme byte.
constexpr std::size_t parameter_block_size = 8 + 6 * 48;
// get_state reports and returns this size whether or not a theme is embedded.
constexpr std::size_t full_state_size = 4325877;
constexpr std::uint32_t saved_uid = 0x7e570201;

class effect_state_test : public effect_test {
protected:
    void SetUp() override
    {
        // Two separate components, so a state taken from source is restored into a target that
        // never shared its values.
        source = make_attached_effect();
        target = make_attached_effect();
        ASSERT_NE(source.effect, nullptr);
        ASSERT_NE(target.effect, nullptr);
    }

    static float value_of(const attached_effect& attached, const char* name)
    {
        return attached.component->get_parameter_by_name(name)->get_value().value.as_float;
    }

    static void set(const attached_effect& attached, const char* name, float value)
    {
        // The current record is read first, so its fields other than the float keep their values.
        auto record = attached.component->get_parameter_by_name(name)->get_value();
        record.value.as_float = value;
        attached.component->get_parameter_by_name(name)->set_value(record, false);
    }

    // The source's state with the saved theme current and a few values moved.
    byte_vector saved_state(const std::shared_ptr<tintset_v1>& theme)
    {
        // Adding through the fixture also registers the uid for removal in TearDown.
        add_to_collection(theme);
        source.effect->select_theme(theme->get_uuid());
        set(source, "Angle", 123.0f);
        set(source, "Chroma", 42.0f);
        // Taken after select_theme, so the theme part of the block holds this theme.
        return source.component->get_state();
    }

    static void expect_same_tables(const tintset_v1& a, const tintset_v1& b)
    {
        const auto anchors_a = a.get_luts();
        const auto anchors_b = b.get_luts();
        // A different anchor count stops the test here, before the loop could index past the
        // shorter list.
        ASSERT_EQ(anchors_a.size(), anchors_b.size());
        for (std::size_t i = 0; i < anchors_a.size(); ++i) {
            EXPECT_EQ(anchors_a[i].angle, anchors_b[i].angle);
            EXPECT_EQ(max_distance(anchors_a[i].lut->cells, anchors_b[i].lut->cells), 0.0f);
        }
    }

    attached_effect source;
    attached_effect target;
};

TEST_F(effect_state_test, state_is_parameters_then_has_theme_byte_then_theme_block)
{
    EXPECT_EQ(source.component->get_state_size(), full_state_size);
    const byte_vector with_theme = source.component->get_state();
    ASSERT_EQ(with_theme.size(), full_state_size);
    // The byte right after the parameter block is 1 when a theme is embedded, and the theme block
    // that follows starts with its tag.
    EXPECT_EQ(with_theme[parameter_block_size], 1);
    EXPECT_EQ(std::memcmp(&with_theme[parameter_block_size + 1], "1vkz", 4), 0);

    // A uid absent from the collection leaves no theme current, so the theme part is all zeros
    // while the block keeps its full size.
    source.effect->select_theme(0x7e57dead);
    const byte_vector without_theme = source.component->get_state();
    ASSERT_EQ(without_theme.size(), full_state_size);
    // The parameter block starts with its own four-byte tag.
    EXPECT_EQ(std::memcmp(without_theme.data(), "s1vc", 4), 0);
    for (std::size_t i = parameter_block_size; i < without_theme.size(); ++i)
        ASSERT_EQ(without_theme[i], 0) << "at " << i;
}

struct round_trip_case {
    const char* label;
    bool theme_in_collection;
    bool notify;
    enum { collection_theme, embedded_copy, default_theme } expected;
};

class effect_state_round_trip : public effect_state_test,
                                public ::testing::WithParamInterface<round_trip_case> {};

TEST_P(effect_state_round_trip, restores_parameters_and_the_right_theme)
{
    const round_trip_case& c = GetParam();
    const auto theme = make_test_theme(saved_uid, "Saved look", 4, {10.0f, 200.0f});
    const byte_vector block = saved_state(theme);
    // Makes the saved uid unknown to the target, so restore must fall back either to the embedded
    // copy or to the default theme.
    if (!c.theme_in_collection)
        get_vault()->get_theme_collection()->remove_theme(saved_uid);

    ASSERT_TRUE(target.component->set_state(block, c.notify));
    EXPECT_EQ(value_of(target, "Angle"), 123.0f);
    EXPECT_EQ(value_of(target, "Chroma"), 42.0f);

    const theme_background current = target.effect->get_current_background_data();
    ASSERT_NE(current.theme, nullptr);
    switch (c.expected) {
    case round_trip_case::collection_theme:
        EXPECT_EQ(current.theme, theme);
        break;
    case round_trip_case::embedded_copy:
        EXPECT_EQ(current.theme->get_uuid(), saved_uid);
        EXPECT_EQ(current.theme->get_name(), "Saved look");
        // The copy rebuilt from the block reports version 0 and has no background bytes; only the
        // uid, name and tables come back.
        EXPECT_EQ(current.theme->get_version(), 0u);
        EXPECT_EQ(current.data, nullptr);
        EXPECT_EQ(current.size, 0u);
        expect_same_tables(*current.theme, *theme);
        break;
    case round_trip_case::default_theme:
        EXPECT_EQ(current.theme, get_vault()->get_theme_collection()->get_default_theme());
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    effect_state, effect_state_round_trip,
    ::testing::Values(round_trip_case{"known_notify", true, true, round_trip_case::collection_theme},
                      round_trip_case{"known_quiet", true, false, round_trip_case::collection_theme},
                      round_trip_case{"missing_notify", false, true, round_trip_case::embedded_copy},
                      round_trip_case{"missing_quiet", false, false, round_trip_case::default_theme}),
    [](const ::testing::TestParamInfo<round_trip_case>& info) { return std::string(info.param.label); });

TEST_F(effect_state_test, collection_theme_wins_over_a_different_embedded_copy)
{
    // The block embeds version 1 under the uid, and the collection then holds version 2 under the
    // same uid, which restore takes.
    const byte_vector block = saved_state(make_test_theme(saved_uid, "Old look", 1, {10.0f, 200.0f}));
    const auto newer = make_test_theme(saved_uid, "New look", 2, {30.0f, 90.0f, 300.0f});
    add_to_collection(newer);
    ASSERT_TRUE(target.component->set_state(block, true));
    EXPECT_EQ(target.effect->get_current_background_data().theme, newer);
}

TEST_F(effect_state_test, short_blocks_restore_parameters_only)
{
    const byte_vector full = saved_state(make_test_theme(saved_uid, "Saved look", 1, {10.0f, 200.0f}));
    const std::uint32_t target_theme = target.effect->get_current_theme_uid();
    // The lengths cover: no has-theme byte, that byte alone, and one byte short of the full size.
    // Each restores the parameters and leaves the target's theme as it was.
    for (std::size_t length : {parameter_block_size, parameter_block_size + 1, full_state_size - 1}) {
        SCOPED_TRACE(length);
        set(target, "Angle", 0.0f);
        const byte_vector block(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_TRUE(target.component->can_restore_state(block));
        EXPECT_TRUE(target.component->set_state(block, true));
        EXPECT_EQ(value_of(target, "Angle"), 123.0f);
        EXPECT_EQ(target.effect->get_current_theme_uid(), target_theme);
        std::string message = "untouched";
        // With no readable theme part there is nothing to report, so the check returns false and
        // leaves message as it was.
        EXPECT_FALSE(target.component->check_saved_state(block, false, message));
        EXPECT_EQ(message, "untouched");
    }
}

TEST_F(effect_state_test, block_refused_by_the_parameter_block_changes_nothing)
{
    byte_vector block = saved_state(make_test_theme(saved_uid, "Saved look", 1, {10.0f, 200.0f}));
    // Corrupting the first byte of the parameter tag makes both calls refuse, and nothing in the
    // target changes.
    block[0] = 'x';
    EXPECT_FALSE(target.component->can_restore_state(block));
    EXPECT_FALSE(target.component->set_state(block, true));
    EXPECT_EQ(value_of(target, "Angle"), 0.0f);
    // A block of eight zero bytes is refused too.
    EXPECT_FALSE(target.component->set_state(byte_vector(8, 0), true));
}

// A record count that still fits inside the block but does not end where the
// theme part begins would read theme bytes as parameters: refused whole.
TEST_F(effect_state_test, record_count_that_disagrees_with_the_layout_is_refused_whole)
{
    const byte_vector full = saved_state(make_test_theme(saved_uid, "Saved look", 1, {10.0f, 200.0f}));
    struct count_case {
        std::uint32_t count;
        std::size_t length;
    };
    // The counts are: far too many, seven, and five against a block whose layout holds six; seven
    // in a short block; and zero. Every one disagrees with where the theme part begins.
    const count_case cases[] = {
        {4096, full.size()}, {7, full.size()}, {5, full.size()}, {7, parameter_block_size + 1}, {0, full.size()},
    };
    for (const count_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " records in " << c.length << " bytes");
        byte_vector block(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(c.length));
        for (std::size_t i = 0; i < 4; ++i)
            block[4 + i] = static_cast<std::uint8_t>(c.count >> (8 * i));
        // A fresh effect per case, so a partial restore in one case cannot show up in the next.
        const attached_effect fresh = make_attached_effect();
        const std::uint32_t theme = fresh.effect->get_current_theme_uid();
        EXPECT_FALSE(fresh.component->can_restore_state(block));
        EXPECT_FALSE(fresh.component->set_state(block, true));
        EXPECT_EQ(value_of(fresh, "Angle"), 0.0f);
        EXPECT_EQ(fresh.effect->get_current_theme_uid(), theme);
        EXPECT_FALSE(fresh.host->has_unknown_parameters()) << "no theme byte is taken for a parameter";
    }

    // Records alone, as many as there are, with nothing behind them: a
    // parameter block of another parameter count. Bytes behind the records
    // that stop short of the theme part are not taken for anything.
    byte_vector records_only(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(parameter_block_size - 48));
    // With five records the block is exactly 8 + 5 × 48 = 248 bytes, so the count matches the
    // length.
    records_only[4] = 5;
    EXPECT_TRUE(target.component->can_restore_state(records_only));
    EXPECT_TRUE(target.component->set_state(records_only, true));
    EXPECT_EQ(value_of(target, "Angle"), 123.0f);
    // One more byte, still too short to reach a has-theme byte, does not make the block
    // unacceptable.
    records_only.push_back(0);
    EXPECT_TRUE(target.component->can_restore_state(records_only));
}

TEST_F(effect_state_test, damaged_theme_block_keeps_a_usable_theme_and_is_reported)
{
    byte_vector block = saved_state(make_test_theme(saved_uid, "Saved look", 1, {10.0f, 200.0f}));
    // Damages the first tag byte of the theme block.
    block[parameter_block_size + 1] = 'X';
    // Restored, the parameters would come without the theme that went with them.
    EXPECT_FALSE(target.component->can_restore_state(block));

    target.effect->select_theme(0x7e57dead);
    ASSERT_TRUE(target.component->set_state(block, true));
    EXPECT_EQ(value_of(target, "Angle"), 123.0f);
    // The damaged theme cannot load, so the default theme, uid 1, becomes current rather than no
    // theme at all.
    EXPECT_EQ(target.effect->get_current_theme_uid(), 1u);

    std::string message;
    EXPECT_TRUE(target.component->check_saved_state(block, true, message));
    EXPECT_EQ(message, "An error occured when loading a saved theme.");
}

TEST_F(effect_state_test, check_saved_state_names_a_missing_theme_unless_copies_are_accepted)
{
    // The quotes inside the name go into the message unescaped, as the expected text below shows.
    const byte_vector block = saved_state(make_test_theme(saved_uid, "Dusk \"blue\"", 1, {10.0f, 200.0f}));
    std::string message;
    // While the theme is still in the collection, nothing is reported and message is set to empty.
    EXPECT_FALSE(target.component->check_saved_state(block, false, message));
    EXPECT_EQ(message, "");

    get_vault()->get_theme_collection()->remove_theme(saved_uid);
    EXPECT_TRUE(target.component->check_saved_state(block, false, message));
    EXPECT_EQ(message, "Saved data contains theme \"Dusk \"blue\"\", which is not available.");

    message = "untouched";
    // When embedded copies are accepted, a missing theme is not reported: false, and message stays
    // as it was.
    EXPECT_FALSE(target.component->check_saved_state(block, true, message));
    EXPECT_EQ(message, "untouched");
}

TEST_F(effect_state_test, state_without_theme_keeps_the_current_theme)
{
    // No theme is current, so the has-theme byte of the saved block is 0.
    source.effect->select_theme(0x7e57dead);
    set(source, "Strength", 55.0f);
    const byte_vector block = source.component->get_state();
    const auto theme = make_test_theme(saved_uid, "Kept", 1, {10.0f, 200.0f});
    add_to_collection(theme);
    // The target already uses another theme, which a block without a theme must leave in place.
    target.effect->select_theme(saved_uid);

    ASSERT_TRUE(target.component->set_state(block, true));
    EXPECT_EQ(value_of(target, "Strength"), 55.0f);
    EXPECT_EQ(target.effect->get_current_background_data().theme, theme);
    std::string message;
    EXPECT_FALSE(target.component->check_saved_state(block, false, message));
}

TEST_F(effect_state_test, no_theme_falls_back_to_the_default_at_the_next_restore)
{
    set(source, "Angle", 77.0f);
    byte_vector without_theme = source.component->get_state();
    // Forces the has-theme byte to 0, so the theme part is treated as absent at every length.
    without_theme[parameter_block_size] = 0;
    // Blocks too short for the theme part restore parameters only, and still
    // leave the default theme rather than none.
    for (std::size_t length :
         {full_state_size, full_state_size - 1, parameter_block_size + 1, parameter_block_size}) {
        for (bool notify : {false, true}) {
            SCOPED_TRACE(testing::Message() << length << " bytes, notify " << notify);
            set(target, "Angle", 0.0f);
            target.effect->select_theme(0x7e57dead);
            // Precondition: no theme is current before each restore.
            ASSERT_EQ(target.effect->get_current_theme_uid(), 0u);
            const byte_vector block(without_theme.begin(),
                                    without_theme.begin() + static_cast<std::ptrdiff_t>(length));
            ASSERT_TRUE(target.component->set_state(block, notify));
            EXPECT_EQ(value_of(target, "Angle"), 77.0f);
            // Each restore ends with the default theme, uid 1, current.
            EXPECT_EQ(target.effect->get_current_theme_uid(), 1u);
            EXPECT_EQ(target.effect->get_current_theme_name(),
                      get_vault()->get_theme_collection()->get_default_theme()->get_name());
        }
    }
}

TEST_F(effect_state_test, theme_too_large_for_the_block_travels_as_parameters_only)
{
    std::vector<float> angles;
    // Eleven anchors at 0, 30 … 300 degrees do not fit the fixed theme part, so get_state writes a
    // has-theme byte of 0 instead.
    for (int i = 0; i < 11; ++i)
        angles.push_back(static_cast<float>(i * 30));
    const byte_vector block = saved_state(make_test_theme(saved_uid, "Eleven", 1, angles));
    ASSERT_EQ(block.size(), full_state_size);
    EXPECT_EQ(block[parameter_block_size], 0);
    std::string message;
    EXPECT_FALSE(target.component->check_saved_state(block, false, message));
    ASSERT_TRUE(target.component->set_state(block, true));
    EXPECT_EQ(value_of(target, "Angle"), 123.0f);
}

TEST_F(effect_state_test, restoring_an_earlier_state_brings_back_its_theme)
{
    const auto theme = make_test_theme(saved_uid, "Undo look", 1, {10.0f, 200.0f});
    add_to_collection(theme);
    // Taken while the default theme is current and Hue still has its starting value.
    const byte_vector before = source.component->get_state();
    source.effect->select_theme(saved_uid);
    set(source, "Hue", 10.0f);
    ASSERT_TRUE(source.component->set_state(before, false));
    EXPECT_EQ(source.effect->get_current_theme_uid(), 1u);
    // Hue is back at 100, the value it had when the earlier state was taken.
    EXPECT_EQ(value_of(source, "Hue"), 100.0f);
}

} // namespace
} // namespace vx1::test
