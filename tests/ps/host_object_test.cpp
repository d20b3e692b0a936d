// The host object and its pixel operations, in this process: an effect from
// create_ccomponent attached to a ps_host_interface, fed by the simulated
// host's document and suites.
#include "ps_test_support.h"

#include "framework/parameter.h"
#include "hosts/pshost/ps_failures.h"
#include "hosts/pshost/ps_handles.h"
#include "ps_plugins/ps_host_interface.h"
#include "ps_plugins/ps_stored_state.h"
#include "tests/support/scoped_env.h"
#include "theme/effect/create_component.h"

#include <cmath>

using namespace vx1;

namespace {

// A filter call as the entry point sets it up, without the module.
struct in_process_filter : pstest::in_process_globals {
    // Only a reference is kept, so the document passed in must outlive this object.
    pshost::ps_document& document;
    std::shared_ptr<icomponent_v1> component;
    std::shared_ptr<ps_host_interface> ps;

    // The base constructor wires g to the simulated host record first; only then is the component
    // made, wrapped in the host object and attached to it.
    explicit in_process_filter(pshost::ps_document& doc) : in_process_globals(doc), document(doc)
    {
        // The shared_ptr takes ownership of the raw pointer from create_ccomponent; the host
        // object is built on the same shared component.
        component.reset(create_ccomponent());
        ps = std::make_shared<ps_host_interface>(component);
        component->attach_host(ps);
    }
    // The component drops its host before the shared pointers are released, and failures injected
    // with fail_call are cleared so they cannot reach the next test.
    ~in_process_filter()
    {
        component->detach_host();
        pshost::clear_failures();
    }

    // Only the float field of the current value is changed before it is written back; each call
    // raises the host object's dirty counter by one, which the Render test counts.
    void set(const char* name, float value)
    {
        auto p = component->get_parameter_by_name(name);
        tParameterValue v = p->get_value();
        set_float_field(v.value, value);
        p->set_value(v, true);
    }
    // request_refresh comes before render_image because a render does nothing while the dirty
    // counter is zero; an ASSERT failing here returns only from this helper.
    void full_pass()
    {
        ASSERT_TRUE(ps->read_source_image(g, false));
        ps->request_refresh();
        ps->render_image(g, false);
        ASSERT_TRUE(ps->write_result_image(g));
    }
};

// Assumes an argb_float image stored row by row with exactly width pixels a row and no padding; x
// and y are not checked.
tColorARGB pixel(const image& img, std::uint64_t x, std::uint64_t y)
{
    return reinterpret_cast<const tColorARGB*>(img.data)[y * img.width + x];
}

} // namespace

// out is preset to a non-null address, so the test can see query_interface write the object's
// address on a match and null on a miss.
TEST(HostObject, ReportsPhotoshopAndAnswersOnlyItsOwnClass)
{
    pshost::ps_document doc(4, 4, 8);
    in_process_filter f(doc);
    EXPECT_EQ(f.ps->get_host_name(), "ps");
    EXPECT_EQ(f.ps->get_host_kind(), host_kind::photoshop);
    EXPECT_EQ(f.ps->get_vendor_name(), "Vexmora");
    EXPECT_TRUE(f.ps->has_color_management());
    void* out = &doc;
    EXPECT_TRUE(f.ps->query_interface("ps_host_interface", &out));
    EXPECT_EQ(out, f.ps.get());
    EXPECT_FALSE(f.ps->query_interface("chost_v1", &out));
    EXPECT_EQ(out, nullptr);
}

// Each scoped_env puts LC_ALL back at the end of its iteration; of the three locales only the
// German one maps to language 1.
TEST(HostObject, LanguageFollowsTheLocale)
{
    pshost::ps_document doc(4, 4, 8);
    in_process_filter f(doc);
    for (auto [locale, language] : {std::pair{"de_DE.UTF-8", 1}, {"en_GB.UTF-8", 0}, {"fr_FR.UTF-8", 0}}) {
        huedial_test::scoped_env lc_all("LC_ALL", std::string(locale));
        EXPECT_EQ(f.ps->get_language(), language) << locale;
    }
}

// With no current globals the call fails and nulls the handle; inside current_globals_scope it
// returns the hwnd from the host record's platformData.
TEST(HostObject, HasNoParentWindowOutsideAFilterCall)
{
    pshost::ps_document doc(4, 4, 8);
    in_process_filter f(doc);
    native_window_handle parent = &doc;
    EXPECT_FALSE(f.ps->get_parent_window(parent));
    EXPECT_EQ(parent, nullptr);
    current_globals_scope scope(&f.g);
    EXPECT_TRUE(f.ps->get_parent_window(parent));
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(parent), f.host.record().platformData->hwnd);
}

// A revert raises a cancel request that the first take consumes, so a second take reports false.
TEST(HostObject, CancelRequestIsTakenOnceAfterARevert)
{
    pshost::ps_document doc(4, 4, 8);
    in_process_filter f(doc);
    EXPECT_FALSE(f.ps->take_cancel_request());
    f.component->take_snapshot();
    f.component->revert_to_snapshot();
    EXPECT_TRUE(f.ps->take_cancel_request());
    EXPECT_FALSE(f.ps->take_cancel_request());
}

// 20 rows with progress every eighth row gives calls at rows 0, 8 and 16: three reports, done 0, 1
// and 2, each of total 2.
TEST(Render, RunsOnlyWhenTheDirtyCounterIsAboveZeroAndReportsProgressEveryEighthRow)
{
    pshost::ps_document doc = pstest::pattern_document(7, 20, 8);
    in_process_filter f(doc);
    ASSERT_TRUE(f.ps->read_source_image(f.g, false));
    // Two changes before one render: one render clears both.
    f.set("Angle", 100);
    f.set("Strength", 80);
    // Two parameter changes count as two, yet one render brings the counter back to zero.
    EXPECT_EQ(f.ps->dirty_counter(), 2);
    f.ps->render_image(f.g, false);
    EXPECT_EQ(f.ps->dirty_counter(), 0);
    ASSERT_EQ(f.host.progress_calls().size(), 3u);
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(f.host.progress_calls()[std::size_t(i)].done, i);
        EXPECT_EQ(f.host.progress_calls()[std::size_t(i)].total, 2);
    }
    // The counter is zero, so this render is skipped and no progress call is added.
    f.ps->render_image(f.g, false);
    EXPECT_EQ(f.host.progress_calls().size(), 3u) << "nothing changed: no second render";
    // The preview render reports no progress.
    f.ps->request_refresh();
    f.ps->render_image(f.g, true);
    EXPECT_EQ(f.host.progress_calls().size(), 3u);
}

// The three pixels get selection 255 (full), 0 (none) and 128 (partial), one case each.
TEST(Render, BlendsTheEffectWithTheSourceByTheSelection)
{
    pshost::ps_document doc = pstest::pattern_document(3, 1, 8);
    pshost::ps_channel& selection = doc.add_selection();
    selection.set_sample(0, 0, 255);
    selection.set_sample(1, 0, 0);
    selection.set_sample(2, 0, 128);
    in_process_filter f(doc);
    f.set("Angle", 200);
    f.set("Strength", 100);
    // The preview keeps its source apart from the result (3 × 1 is read at
    // full size); the full-size pass renders the same blend in place.
    ASSERT_TRUE(f.ps->read_source_image(f.g, true));
    f.ps->request_refresh();
    f.ps->render_image(f.g, true);
    const image& s = *f.ps->source();
    const image& d = *f.ps->destination();
    ASSERT_NE(&s, &d);
    // 128 of 255 gives a mask of about 0.502, which is neither 0 nor 1, so the partial pixel must
    // differ from both source and effect.
    const float half = 128.0f / 255.0f;
    EXPECT_EQ(f.ps->mask_value(2, 0), half);
    EXPECT_EQ(pixel(s, 2, 0).a, half) << "the source's A lane carries the selection";
    tColorARGB full;
    f.component->process_pixel(0, 0, pixel(s, 0, 0), full);
    EXPECT_EQ(pixel(d, 0, 0).r, full.r);
    EXPECT_EQ(pixel(d, 1, 0).r, pixel(s, 1, 0).r) << "unselected pixels keep their source";
    EXPECT_EQ(pixel(d, 1, 0).g, pixel(s, 1, 0).g);
    tColorARGB partial;
    f.component->process_pixel(2, 0, pixel(s, 2, 0), partial);
    // The blend is destination = (effect − source) × mask + source; at mask 1 it is the effect, at
    // 0 the source.
    EXPECT_EQ(pixel(d, 2, 0).g, (partial.g - pixel(s, 2, 0).g) * half + pixel(s, 2, 0).g);
    EXPECT_NE(pixel(d, 2, 0).g, pixel(s, 2, 0).g);
    EXPECT_NE(pixel(d, 2, 0).g, partial.g);
}

// A 16-bit selection is scaled to 8 bits: 32768 reads as 255 (mask 1.0) and 16384 as 128 (mask
// 128/255).
TEST(Render, ASixteenBitSelectionIsReadAtEightBits)
{
    pshost::ps_document doc = pstest::pattern_document(64, 64, 16);
    pshost::ps_channel& selection = doc.add_selection();
    for (std::int32_t y = 0; y < 64; ++y)
        for (std::int32_t x = 0; x < 64; ++x)
            selection.set_sample(x, y, x < 32 ? 32768 : 16384);
    in_process_filter f(doc);
    ASSERT_TRUE(f.ps->read_source_image(f.g, false));
    EXPECT_EQ(f.result, 0);
    EXPECT_EQ(f.ps->mask_value(0, 63), 1.0f);
    EXPECT_EQ(f.ps->mask_value(63, 63), 128.0f / 255.0f);
}

// The longer side goes to 1400 and the shorter is scaled and truncated: 3000 × 2000 gives 1400 ×
// 933.
TEST(Channels, PreviewReadsAreReducedAndFullReadsAreNot)
{
    for (auto [w, h, pw, ph] : {std::array{3000, 2000, 1400, 933}, std::array{2000, 3000, 933, 1400},
                                std::array{1400, 1400, 1400, 1400}}) {
        pshost::ps_document doc(w, h, 8);
        in_process_filter f(doc);
        ASSERT_TRUE(f.ps->read_source_image(f.g, true));
        EXPECT_EQ(f.ps->source()->width, std::uint64_t(pw));
        EXPECT_EQ(f.ps->source()->height, std::uint64_t(ph));
        EXPECT_EQ(f.ps->mask_value(std::uint64_t(pw - 1), std::uint64_t(ph - 1)), 1.0f) << "no selection";
        EXPECT_EQ(f.ps->destination()->height, std::uint64_t(ph));
    }
    // A preview-size result never goes back over the document.
    for (auto [w, written] : {std::pair{1500, false}, std::pair{1400, true}}) {
        pshost::ps_document doc = pstest::pattern_document(w, 8, 8);
        in_process_filter f(doc);
        ASSERT_TRUE(f.ps->read_source_image(f.g, true));
        f.ps->request_refresh();
        f.ps->render_image(f.g, true);
        EXPECT_EQ(f.ps->write_result_image(f.g), written) << w;
        ASSERT_TRUE(f.ps->read_source_image(f.g, false));
        EXPECT_EQ(f.ps->source()->width, std::uint64_t(w));
    }
}

TEST(Channels, APreviewAveragesTheDoubleSizeReadInBlocksOfTwoByTwo)
{
    // 2800 × 4 scaled to 2800 × 4 at twice the preview size 1400 × 2: every
    // preview pixel is the mean of a 2 × 2 block of the document.
    pshost::ps_document doc(2800, 4, 8);
    // An odd x adds 100 and an odd y adds 3, so every 2 × 2 block holds 0, 100, 3 and 103.
    for (std::int32_t y = 0; y < 4; ++y)
        for (std::int32_t x = 0; x < 2800; ++x)
            doc.channels()[0].set_sample(x, y, std::uint32_t((x % 2) * 100 + (y % 2) * 3));
    in_process_filter f(doc);
    ASSERT_TRUE(f.ps->read_source_image(f.g, true));
    ASSERT_EQ(f.ps->source()->width, 1400u);
    // Preview pixel (7, 1) covers document columns 14 to 15 and rows 2 to 3: (0 + 100 + 3 + 103)
    // >> 2 = 51.
    EXPECT_EQ(pixel(*f.ps->source(), 7, 1).r, float((0 + 100 + 3 + 103) >> 2) / 255.0f);
}

TEST(Channels, EveryTargetChannelIsReadIntoItsLaneAndWrittenFromIt)
{
    pshost::ps_document doc(2, 1, 8);
    doc.channels()[0].set_sample(0, 0, 10);
    doc.channels()[1].set_sample(0, 0, 20);
    doc.channels()[2].set_sample(0, 0, 30);
    doc.add_channel(ctMagenta, "Magenta").set_sample(0, 0, 40); // the R lane again
    doc.add_channel(ctCyan, "Cyan").set_sample(0, 0, 50);       // the A lane
    in_process_filter f(doc);
    ASSERT_TRUE(f.ps->read_source_image(f.g, false));
    const tColorARGB p = pixel(*f.ps->source(), 0, 0);
    EXPECT_EQ(p.r, 40.0f / 255.0f) << "a later channel of the same lane wins";
    EXPECT_EQ(p.g, 20.0f / 255.0f);
    EXPECT_EQ(p.b, 30.0f / 255.0f);
    EXPECT_EQ(p.a, 50.0f / 255.0f);
    f.ps->request_refresh();
    f.ps->render_image(f.g, false);
    ASSERT_TRUE(f.ps->write_result_image(f.g));
    // With the parameters left where they start, the R lane's 40 is written to both of its
    // channels, 0 and the Magenta channel 3.
    EXPECT_EQ(doc.channels()[0].sample(0, 0), 40u);
    EXPECT_EQ(doc.channels()[3].sample(0, 0), 40u);
    EXPECT_EQ(doc.channels()[1].sample(0, 0), 20u);
    EXPECT_EQ(doc.channels()[4].sample(0, 0), 50u);
}

// The Transparency channel makes the read fail with errUnsupportedChannelType; render and write
// still run, but the write changes no sample.
TEST(Channels, AnUnknownChannelTypeEndsWith30910AndWritesNothing)
{
    pshost::ps_document doc = pstest::pattern_document(4, 4, 8);
    doc.add_channel(ctTransparency, "Transparency");
    in_process_filter f(doc);
    const std::vector<std::uint32_t> before = pstest::samples_of(doc);
    EXPECT_FALSE(f.ps->read_source_image(f.g, false));
    EXPECT_EQ(f.result, errUnsupportedChannelType);
    f.ps->request_refresh();
    f.ps->render_image(f.g, false);
    EXPECT_TRUE(f.ps->write_result_image(f.g)) << "the error stands: nothing written";
    EXPECT_EQ(pstest::samples_of(doc), before);
}

// Each named port call is made to fail with -1 in a fresh document and filter, and every one ends
// the read with errPlugInHostInsufficient.
TEST(Channels, AFailingPortCallEndsWith30900)
{
    for (const char* call : {"ReadPixelsFromLevel", "CanRead", "ReadScaledPixels"}) {
        pshost::ps_document doc = pstest::pattern_document(4, 4, 8);
        doc.add_selection();
        in_process_filter f(doc);
        pshost::fail_call(call, -1);
        EXPECT_FALSE(f.ps->read_source_image(f.g, false)) << call;
        EXPECT_EQ(f.result, errPlugInHostInsufficient) << call;
    }
}

// The identity conversion snaps each colour lane to a grid of 15: 0.2 × 255 = 51 goes to 45,
// 155.55 to 150 and 229.5 to 225, while a stays 0.5.
TEST(ColourManagement, ConvertsThroughTheMonitorConversionOrReportsItsAbsence)
{
    pshost::ps_document doc(4, 4, 8);
    in_process_filter f(doc);
    tColorARGB c{0.5f, 0.2f, 0.61f, 0.9f};
    ASSERT_TRUE(f.ps->convert_color(c));
    // The identity conversion: the nearest grid colour (steps of 15).
    EXPECT_EQ(c.r, 0.003921569f * 45);
    EXPECT_EQ(c.g, 0.003921569f * 150);
    EXPECT_EQ(c.b, 0.003921569f * 225);
    EXPECT_EQ(c.a, 0.5f);

    // This conversion returns -1 and writes nothing, so the output stays zero and the colour comes
    // back black.
    f.host.set_monitor_conversion([](ColorSpace_T, const std::uint8_t*, std::uint8_t*, std::int16_t) { return -1; });
    tColorARGB black{1, 0.7f, 0.7f, 0.7f};
    ASSERT_TRUE(f.ps->convert_color(black));
    EXPECT_EQ(black.r + black.g + black.b, 0.0f) << "every cell stays zero; the first wins";

    // With the colour space suite withdrawn, convert_color returns false and leaves the colour as
    // it was, and convert_image also fails.
    pshost::withdraw_suite(kPSColorSpaceSuite, kPSColorSpaceSuiteVersion1);
    tColorARGB kept{1, 0.25f, 0.5f, 0.75f};
    EXPECT_FALSE(f.ps->convert_color(kept));
    EXPECT_EQ(kept.g, 0.5f);
    image img(2, 2, image_format::argb_float);
    EXPECT_FALSE(f.ps->convert_image(img));
}

// to_hex_handle writes lowercase hex with a closing zero byte and leaves the handle unlocked;
// empty input gives null. from_hex_text accepts uppercase, and on odd-length or empty text it
// fails and leaves the output untouched.
TEST(StateHandles, HoldTheHexTextWithAZeroByteAndReadBackEvenTextOnly)
{
    pshost::ps_document doc(2, 2, 8);
    pstest::in_process_globals call(doc);
    Handle written = to_hex_handle(call.g, {0x00, 0xAB, 0x10});
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(pshost::handle_bytes(written), (std::vector<std::uint8_t>{'0', '0', 'a', 'b', '1', '0', 0}));
    EXPECT_EQ(pshost::handle_lock_count(written), 0);
    pshost::dispose_handle(written);
    EXPECT_EQ(to_hex_handle(call.g, {}), nullptr);

    const std::string upper = "00AB10";
    Handle text = pshost::handle_from_bytes(std::vector<std::uint8_t>(upper.begin(), upper.end()));
    byte_vector bytes;
    ASSERT_TRUE(from_hex_text(call.g, text, bytes));
    EXPECT_EQ(bytes, (byte_vector{0x00, 0xAB, 0x10}));
    EXPECT_EQ(pshost::handle_lock_count(text), 0);
    pshost::dispose_handle(text);
    for (const std::string& odd : {std::string("00AB1"), std::string()}) {
        Handle h = pshost::handle_from_bytes(std::vector<std::uint8_t>(odd.begin(), odd.end()));
        bytes = {7};
        EXPECT_FALSE(from_hex_text(call.g, h, bytes)) << odd;
        EXPECT_EQ(bytes, byte_vector{7});
        pshost::dispose_handle(h);
    }
}
