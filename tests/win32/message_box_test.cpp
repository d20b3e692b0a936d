// Real message boxes under Wine (on Xvfb), answered from a second thread.
#include "box_answerer.h"
#include "framework/utils.h"

#include <gtest/gtest.h>

namespace {

using win32_test::box_answerer;

vx1::iutils& utils() { return *vx1::get_utils(); }

TEST(MessageBoxes, OkWithoutSecondLabelHasOneButtonAndAnswersTrue)
{
    // The answerer is made before the box opens and is given this thread's id and the button to
    // press, because the call below blocks this thread until the box is answered; its seen()
    // record is read only after the call returns.
    box_answerer answer(::GetCurrentThreadId(), IDOK);
    // The caption is passed as UTF-8 and expected back as UTF-16, so this checks the conversion of
    // the caption as well as the one-button shape chosen for "OK" with an empty second label.
    EXPECT_TRUE(utils().show_ok_message_box(nullptr, "Huedial \xc3\x84", "Cannot open GUI window.", ""));
    const auto& seen = answer.seen();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.caption, L"Huedial \u00c4");
    EXPECT_TRUE(seen.has_ok);
    EXPECT_FALSE(seen.has_yes);
    EXPECT_FALSE(seen.has_no);
}

// One row per call: the two labels passed in, the button the answerer presses, the result the call
// must return, and the wide labels expected on the Yes and No buttons.
struct two_button_case {
    const char* first;
    const char* second;
    int pressed;
    bool result;
    const wchar_t* shown_first;
    const wchar_t* shown_second;
};

TEST(MessageBoxes, TwoButtonsAreRelabelledAndTellWhetherTheFirstWasPressed)
{
    // IDYES stands for the first label and IDNO for the second, so result is true exactly when
    // pressed is IDYES; rows with an empty second label still expect a Yes/No box whose No label
    // is empty.
    const two_button_case cases[] = {
        {"OK", "Abbrechen", IDYES, true, L"OK", L"Abbrechen"},
        {"OK", "Abbrechen", IDNO, false, L"OK", L"Abbrechen"},
        // Only "OK" with no second label is the one-button box.
        {"ok", "", IDYES, true, L"ok", L""},
        {"Speichern", "", IDNO, false, L"Speichern", L""},
        {"\xc3\x9c" "berschreiben", "Behalten", IDNO, false, L"\u00dc" L"berschreiben", L"Behalten"},
    };
    for (const two_button_case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + "/" + c.second);
        box_answerer answer(::GetCurrentThreadId(), c.pressed);
        EXPECT_EQ(utils().show_message_box(nullptr, "Huedial", "Replace the preset?", c.first, c.second), c.result);
        const auto& seen = answer.seen();
        ASSERT_TRUE(seen.found);
        EXPECT_TRUE(seen.has_yes && seen.has_no);
        EXPECT_EQ(seen.yes_text, c.shown_first);
        EXPECT_EQ(seen.no_text, c.shown_second);
    }
}

// A box with short labels is shown and answered first, so the second box checks that its longer
// labels are not cut to the size of the earlier ones.
TEST(MessageBoxes, ALaterBoxShowsItsOwnLongerLabelsInFull)
{
    {
        box_answerer answer(::GetCurrentThreadId(), IDYES);
        utils().show_message_box(nullptr, "Huedial", "first", "Ja", "Nein");
        EXPECT_EQ(answer.seen().yes_text, L"Ja");
    }
    // The literal is split after the escape because a hex escape would otherwise take the
    // following "c" as one more hex digit.
    const std::string longer_first = "Alle Einstellungen zur\xc3\xbc" "cksetzen";
    const std::string longer_second = "Einstellungen behalten und weiterarbeiten";
    box_answerer answer(::GetCurrentThreadId(), IDYES);
    EXPECT_TRUE(utils().show_message_box(nullptr, "Huedial", "second", longer_first, longer_second));
    EXPECT_EQ(answer.seen().yes_text, L"Alle Einstellungen zur\u00fc" L"cksetzen");
    EXPECT_EQ(answer.seen().no_text, L"Einstellungen behalten und weiterarbeiten");
}

// The first box is relabelled and answered No; the plain MessageBoxW afterwards must show none of
// its labels, so relabelling does not carry over to later boxes on the same thread.
TEST(MessageBoxes, TheHookActsOnTheFirstActivationOnly)
{
    {
        box_answerer answer(::GetCurrentThreadId(), IDNO);
        EXPECT_FALSE(utils().show_message_box(nullptr, "Huedial", "relabelled", "Anwenden", "Verwerfen"));
    }
    // A Yes/No box that does not come from the utilities keeps the system's labels.
    box_answerer answer(::GetCurrentThreadId(), IDYES);
    EXPECT_EQ(::MessageBoxW(nullptr, L"plain", L"Huedial", MB_YESNO), IDYES);
    ASSERT_TRUE(answer.seen().found);
    EXPECT_NE(answer.seen().yes_text, L"Anwenden");
    EXPECT_NE(answer.seen().no_text, L"Verwerfen");
}

} // namespace
