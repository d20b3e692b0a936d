/*
 * Exercises the parameter classes: clamping at construction, events posted to the host, notices
 * sent to the view, the disabled state, normalized values, and conversion between values and text.
 * ParameterTest uses attached_component, whose host records events and whose view records changes,
 * and fetches four parameters from it by name. events_of counts the recorded events that match one
 * type and id. Tests clear those records first when only later calls should count. ProcessLocale
 * switches the process locale to show that the text conversions keep the classic conventions. The
 * last group covers parameters that outlive their component or are not shared-owned.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <locale>
#include <string>

#include "test_support.h"

namespace vx1 {
namespace {

using test::attached_component;

class ParameterTest : public ::testing::Test {
protected:
    attached_component fx;
    std::shared_ptr<cparameter_continuous_v1> angle = fx.component->parameter<cparameter_continuous_v1>("Angle");
    std::shared_ptr<cparameter_integral_v1> steps = fx.component->parameter<cparameter_integral_v1>("Steps");
    std::shared_ptr<cparameter_boolean_v1> enabled = fx.component->parameter<cparameter_boolean_v1>("Enabled");
    std::shared_ptr<cparameter_color_v1> tint = fx.component->parameter<cparameter_color_v1>("Tint");

    std::size_t events_of(host_event_type type, id_t id) const
    {
        std::size_t n = 0;
        // Counts over the whole recorded list, so earlier events of the same type and id are
        // included unless cleared.
        for (const auto& e : fx.host->events)
            n += (e.type == type && e.id == id) ? 1 : 0;
        return n;
    }
};

TEST(ParameterConstruction, ClampsValueButNotDefault)
{
    auto component = std::make_shared<test::test_component>();
    // The value 400 is clamped to the maximum 360, but the default keeps 400, so value and default
    // differ even though the parameter counts as at its default.
    cparameter_continuous_v1 p(component, "Angle", 0.0f, 360.0f, 400.0f);
    EXPECT_EQ(p.get_float(), 360.0f);
    EXPECT_EQ(p.get_value().default_value.as_float, 400.0f);
    EXPECT_FALSE(p.value_equals_default());
    // is_at_default is a flag set at construction, not a comparison; value_equals_default is the
    // comparison.
    EXPECT_TRUE(p.is_at_default());
    EXPECT_EQ(p.get_id(), id_from_name("Angle"));
    // The previous value starts as a copy of the same type, so nothing counts as changed yet.
    EXPECT_EQ(p.get_previous_value().type, parameter_type::continuous);
    EXPECT_FALSE(p.changed_since_previous());
}

TEST(ParameterConstruction, WithoutHostPostsNothingAndStillChanges)
{
    auto component = std::make_shared<test::test_component>();
    auto p = std::make_shared<cparameter_integral_v1>(component, "Steps", 0, 10, 5);
    // With no host attached, the setters still change the value and the enabled state; there is
    // just nowhere to post.
    p->set_int(7, true);
    p->set_enabled(false);
    EXPECT_EQ(p->get_int(), 7);
    EXPECT_FALSE(p->is_enabled());
}

TEST_F(ParameterTest, AcceptedValuePostsEventAndRealChangeCallsView)
{
    angle->set_float(500.0f, true);
    // 500 is clamped to the maximum 360, and the change still posts one parameter_changed event
    // and tells the view (id, true).
    EXPECT_EQ(angle->get_float(), 360.0f);
    EXPECT_EQ(events_of(host_event_type::parameter_changed, angle->get_id()), 1u);
    ASSERT_EQ(fx.view->changes.size(), 1u);
    EXPECT_EQ(fx.view->changes[0], std::make_pair(angle->get_id(), true));
    EXPECT_EQ(angle->get_previous_value().value.as_float, 0.0f);
    EXPECT_TRUE(angle->changed_since_previous());

    // Setting the same 360 quietly posts parameter_changed_quiet but does not reach the view,
    // because the value did not change; the previous value is now 360, so nothing has changed
    // since it.
    angle->set_float(360.0f, false);
    EXPECT_EQ(events_of(host_event_type::parameter_changed_quiet, angle->get_id()), 1u);
    EXPECT_EQ(fx.view->changes.size(), 1u);
    EXPECT_FALSE(angle->changed_since_previous());
    EXPECT_TRUE(fx.host->is_dirty());
}

TEST_F(ParameterTest, AtDefaultFlagOnlyResetByResetToDefault)
{
    // Setting 2, the default, does not restore the flag: only reset_to_default does.
    steps->set_int(5, false);
    steps->set_int(2, false);
    EXPECT_FALSE(steps->is_at_default());
    EXPECT_TRUE(steps->value_equals_default());
    steps->set_int(9, false);
    fx.host->events.clear();
    steps->reset_to_default();
    EXPECT_EQ(steps->get_int(), 2);
    EXPECT_TRUE(steps->is_at_default());
    EXPECT_TRUE(steps->value_equals_default());
    // reset_to_default posts a single quiet change event.
    EXPECT_EQ(events_of(host_event_type::parameter_changed_quiet, steps->get_id()), 1u);
}

TEST_F(ParameterTest, DisabledParameterIgnoresEveryChangeButResetSetsFlag)
{
    steps->set_int(5, false);
    steps->set_enabled(false);
    fx.host->events.clear();
    fx.view->changes.clear();

    steps->set_int(7, true);
    steps->set_value(make_integral_value(3, 2, -5, 10), true);
    steps->set_normalized(1.0f, true);
    // On a disabled parameter even reset_to_default leaves the value at 5 and posts nothing, yet
    // it still sets the at-default flag.
    steps->reset_to_default();

    EXPECT_EQ(steps->get_int(), 5);
    EXPECT_TRUE(fx.host->events.empty());
    EXPECT_TRUE(fx.view->changes.empty());
    EXPECT_TRUE(steps->is_at_default());
}

TEST_F(ParameterTest, EnabledChangesPostOnlyOnRealChange)
{
    // The parameter is already enabled, so this is no real change and posts nothing; the second
    // false below is likewise silent.
    enabled->set_enabled(true);
    EXPECT_TRUE(fx.host->events.empty());
    enabled->set_enabled(false);
    enabled->set_enabled(false);
    EXPECT_EQ(events_of(host_event_type::parameter_enabled_changed, enabled->get_id()), 1u);
    EXPECT_EQ(fx.host->events.size(), 1u);
    // An enabled-state event does not make the host dirty.
    EXPECT_FALSE(fx.host->is_dirty());
}

TEST_F(ParameterTest, RecordOfOtherTypeIsNeitherClampedNorAccepted)
{
    // A record of another type is rejected as a whole: it is not converted or clamped, and it
    // posts nothing.
    angle->set_value(make_integral_value(1000, 0, 0, 10), true);
    EXPECT_EQ(angle->get_type(), parameter_type::continuous);
    EXPECT_EQ(angle->get_float(), 0.0f);
    EXPECT_TRUE(fx.host->events.empty());
}

TEST_F(ParameterTest, ColoursOutsideUnitRangeAreIgnored)
{
    // A colour with any component outside 0 to 1 is dropped entirely, so the starting colour (1,
    // 0.5, 0, 1) stays.
    tint->set_color({1.5f, 0, 0, 1}, true);
    tint->set_color({1.0f, -0.1f, 0, 1}, true);
    EXPECT_EQ(tint->get_color(), (color_components{1.0f, 0.5f, 0.0f, 1.0f}));
    EXPECT_TRUE(fx.host->events.empty());
    tint->set_color({0.0f, 0.25f, 1.0f, 1.0f}, true);
    EXPECT_EQ(tint->get_color(), (color_components{0.0f, 0.25f, 1.0f, 1.0f}));
}

TEST_F(ParameterTest, RecordReplacesDefaultAndRange)
{
    // The record carries its own default and range, which replace the old ones; later clamping
    // uses them, so 500 becomes 100.
    angle->set_value(make_continuous_value(50.0f, 40.0f, 10.0f, 100.0f), false);
    const tParameterValue v = angle->get_value();
    EXPECT_EQ(v.default_value.as_float, 40.0f);
    EXPECT_EQ(v.min.as_float, 10.0f);
    EXPECT_EQ(v.max.as_float, 100.0f);
    angle->set_float(500.0f, false);
    EXPECT_EQ(angle->get_float(), 100.0f);
}

TEST_F(ParameterTest, NormalizedValues)
{
    angle->set_normalized(0.25f, false);
    // 0.25 of the range 0 to 360 gives 90.
    EXPECT_EQ(angle->get_float(), 90.0f);
    EXPECT_EQ(angle->get_normalized(), 0.25f);

    auto component = fx.component;
    cparameter_integral_v1 tens(component, "Tens", 0, 10, 0);
    // 0.999 × 10 = 9.99 truncates to 9; a NaN is ignored and keeps 9; 1e30 clamps to the maximum
    // 10.
    tens.set_normalized(0.999f, false);
    EXPECT_EQ(tens.get_int(), 9);
    tens.set_normalized(std::nanf(""), false);
    EXPECT_EQ(tens.get_int(), 9);
    tens.set_normalized(1e30f, false);
    EXPECT_EQ(tens.get_int(), 10);

    // A boolean turns true only above 0.5, so exactly 0.5 stays false, and false reads back as 0.
    enabled->set_normalized(0.5f, false);
    EXPECT_FALSE(enabled->get_bool());
    EXPECT_EQ(enabled->get_normalized(), 0.0f);
    enabled->set_normalized(0.51f, false);
    EXPECT_TRUE(enabled->get_bool());

    // With min equal to max, normalizing divides by zero and gives a non-finite result; setting a
    // normalized value keeps 3.
    cparameter_continuous_v1 flat(component, "Flat", 3.0f, 3.0f, 3.0f);
    EXPECT_FALSE(std::isfinite(flat.get_normalized()));
    flat.set_normalized(0.7f, false);
    EXPECT_EQ(flat.get_float(), 3.0f);
}

struct to_string_case {
    const char* what;
    tParameterValue value;
    int precision;
    const char* text;
};

TEST_F(ParameterTest, ValueToStringExamples)
{
    // Precision counts significant digits in the manner of %g: 12.3456 with 3 gives 12.3, 1234.5
    // with 2 switches to exponent form, a precision of 0 acts as 1, and trailing zeros are
    // removed.
    const to_string_case cases[] = {
        {"fixed", make_continuous_value(12.3456f, 0, 0, 2000), 3, "12.3"},
        {"exponent", make_continuous_value(1234.5f, 0, 0, 2000), 2, "1.2e+03"},
        {"precision 0 is 1", make_continuous_value(12.5f, 0, 0, 2000), 0, "1e+01"},
        {"trailing zeros dropped", make_continuous_value(0.5f, 0, 0, 2000), 6, "0.5"},
        {"small exponent", make_continuous_value(0.00001f, 0, 0, 2000), 3, "1e-05"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_TRUE(angle->value_to_string(c.value, out, c.precision)) << c.what;
        EXPECT_EQ(out, c.text) << c.what;
    }
    std::string out;
    EXPECT_TRUE(steps->value_to_string(make_integral_value(-4, 0, -5, 10), out, 3));
    EXPECT_EQ(out, "-4");
    EXPECT_TRUE(enabled->value_to_string(make_boolean_value(true, false), out, 0));
    EXPECT_EQ(out, "true");
    EXPECT_TRUE(enabled->value_to_string(make_boolean_value(false, false), out, 0));
    EXPECT_EQ(out, "false");
    // Channels are scaled by 255 and truncated: 0.05 × 255 = 12.75 gives 0c, and 0.5 × 255 = 127.5
    // gives 7f.
    EXPECT_TRUE(tint->value_to_string(make_color_value({1, 0.05f, 0, 1}, {0, 0, 0, 0}), out, 0));
    EXPECT_EQ(out, "#ff0c00ff");
    EXPECT_TRUE(tint->value_to_string(make_color_value({1, 0.5f, 0, 1}, {0, 0, 0, 0}), out, 0));
    EXPECT_EQ(out, "#ff7f00ff");
}

TEST_F(ParameterTest, ValueToStringRejectsForeignOrInvalidRecords)
{
    std::string out = "untouched";
    // A record of another type, or one whose value lies outside its range (400 above 360), is
    // refused and out is left as it was.
    EXPECT_FALSE(angle->value_to_string(make_integral_value(1, 0, 0, 10), out, 3));
    EXPECT_FALSE(angle->value_to_string(make_continuous_value(400.0f, 0, 0, 360), out, 3));
    EXPECT_EQ(out, "untouched");
}

TEST_F(ParameterTest, ValueFromStringExamples)
{
    tParameterValue c = tint->get_value();
    // The hex text is read as one 32-bit number: #ff0c00ff gives red 1, green 12/255, blue 0 and
    // alpha 1.
    ASSERT_TRUE(tint->value_from_string("#ff0c00ff", c));
    EXPECT_EQ(get_color_field(c.value), (color_components{1.0f, 12.0f / 255.0f, 0.0f, 1.0f}));
    // A short text such as ff fills the low bytes only, so it lands in alpha and the colour
    // channels are 0.
    ASSERT_TRUE(tint->value_from_string("ff", c));
    EXPECT_EQ(get_color_field(c.value), (color_components{0, 0, 0, 1}));
    // Separators between the hex pairs are skipped, so this reads as ff000080, giving alpha
    // 128/255.
    ASSERT_TRUE(tint->value_from_string("ff, 00: 00 / 80", c));
    EXPECT_EQ(get_color_field(c.value), (color_components{1, 0, 0, 128.0f / 255.0f}));
    EXPECT_FALSE(tint->value_from_string("#1ff0c00ff", c)); // does not fit in 32 bits
    EXPECT_FALSE(tint->value_from_string("#", c));

    const tParameterValue integral = make_integral_value(0, 0, 0, 100);
    cparameter_integral_v1 hundred(fx.component, "Hundred", 0, 100, 0);
    tParameterValue i = integral;
    // An integer is read from its leading digits; trailing text is ignored, leading spaces are
    // allowed, and 250 is clamped to the maximum 100.
    ASSERT_TRUE(hundred.value_from_string("12abc", i));
    EXPECT_EQ(i.value.as_int, 12);
    ASSERT_TRUE(hundred.value_from_string("  250", i));
    EXPECT_EQ(i.value.as_int, 100);
    EXPECT_FALSE(hundred.value_from_string("abc", i));
    // A number too large for an int is refused rather than clamped.
    EXPECT_FALSE(hundred.value_from_string("99999999999", i));

    tParameterValue a = angle->get_value();
    ASSERT_TRUE(angle->value_from_string("123.25", a));
    EXPECT_EQ(a.value.as_float, 123.25f);
    // -7 is clamped to the minimum 0.
    ASSERT_TRUE(angle->value_from_string("-7", a));
    EXPECT_EQ(a.value.as_float, 0.0f);

    tParameterValue b = enabled->get_value();
    ASSERT_TRUE(enabled->value_from_string("false", b));
    EXPECT_EQ(b.value.as_bool, 0);
    // Only the lower-case words true and false are accepted, with leading spaces allowed; digits,
    // yes and upper case are all refused.
    ASSERT_TRUE(enabled->value_from_string(" true", b));
    EXPECT_EQ(b.value.as_bool, 1);
    for (const char* word : {"1", "0", "yes", "TRUE", ""})
        EXPECT_FALSE(enabled->value_from_string(word, b)) << word;
}

TEST_F(ParameterTest, FailedReadLeavesRecordUntouched)
{
    tParameterValue a = angle->get_value();
    a.value.as_float = 42.0f;
    const tParameterValue before = a;
    EXPECT_FALSE(angle->value_from_string("not a number", a));
    // A failed read leaves the whole record unchanged, and a record of another type keeps its own
    // type.
    EXPECT_FALSE(value_differs(a, before));
    tParameterValue wrong = make_boolean_value(true, true);
    EXPECT_FALSE(angle->value_from_string("1", wrong));
    EXPECT_EQ(wrong.type, parameter_type::boolean);
}

// Decimal comma and dot grouping, as a German locale has them.
struct comma_numpunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

class ProcessLocale : public ParameterTest {
protected:
    void SetUp() override
    {
        // Saves the current global locale so TearDown can put it back.
        saved_ = std::locale();
        try {
            // If de_DE.UTF-8 is not installed, the std::locale constructor throws, and a classic
            // locale with the comma facet gives the same punctuation.
            std::locale::global(std::locale("de_DE.UTF-8"));
        } catch (const std::runtime_error&) {
            std::locale::global(std::locale(std::locale::classic(), new comma_numpunct));
        }
    }
    void TearDown() override
    {
        std::locale::global(saved_);
        // The C library locale is reset as well, since installing a named global locale also
        // changes it.
        std::setlocale(LC_ALL, "C");
    }
    std::locale saved_;
};

TEST_F(ProcessLocale, TextConversionsUseClassicConventions)
{
    // The global locale really writes numbers the other way.
    std::ostringstream probe;
    probe << 1234.5;
    // Makes sure the switched locale really formats numbers differently, so the checks below test
    // something.
    ASSERT_NE(probe.str(), "1234.5");

    std::string out;
    EXPECT_TRUE(angle->value_to_string(make_continuous_value(123.25f, 0, 0, 360), out, 6));
    EXPECT_EQ(out, "123.25");
    cparameter_integral_v1 big(fx.component, "Big", 0, 100000, 0);
    EXPECT_TRUE(big.value_to_string(make_integral_value(12345, 0, 0, 100000), out, 6));
    EXPECT_EQ(out, "12345");

    tParameterValue a = angle->get_value();
    ASSERT_TRUE(angle->value_from_string("12.75", a));
    EXPECT_EQ(a.value.as_float, 12.75f);
    // With classic rules the comma ends the number, so 12,75 reads as 12.
    ASSERT_TRUE(angle->value_from_string("12,75", a));
    EXPECT_EQ(a.value.as_float, 12.0f);
}

} // namespace
} // namespace vx1

namespace vx1 {
namespace {

// Once the component is released, setting the value and the enabled state must still work with
// nothing left to notify.
TEST(ParameterOwnership, OutlivingItsComponentAndHostIsHarmless)
{
    auto component = std::make_shared<test::test_component>();
    component->attach_host(std::make_shared<chost_v1>(component));
    component->set_view(std::make_shared<test::fake_view>());
    auto angle = component->parameter<cparameter_continuous_v1>("Angle");
    component.reset();
    angle->set_float(12.0f, true);
    angle->set_enabled(false);
    EXPECT_EQ(angle->get_float(), 12.0f);
}

TEST(ParameterOwnership, ViewIsToldOnlyWhenParameterIsSharedOwned)
{
    test::attached_component fx;
    // A parameter made on the stack still posts its event to the host, but the view hears nothing
    // of its change.
    cparameter_continuous_v1 on_stack(fx.component, "Loose", 0.0f, 1.0f, 0.0f);
    on_stack.set_float(0.5f, true);
    EXPECT_EQ(on_stack.get_float(), 0.5f);
    EXPECT_TRUE(fx.view->changes.empty());
    EXPECT_EQ(fx.host->events.size(), 1u);
}

} // namespace
} // namespace vx1
