// The effect's parameters, its interfaces and the colour-table rebuild.
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/effect/effect_fixture.h"
#include "theme/effect/create_component.h"
#include "theme/effect/vault.h"

namespace vx1::test {
namespace {

// The uid the built-in theme carries once an effect is attached, as the attach test checks against
// the vault's default theme.
constexpr std::uint32_t builtin_uid = 1;
constexpr std::uint32_t wheel_theme_uid = 0x7e570101;

// One expected parameter: its name, type, range, default and flags. For the boolean row the range
// and default fields are zero and go unchecked; only the stored bool is compared.
struct parameter_row {
    const char* name;
    parameter_type type;
    float min, max, default_value;
    parameter_flags flags;
};

// Rows are in parameter index order, so row i is compared with get_parameter_by_index(i). Only the
// bypass row sets flags, to 3; the hidden boolean test shows a hidden-only parameter reports 1.
const parameter_row expected_parameters[] = {
    {"Global Bypass", parameter_type::boolean, 0, 0, 0, 3},
    {"Angle", parameter_type::continuous, 0, 360, 0, 0},
    {"Strength", parameter_type::continuous, 0, 100, 0, 0},
    {"Hue", parameter_type::continuous, 0, 200, 100, 0},
    {"Chroma", parameter_type::continuous, 0, 200, 100, 0},
    {"Luminance", parameter_type::continuous, 0, 200, 100, 0},
};

class effect_component_test : public effect_test {
protected:
    void SetUp() override
    {
        attached = make_attached_effect();
        ASSERT_NE(attached.effect, nullptr);
    }

    // Looks the parameter up by name and sets it as a float. The ASSERT on a missing or
    // non-continuous parameter ends only this helper, not the calling test.
    void set(const char* name, float value)
    {
        auto parameter = std::dynamic_pointer_cast<cparameter_continuous_v1>(
            attached.component->get_parameter_by_name(name));
        ASSERT_NE(parameter, nullptr) << name;
        parameter->set_float(value, true);
    }

    // A theme of three anchors, one at 0 degrees, made current.
    std::shared_ptr<tintset_v1> use_wheel_theme()
    {
        auto theme = make_test_theme(wheel_theme_uid, "Wheel", 1, {0.0f, 120.0f, 240.0f});
        add_to_collection(theme);
        attached.effect->select_theme(wheel_theme_uid);
        return theme;
    }

    attached_effect attached;
};

// Each parameter must carry the id derived from its name, and continuous ones must start at their
// default.
TEST_F(effect_component_test, attach_creates_the_six_parameters_in_order)
{
    ASSERT_EQ(attached.component->get_parameter_count(), 6);
    for (int i = 0; i < 6; ++i) {
        const parameter_row& row = expected_parameters[i];
        SCOPED_TRACE(row.name);
        auto parameter = attached.component->get_parameter_by_index(i);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->get_name(), row.name);
        EXPECT_EQ(parameter->get_id(), id_from_name(row.name));
        EXPECT_EQ(parameter->get_type(), row.type);
        EXPECT_EQ(parameter->get_flags(), row.flags);
        const tParameterValue value = parameter->get_value();
        if (row.type == parameter_type::continuous) {
            EXPECT_EQ(value.value.as_float, row.default_value);
            EXPECT_EQ(value.default_value.as_float, row.default_value);
            EXPECT_EQ(value.min.as_float, row.min);
            EXPECT_EQ(value.max.as_float, row.max);
        } else {
            EXPECT_EQ(value.value.as_bool, 0);
            EXPECT_NE(std::dynamic_pointer_cast<huedial_bypass_parameter>(parameter), nullptr);
        }
    }
    EXPECT_TRUE(attached.component->has_bypass_parameter());
    // Looking up by this fixed id must return the same object as index 0, the Global Bypass
    // parameter.
    EXPECT_EQ(attached.component->get_parameter_by_id(0xd5c61b76), attached.component->get_parameter_by_index(0));
}

TEST_F(effect_component_test, hidden_boolean_parameter_is_hidden_but_no_bypass)
{
    huedial_hidden_boolean_param hidden(attached.component, "Hidden", true);
    // Flags 1 here against 3 for the bypass row: a hidden boolean has the hidden bit without the
    // extra bit the bypass carries.
    EXPECT_EQ(hidden.get_flags(), 1u);
    EXPECT_TRUE(hidden.get_bool());
}

TEST_F(effect_component_test, attach_again_keeps_one_set_of_parameters)
{
    // A second attach_host on an already attached component must not duplicate the parameters, and
    // the state size must stay at the pinned figure.
    attached.component->attach_host(std::make_shared<language_host>(attached.component, 0));
    EXPECT_EQ(attached.component->get_parameter_count(), 6);
    EXPECT_EQ(attached.component->get_state_size(), 4325877u);
}

TEST_F(effect_component_test, attach_takes_the_builtin_theme_as_current)
{
    EXPECT_EQ(attached.effect->get_current_theme_uid(), builtin_uid);
    EXPECT_EQ(get_vault()->get_theme_collection()->get_default_theme()->get_uuid(), builtin_uid);
    EXPECT_FALSE(attached.effect->get_current_theme_name().empty());
}

// With Strength at 0 and Hue, Chroma and Luminance at 100, the table only has to come within 2e-6
// of identity, unlike bypass, which must match exactly.
TEST_F(effect_component_test, default_values_render_close_to_identity)
{
    begin_render(attached);
    EXPECT_LE(max_distance(exported_table(*attached.effect).points, identity_cells()), 2e-6f);
}

// Even with a theme selected, Strength 100 and Hue 200, bypass must yield the exact identity
// table. A pixel must then keep its alpha exactly and stay within 4e-7 on each colour channel.
TEST_F(effect_component_test, bypass_renders_the_identity_whatever_the_amounts)
{
    use_wheel_theme();
    set("Strength", 100.0f);
    set("Hue", 200.0f);
    attached.component->set_bypass(true);
    begin_render(attached);
    EXPECT_EQ(max_distance(exported_table(*attached.effect).points, identity_cells()), 0.0f);

    const tColorARGB in{0.25f, 0.3f, 0.6f, 0.9f};
    tColorARGB out;
    attached.component->process_pixel(3, 4, in, out);
    EXPECT_EQ(out.a, in.a);
    EXPECT_NEAR(out.r, in.r, 4e-7f);
    EXPECT_NEAR(out.g, in.g, 4e-7f);
    EXPECT_NEAR(out.b, in.b, 4e-7f);
}

// Parameters map onto apply_theme as angle 360 minus Angle and each amount divided by 100. Here
// Angle 90 gives 270, Strength 50 gives 0.5, Hue 150 gives 1.5, Chroma 80 gives 0.8 and Luminance
// 120 gives 1.2. The rendered table must equal that exactly and differ from identity.
TEST_F(effect_component_test, render_turns_the_angle_and_scales_the_amounts)
{
    const auto theme = use_wheel_theme();
    set("Angle", 90.0f);
    set("Strength", 50.0f);
    set("Hue", 150.0f);
    set("Chroma", 80.0f);
    set("Luminance", 120.0f);
    begin_render(attached);

    tintset_v1::lut_type expected(lut_init::identity);
    theme->apply_theme(expected, 270.0f, 0.5f, 1.5f, 0.8f, 1.2f);
    const std::vector<tColorARGB> rendered = exported_table(*attached.effect).points;
    EXPECT_EQ(max_distance(rendered, expected.cells), 0.0f);
    EXPECT_GT(max_distance(rendered, identity_cells()), 0.01f);
}

// By the mapping above, Angle 0 passes 360 and Angle 360 passes 0; both must produce the same,
// non-identity table.
TEST_F(effect_component_test, angle_0_and_360_give_the_same_table)
{
    use_wheel_theme();
    set("Strength", 100.0f);
    set("Angle", 0.0f);
    begin_render(attached);
    const std::vector<tColorARGB> at_0 = exported_table(*attached.effect).points;
    set("Angle", 360.0f);
    begin_render(attached);
    EXPECT_EQ(max_distance(exported_table(*attached.effect).points, at_0), 0.0f);
    EXPECT_GT(max_distance(at_0, identity_cells()), 0.01f);
}

// The second render must reproduce the first exactly, so each render starts again from identity
// instead of applying the theme to the previous result.
TEST_F(effect_component_test, a_second_render_does_not_compound)
{
    use_wheel_theme();
    set("Strength", 70.0f);
    begin_render(attached);
    const std::vector<tColorARGB> first = exported_table(*attached.effect).points;
    begin_render(attached);
    EXPECT_EQ(max_distance(exported_table(*attached.effect).points, first), 0.0f);
}

TEST_F(effect_component_test, process_pixel_looks_up_the_table_and_keeps_alpha)
{
    use_wheel_theme();
    set("Strength", 100.0f);
    set("Angle", 45.0f);
    begin_render(attached);
    tintset_v1::lut_type table;
    table.cells = exported_table(*attached.effect).points;

    // The last input has channels below 0 and above 1, so out-of-range colours must go through the
    // same lookup as process_pixel.
    const tColorARGB inputs[] = {
        {1.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 0.2f, 0.7f, 0.4f}, {0.0f, 1.0f, 1.0f, 1.0f}, {0.75f, -0.5f, 1.5f, 0.5f}};
    for (const tColorARGB& in : inputs) {
        tColorARGB out;
        attached.component->process_pixel(0, 0, in, out);
        EXPECT_EQ(out, table.lookup(in));
        EXPECT_EQ(out.a, in.a);
    }
}

// Selecting a uid missing from the collection clears the current theme to uid 0 with an empty
// name. Strength 100 then renders exact identity.
TEST_F(effect_component_test, unknown_theme_leaves_no_theme_and_renders_identity)
{
    use_wheel_theme();
    set("Strength", 100.0f);
    attached.effect->select_theme(0x7e57dead);
    EXPECT_EQ(attached.effect->get_current_theme_uid(), 0u);
    EXPECT_EQ(attached.effect->get_current_theme_name(), "");
    begin_render(attached);
    EXPECT_EQ(max_distance(exported_table(*attached.effect).points, identity_cells()), 0.0f);
}

TEST_F(effect_component_test, export_lut_hands_out_the_table)
{
    use_wheel_theme();
    set("Strength", 40.0f);
    begin_render(attached);
    // The table is built with 17, yet the export must report edge length 32 and 32768 points,
    // which is 32 cubed. Exporting into nullptr must fail.
    lut_data table(17);
    ASSERT_TRUE(attached.effect->export_lut(&table));
    EXPECT_EQ(table.edge_length, 32u);
    EXPECT_EQ(table.points.size(), 32768u);
    EXPECT_TRUE(table.name.empty());
    EXPECT_FALSE(attached.effect->export_lut(nullptr));
}

// rebuild_lut applies the theme on top of the table the render already built. The expected table
// is therefore the identity with the theme applied twice: angle 360 from Angle 0, 0.3 from
// Strength 30, 1.0 from each other default of 100.
TEST_F(effect_component_test, rebuild_lut_applies_the_theme_on_top_of_the_table)
{
    const auto theme = use_wheel_theme();
    set("Strength", 30.0f);
    begin_render(attached);
    attached.effect->rebuild_lut();
    tintset_v1::lut_type expected(lut_init::identity);
    theme->apply_theme(expected, 360.0f, 0.3f, 1.0f, 1.0f, 1.0f);
    theme->apply_theme(expected, 360.0f, 0.3f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(max_distance(exported_table(*attached.effect).points, expected.cells), 0.0f);
}

TEST(effect_identity, query_interface_answers_both_parts)
{
    std::shared_ptr<icomponent_v1> component(create_ccomponent());
    ASSERT_NE(component, nullptr);
    auto* effect = dynamic_cast<huedial*>(component.get());
    ASSERT_NE(effect, nullptr);

    // Asking for lut_exporter returns the exporter base, whose address differs from the
    // component's. Asking for ccomponent_v1 returns the component address itself.
    void* out = nullptr;
    ASSERT_TRUE(component->query_interface("lut_exporter", &out));
    EXPECT_EQ(out, static_cast<lut_exporter*>(effect));
    EXPECT_NE(out, static_cast<void*>(component.get()));

    ASSERT_TRUE(component->query_interface("ccomponent_v1", &out));
    EXPECT_EQ(out, static_cast<void*>(component.get()));

    // out is preset to a non-null value so the test proves a refused name resets it to nullptr.
    out = effect;
    EXPECT_FALSE(component->query_interface("huedial", &out));
    EXPECT_EQ(out, nullptr);

    // Queries through the exporter base resolve the same way as through the component.
    lut_exporter* exporter = effect;
    ASSERT_TRUE(exporter->query_interface("ccomponent_v1", &out));
    EXPECT_EQ(out, static_cast<void*>(component.get()));
    ASSERT_TRUE(exporter->query_interface("lut_exporter", &out));
    EXPECT_EQ(out, static_cast<void*>(exporter));
}

TEST(effect_identity, before_attach_there_is_no_parameter_and_render_keeps_identity)
{
    std::shared_ptr<icomponent_v1> component(create_ccomponent());
    auto* effect = dynamic_cast<huedial*>(component.get());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(component->get_parameter_count(), 0);
    EXPECT_EQ(effect->get_current_theme_uid(), 0u);
    // A render begin before any host is attached must leave the table at exact identity.
    component->on_host_event(host_event_v1(host_event_type::render_begin, invalid_id));
    EXPECT_EQ(max_distance(exported_table(*effect).points, identity_cells()), 0.0f);
}

TEST(effect_identity, create_parameters_needs_a_shared_owner)
{
    // Not owned by a shared_ptr, so both calls must throw std::bad_weak_ptr, as shared_from_this
    // does on such an object.
    huedial unowned;
    EXPECT_THROW(unowned.create_parameters(), std::bad_weak_ptr);
    EXPECT_THROW(unowned.start_theme_downloads(), std::bad_weak_ptr);
}

} // namespace
} // namespace vx1::test
