/*
 * Pins id_from_name to fixed values, checks that query_interface answers only each class's own
 * name, and checks how get_localized_text picks {en:...} and {de:...} segments out of a text. The
 * hash table catches any change in the hashing, including in how bytes above 0x7F are treated. The
 * localization cases are run through a parameterized suite, one case per instantiation.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/ids.h"
#include "framework/localized_text.h"
#include "test_support.h"

namespace vx1 {
namespace {

TEST(IdFromName, MatchesKnownIds)
{
    struct {
        std::string name;
        id_t id;
    } const cases[] = {
        {"", 0x811c9dc5u},
        {"invalid_id", 0x6f12b008u},
        {"chost_v1", 0x87ffadc4u},
        {"ccomponent_v1", 0xfe1eea9fu},
        {"cparameter_v1", 0x123bd69bu},
        {"cview_v1", 0x8f2545cdu},
        {"lut_exporter", 0xaabc8f0eu},
        {"ps_host_interface", 0xade2d9ffu},
        {"Global Bypass", 0xd5c61b76u},
    };
    // Any change to the hash changes stored ids, so these exact values must keep matching.
    for (const auto& c : cases)
        EXPECT_EQ(id_from_name(c.name), c.id) << c.name;
}

TEST(IdFromName, HashesHighBytesAsUnsigned)
{
    // One round of FNV-1a over the byte 0xC4 computed by hand.
    const id_t expected = (0x811c9dc5u ^ 0xC4u) * 16777619u;
    EXPECT_EQ(id_from_name(std::string(1, '\xC4')), expected);
}

TEST(QueryInterface, EachClassAnswersOnlyItsOwnName)
{
    auto component = std::make_shared<test::test_component>();
    auto host = std::make_shared<chost_v1>(component);
    component->attach_host(host);
    auto parameter = component->get_parameter_by_index(0);
    ASSERT_TRUE(parameter);

    struct {
        iobject* object;
        void* self;
        std::string name;
    } const answering[] = {
        {component.get(), static_cast<ccomponent_v1*>(component.get()), "ccomponent_v1"},
        {host.get(), static_cast<chost_v1*>(host.get()), "chost_v1"},
        {parameter.get(), dynamic_cast<cparameter_v1*>(parameter.get()), "cparameter_v1"},
    };
    const std::string all_names[] = {"ccomponent_v1", "chost_v1", "cparameter_v1", "cview_v1",
                                     "lut_exporter", "ps_host_interface", ""};
    for (const auto& a : answering) {
        for (const auto& name : all_names) {
            // out starts non-null, so a refusal is seen to reset it to nullptr rather than just
            // leave it alone.
            void* out = reinterpret_cast<void*>(0x1);
            const bool answered = a.object->query_interface(name, &out);
            EXPECT_EQ(answered, name == a.name) << a.name << " asked for " << name;
            EXPECT_EQ(out, answered ? a.self : nullptr) << a.name << " asked for " << name;
        }
        // A null out pointer is accepted, and the own name still answers true.
        EXPECT_TRUE(a.object->query_interface(a.name, nullptr));
    }
}

struct localized_case {
    const char* text;
    const char* english;
    const char* german;
};

class LocalizedText : public ::testing::TestWithParam<localized_case> {};

TEST_P(LocalizedText, PicksSegmentsForEachLanguage)
{
    const auto& c = GetParam();
    // Language 0 selects the en segments and language 1 the de segments; text outside any segment
    // goes to both.
    EXPECT_EQ(get_localized_text(0, c.text), c.english);
    EXPECT_EQ(get_localized_text(1, c.text), c.german);
}

INSTANTIATE_TEST_SUITE_P(
    ScanRules, LocalizedText,
    ::testing::Values(
        localized_case{"{en:Select theme}{de:Theme auswählen}", "Select theme", "Theme auswählen"},
        localized_case{"", "", ""},
        localized_case{"no braces here", "no braces here", "no braces here"},
        localized_case{"{de:Nur Deutsch}", "", "Nur Deutsch"},
        localized_case{"a{en:b}c", "abc", "ac"},
        localized_case{"{en:Cannot load preset: }{de:Preset kann nicht geladen werden: }x.json",
                       "Cannot load preset: x.json", "Preset kann nicht geladen werden: x.json"},
        // A brace without a colon three places on is plain text.
        localized_case{"{0} and {en:b}", "{0} and b", "{0} and "},
        localized_case{"x{en", "x{en", "x{en"},
        localized_case{"ab{", "ab{", "ab{"},
        localized_case{"a}b{en:c}", "a}bc", "a}b"},
        // Braces inside a segment are copied, not resolved.
        localized_case{"{en:a{b}c}{de:d}", "a{b}c", "d"},
        localized_case{"{en:{de:x}}", "{de:x}", ""},
        // An unmatched segment and what follows stay plain text.
        localized_case{"{en:a}{de:b{c", "a{de:b{c", "{de:b{c"},
        localized_case{"{EN:a}{DE:b}", "", ""}));

TEST(LocalizedTextLanguage, AnyValueButOneMeansEnglish)
{
    const char* text = "{en:yes}{de:ja}";
    // Every value other than 1, negatives included, falls back to English.
    for (int language : {0, 2, -1, 100})
        EXPECT_EQ(get_localized_text(language, text), "yes") << language;
}

} // namespace
} // namespace vx1
