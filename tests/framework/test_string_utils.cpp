/*
 * Checks the narrow and wide string helpers: ASCII-only case change and trimming, character
 * removal, splitting, conversion from UTF-8 to UTF-16 units and back, and conversions between
 * text, bytes and numbers. A four-byte UTF-8 sequence becomes a surrogate pair, and malformed
 * input in either direction turns into U+FFFD instead of failing. Most narrow cases are repeated
 * through utf8_to_wide to show that the narrow and wide forms behave alike.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "framework/string_utils.h"

namespace vx1 {
namespace {

// Copies a char16_t literal unit by unit into a wide_string and stops at the first zero unit. This
// lets results compare with literals whatever type wide_char is.
wide_string w(const char16_t* text)
{
    wide_string out;
    for (; *text != 0; ++text)
        out.push_back(static_cast<wide_char>(*text));
    return out;
}

TEST(CaseConversion, OnlyAsciiLettersChange)
{
    // Multi-byte UTF-8 letters pass through unchanged; only the ASCII letters around them change
    // case.
    EXPECT_EQ(to_lower("\xC3\x84" "BC"), "\xC3\x84" "bc");
    EXPECT_EQ(to_upper("mixed Case 123 \xC3\xA4"), "MIXED CASE 123 \xC3\xA4");
    EXPECT_EQ(to_upper(w(u"stra\u00DFe")), w(u"STRA\u00DFE"));
    EXPECT_EQ(to_lower(w(u"\u00C4BC")), w(u"\u00C4bc"));
    // Whatever locale the process runs under.
    if (std::setlocale(LC_ALL, "C.UTF-8") != nullptr) {
        EXPECT_EQ(to_lower(w(u"\u00C4BC")), w(u"\u00C4bc"));
        EXPECT_EQ(to_upper("\xC3\xA4"), "\xC3\xA4");
        std::setlocale(LC_ALL, "C");
    }
}

TEST(Trimming, NarrowAndWide)
{
    // Each input goes through the left, right and both-sided copies, the in-place trim and the
    // wide form. Vertical tab and form feed count as whitespace, but a leading non-ASCII byte pair
    // is kept.
    struct {
        const char* in;
        const char* left;
        const char* right;
        const char* both;
    } const cases[] = {
        {"  a b \t\r\n", "a b \t\r\n", "  a b", "a b"},
        {"   ", "", "", ""},
        {"", "", "", ""},
        {"\v\fx\v\f", "x\v\f", "\v\fx", "x"},
        {"\xC2\xA0x", "\xC2\xA0x", "\xC2\xA0x", "\xC2\xA0x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trim_left_copy(c.in), c.left) << c.in;
        EXPECT_EQ(trim_right_copy(c.in), c.right) << c.in;
        EXPECT_EQ(trim_copy(c.in), c.both) << c.in;
        std::string s = c.in;
        trim(s);
        EXPECT_EQ(s, c.both);
        wide_string ws = utf8_to_wide(c.in);
        trim(ws);
        EXPECT_EQ(ws, utf8_to_wide(c.both)) << c.in;
    }
    wide_string line = w(u"0.5 0.25 1\r\n");
    trim_right(line);
    EXPECT_EQ(line, w(u"0.5 0.25 1"));
    // Non-ASCII spaces are not whitespace.
    EXPECT_EQ(trim_copy(w(u"\u00A0x\u3000")), w(u"\u00A0x\u3000"));

    // The copy forms leave their argument untouched; only trim_left changes the string in place.
    const std::string original = "  keep";
    EXPECT_EQ(trim_left_copy(original), "keep");
    EXPECT_EQ(original, "  keep");
    std::string changed = "  keep";
    trim_left(changed);
    EXPECT_EQ(changed, "keep");
}

TEST(RemoveChar, RemovesEveryOccurrence)
{
    EXPECT_EQ(remove_char("banana", 'a'), "bnn");
    EXPECT_EQ(remove_char("", 'a'), "");
    EXPECT_EQ(remove_char(w(u"a-b-c"), wide_char('-')), w(u"abc"));
}

TEST(Split, PiecesBetweenDelimiters)
{
    using pieces = std::vector<std::string>;
    // A max_count of 0 means no limit. Otherwise at most max_count splits are made and the rest is
    // kept whole, so "a,b,c" with 1 gives "a" and "b,c". Empty pieces between delimiters stay, but
    // a single trailing empty piece is dropped: "a," gives one piece, "," gives one empty piece
    // and ",," gives two.
    struct {
        const char* text;
        char delimiter;
        std::uint32_t max_count;
        pieces expected;
    } const cases[] = {
        {"a,b,c", ',', 0, {"a", "b", "c"}},
        {"a,,b", ',', 0, {"a", "", "b"}},
        {",a", ',', 0, {"", "a"}},
        {"a,", ',', 0, {"a"}},
        {"", ',', 0, {""}},
        {",", ',', 0, {""}},
        {",,", ',', 0, {"", ""}},
        {"a,b", ',', 1, {"a", "b"}},
        {"a,b,c", ',', 1, {"a", "b,c"}},
        {"a,b,c,d", ',', 2, {"a", "b", "c,d"}},
        {"a b  c", ' ', 0, {"a", "b", "", "c"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(split(c.text, c.delimiter, c.max_count), c.expected) << c.text << " / " << c.max_count;
        std::vector<wide_string> wide_expected;
        for (const auto& p : c.expected)
            wide_expected.push_back(utf8_to_wide(p));
        EXPECT_EQ(split(utf8_to_wide(c.text), wide_char(c.delimiter), c.max_count), wide_expected) << c.text;
    }
}

TEST(Utf8ToWide, ValidText)
{
    EXPECT_TRUE(utf8_to_wide("").empty());
    EXPECT_TRUE(wide_to_utf8(wide_string()).empty());
    // The two-byte sequence becomes one unit, so five bytes of text give four units.
    EXPECT_EQ(utf8_to_wide("gr\xC3\xBC" "n").size(), 4u);
    EXPECT_EQ(utf8_to_wide("Gr\xC3\xBC" "ne").size(), 5u);
    EXPECT_EQ(wide_to_utf8(w(u"\u20AC")), "\xE2\x82\xAC");
    // A four-byte sequence becomes a surrogate pair and converts back to the same four bytes.
    EXPECT_EQ(utf8_to_wide("\xF0\x9F\x8E\xA8"), w(u"\U0001F3A8"));
    EXPECT_EQ(wide_to_utf8(w(u"\U0001F3A8")), "\xF0\x9F\x8E\xA8");
    for (const std::string text : {"plain", "\xC3\xA4\xC3\xB6\xC3\xBC", "\xE2\x82\xAC 12", "\xF4\x8F\xBF\xBF",
                                   "\xEF\xBF\xBF", "\xED\x9F\xBF", "\xEE\x80\x80"})
        EXPECT_EQ(wide_to_utf8(utf8_to_wide(text)), text);
}

TEST(Utf8ToWide, ZeroUnitsAtTheEndDisappearInsideStay)
{
    // A zero inside the text is kept as a unit; only zeros at the end are dropped, in both
    // directions.
    const std::string inner("a\0b", 3);
    EXPECT_EQ(utf8_to_wide(inner).size(), 3u);
    EXPECT_EQ(utf8_to_wide(std::string("ab\0\0", 4)), w(u"ab"));
    wide_string trailing = w(u"ab");
    trailing.push_back(0);
    EXPECT_EQ(wide_to_utf8(trailing), "ab");
}

TEST(Utf8ToWide, MalformedInputBecomesReplacementCharacters)
{
    const char16_t r = 0xFFFD;
    // Each byte of an overlong form, an encoded surrogate, a value above U+10FFFF, or a byte that
    // can never start a sequence becomes its own U+FFFD. A sequence cut short becomes a single
    // U+FFFD, and the byte that cut it is read afresh, as the last case shows with a valid pair
    // right after the cut.
    struct {
        const char* what;
        std::string in;
        std::u16string out;
    } const cases[] = {
        {"overlong slash", "\xC0\xAF", {r, r}},
        {"overlong three bytes", "\xE0\x80\xAF", {r, r, r}},
        {"overlong four bytes", "\xF0\x80\x80\xAF", {r, r, r, r}},
        {"encoded surrogate", "\xED\xA0\x80", {r, r, r}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {r, r, r, r}},
        {"never a lead byte", "\xF8\xFF" "a", {r, r, u'a'}},
        {"lone continuation", "a\x80" "b", {u'a', r, u'b'}},
        {"truncated before ASCII", "\xE2\x82" "A", {r, u'A'}},
        {"truncated at the end", "x\xE2\x82", {u'x', r}},
        {"truncated four bytes", "\xF0\x9F\x8E", {r}},
        {"truncated then valid", "\xC3\xC3\xA4", {r, 0xE4}},
    };
    for (const auto& c : cases) {
        wide_string expected;
        for (char16_t u : c.out)
            expected.push_back(static_cast<wide_char>(u));
        EXPECT_EQ(utf8_to_wide(c.in), expected) << c.what;
    }
}

TEST(WideToUtf8, UnpairedSurrogatesBecomeReplacementCharacters)
{
    const std::string rep = "\xEF\xBF\xBD";
    // An unpaired surrogate becomes the three-byte replacement. With two high units in a row, only
    // the first is replaced, and the second pairs with the low unit after it.
    struct {
        const char* what;
        std::u16string in;
        std::string out;
    } const cases[] = {
        {"lone high at end", {u'a', 0xD83C}, "a" + rep},
        {"lone low", {0xDFA8, u'b'}, rep + "b"},
        {"high high low", {0xD83C, 0xD83C, 0xDFA8}, rep + "\xF0\x9F\x8E\xA8"},
        {"reversed pair", {0xDFA8, 0xD83C}, rep + rep},
    };
    for (const auto& c : cases) {
        wide_string in;
        for (char16_t u : c.in)
            in.push_back(static_cast<wide_char>(u));
        EXPECT_EQ(wide_to_utf8(in), c.out) << c.what;
    }
}

TEST(ByteConversions, TextNumbersAndBytes)
{
    const byte_vector bytes = string_to_bytes("a\xFFz");
    EXPECT_EQ(bytes, (byte_vector{'a', 0xFF, 'z'}));
    EXPECT_EQ(bytes_to_string(bytes), "a\xFFz");

    // bytes_to_uint skips leading spaces, accepts an optional plus and reads digits up to the
    // first other character. It gives 0 for no digits, a minus sign, or a value beyond 4294967295.
    struct {
        const char* text;
        std::uint32_t value;
    } const numbers[] = {
        {"42", 42},         {"abc", 0},        {"", 0},           {"  7x", 7},          {"+9", 9},
        {"4294967295", 4294967295u}, {"4294967296", 0}, {"-5", 0}, {"99999999999999999999", 0},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(bytes_to_uint(string_to_bytes(n.text)), n.value) << n.text;

    EXPECT_EQ(bytes_to_string(uint_to_bytes(4294967295u)), "4294967295");
    EXPECT_EQ(bytes_to_string(uint_to_bytes(0)), "0");
    EXPECT_EQ(int_to_bytes(-7), (byte_vector{'-', '7'}));
    // The minimum int is written as -2147483647 - 1 because 2147483648 does not fit in an int
    // literal.
    EXPECT_EQ(bytes_to_string(int_to_bytes(-2147483647 - 1)), "-2147483648");
}

} // namespace
} // namespace vx1
