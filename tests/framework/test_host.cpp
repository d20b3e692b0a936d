/*
 * Checks the default host object chost_v1 against a test_component: the fixed facts it reports,
 * how incoming events set and clear its dirty and unknown-parameter flags while still reaching the
 * component, the weak image references an event record keeps, and the buffer layout of image. The
 * HostEvents fixture builds a component and then a host around it. Its post helper forges events
 * from raw type numbers, so the tests can also send values such as -1. Each event goes through
 * host->handle_event, and the tests read the component's seen list to confirm it arrived.
 */
#include <gtest/gtest.h>

#include "framework/image.h"
#include "test_support.h"

namespace vx1 {
namespace {

// component is declared before host so it is initialized first; host's initializer takes component
// and would get an empty pointer if the order of the two members were swapped.
class HostEvents : public ::testing::Test {
protected:
    std::shared_ptr<test::test_component> component = std::make_shared<test::test_component>();
    std::shared_ptr<chost_v1> host = std::make_shared<chost_v1>(component);

    // Every forged event targets invalid_id, so only the event type decides what happens to the
    // flags.
    void post(int type) { host->handle_event(host_event_v1(static_cast<host_event_type>(type), invalid_id)); }
};

TEST_F(HostEvents, DefaultHostFacts)
{
    EXPECT_EQ(host->get_host_kind(), host_kind::standalone);
    EXPECT_EQ(host->get_vendor_name(), "Vexmora");
    EXPECT_EQ(host->get_host_name(), "VX Default Host V1");
    const tVersion v = host->get_host_version();
    // The four version parts are compared as one vector, so a failure prints all of them together.
    EXPECT_EQ((std::vector<int>{v.major, v.minor, v.patch, v.build}), (std::vector<int>{1, 3, 0, 0}));
    EXPECT_EQ(host->get_language(), 0);
    // The handle starts as a recognisable non-null value, so the check below can show that a false
    // return leaves the output unchanged.
    native_window_handle parent = reinterpret_cast<native_window_handle>(0x1234);
    EXPECT_FALSE(host->get_parent_window(parent));
    EXPECT_EQ(parent, reinterpret_cast<native_window_handle>(0x1234));
    EXPECT_EQ(host->get_extra_info().first, 0);
    EXPECT_EQ(host->get_extra_info().second, 24);
    EXPECT_FALSE(host->has_color_management());
    // Without colour management, convert_color reports false and must not alter the colour passed
    // in.
    tColorARGB colour{1.0f, 0.5f, 0.25f, 0.0f};
    EXPECT_FALSE(host->convert_color(colour));
    EXPECT_EQ(colour, (tColorARGB{1.0f, 0.5f, 0.25f, 0.0f}));
    image img(1, 1, image_format::argb8);
    EXPECT_FALSE(host->convert_image(img));
}

// As the checks show, request_refresh sets the dirty flag and tells the component; type 5 clears
// the flag, while types 3 and 2 set it, even right after a 5.
TEST_F(HostEvents, DirtyFlagFollowsChangesRefreshesAndRenders)
{
    EXPECT_FALSE(host->is_dirty());
    EXPECT_TRUE(host->request_refresh());
    EXPECT_TRUE(host->is_dirty());
    ASSERT_EQ(component->seen.size(), 1u);
    EXPECT_EQ(component->seen[0].type, host_event_type::refresh_requested);
    EXPECT_EQ(component->seen[0].id, invalid_id);
    post(5);
    EXPECT_FALSE(host->is_dirty());
    post(3);
    EXPECT_TRUE(host->is_dirty());
    post(5);
    post(2);
    EXPECT_TRUE(host->is_dirty());
}

TEST_F(HostEvents, OtherEventsReachComponentWithoutTouchingFlags)
{
    // From both flags clear and both set, so that neither setting nor
    // clearing a flag goes unseen.
    for (bool flags_set : {false, true}) {
        // None of these types, including the out-of-range -1, may change either flag, but each
        // must still be forwarded to the component.
        for (int type : {1, 4, 6, 7, 9, 11, -1}) {
            SCOPED_TRACE(testing::Message() << "event " << type << (flags_set ? " after both flags set" : ""));
            // A fresh component and host for every case, so each case starts from known flags and
            // an empty seen list.
            auto fresh = std::make_shared<test::test_component>();
            auto fresh_host = std::make_shared<chost_v1>(fresh);
            auto send = [&](int t) {
                fresh_host->handle_event(host_event_v1(static_cast<host_event_type>(t), invalid_id));
            };
            if (flags_set) {
                // As the asserts below confirm, type 10 sets the unknown-parameter flag and type 2
                // sets the dirty flag.
                send(10);
                send(2);
            }
            ASSERT_EQ(fresh_host->is_dirty(), flags_set);
            ASSERT_EQ(fresh_host->has_unknown_parameters(), flags_set);
            send(type);
            EXPECT_EQ(fresh_host->is_dirty(), flags_set);
            EXPECT_EQ(fresh_host->has_unknown_parameters(), flags_set);
            ASSERT_FALSE(fresh->seen.empty());
            EXPECT_EQ(static_cast<int>(fresh->seen.back().type), type);
        }
    }
}

TEST_F(HostEvents, UnknownParameterFlagClearedByNextAttach)
{
    post(10);
    EXPECT_TRUE(host->has_unknown_parameters());
    // Attaching the host again is what clears the unknown-parameter flag; no event type tried
    // above clears it.
    component->attach_host(host);
    EXPECT_FALSE(host->has_unknown_parameters());
}

TEST_F(HostEvents, RequestRefreshGoesThroughOverride)
{
    // recording_host records the events it handles, so its single refresh_requested shows that
    // request_refresh sends its event through the overridable handler.
    auto recording = std::make_shared<test::recording_host>(component);
    EXPECT_TRUE(recording->request_refresh());
    ASSERT_EQ(recording->events.size(), 1u);
    EXPECT_EQ(recording->events[0].type, host_event_type::refresh_requested);
}

TEST_F(HostEvents, GoneComponentStillUpdatesFlags)
{
    std::weak_ptr<test::test_component> watch = component;
    component.reset();
    // expired proves the host keeps no owning reference to its component; the posts below show the
    // flags still change with nobody to forward to, with type 8 setting dirty and type 10 setting
    // unknown parameters.
    ASSERT_TRUE(watch.expired());
    post(8);
    EXPECT_TRUE(host->is_dirty());
    post(10);
    EXPECT_TRUE(host->has_unknown_parameters());
}

TEST(HostEventRecord, KeepsOnlyWeakReferencesToImages)
{
    auto source = std::make_shared<image>(2, 2, image_format::argb_float);
    auto result = std::make_shared<image>(2, 2, image_format::argb_float);
    host_event_v1 event(host_event_type::render_result, invalid_id, source, result);
    host_event_v1 copy = event;
    // A use count of 1 after building both the event and its copy shows that neither one holds a
    // shared_ptr to the image.
    EXPECT_EQ(source.use_count(), 1);
    EXPECT_EQ(copy.payload_a.lock(), source);
    EXPECT_EQ(copy.payload_b.lock(), result);
    source.reset();
    EXPECT_TRUE(copy.payload_a.expired());
    // Both the original event and its copy see the expiry, so the copy refers to the same image
    // rather than to one of its own.
    EXPECT_TRUE(event.payload_a.expired());
    EXPECT_FALSE(copy.payload_b.expired());
}

TEST(Image, OwnedBufferIsZeroFilledTopDown)
{
    struct {
        image_format format;
        std::uint64_t pixel;
    } const cases[] = {{image_format::argb8, 4},  {image_format::argb16, 8},     {image_format::argb16_host, 8},
                       {image_format::argb_float, 16}, {image_format::rgba8, 4}, {image_format::rgba16, 8},
                       {image_format::rgba_float, 16}};
    for (const auto& c : cases) {
        image img(3, 2, c.format);
        ASSERT_NE(img.data, nullptr);
        // Rows are packed tightly: for example argb_float at width 3 gives 3 × 16 = 48 bytes per
        // row.
        EXPECT_EQ(img.row_bytes, 3 * c.pixel);
        EXPECT_TRUE(img.owns_data);
        EXPECT_FALSE(img.bottom_up);
        // 6 is width 3 times height 2, so the loop visits every byte of the buffer and expects
        // each to be zero.
        for (std::uint64_t i = 0; i < 6 * c.pixel; ++i)
            EXPECT_EQ(img.data[i], 0);
    }
    const image empty;
    EXPECT_EQ(empty.data, nullptr);
    EXPECT_EQ(empty.format, image_format::none);
    EXPECT_FALSE(empty.owns_data);
}

TEST(Image, ImpossibleImagesHaveNoPixels)
{
    // 9 is used as a format outside the enum's named members; the image gets no buffer and its
    // width is reset to 0.
    const image bad_format(4, 4, static_cast<image_format>(9));
    EXPECT_EQ(bad_format.data, nullptr);
    EXPECT_EQ(bad_format.width, 0u);
    // Half the largest 64-bit width times 16 bytes per pixel overflows 64 bits, so no buffer is
    // allocated and row_bytes stays 0.
    const image overflow(~std::uint64_t{0} / 2, 4, image_format::argb_float);
    EXPECT_EQ(overflow.data, nullptr);
    EXPECT_FALSE(overflow.owns_data);
    EXPECT_EQ(overflow.row_bytes, 0u);
}

} // namespace
} // namespace vx1
