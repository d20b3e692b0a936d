/*
 * Tests the component's identity, parameter lookups, state blocks, bypass, snapshot and undo
 * history, using the recording host and fake view from test_support. make_block builds state
 * blocks by hand in the layout that get_state is expected to produce: an 8-byte header holding the
 * magic and a little-endian record count, then one 48-byte record per parameter, made of a 44-byte
 * tParameterValue followed by a 4-byte id. The ComponentState tests start from an attached
 * component with five parameters and reach Angle and Steps through fixture members.
 * ComponentHistory builds on that fixture, and each of its edits is wrapped in the two pushes the
 * history expects.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/component.h"
#include "test_support.h"

namespace vx1 {
namespace {

using test::attached_component;

// Writes v little-endian: byte i gets bits 8i to 8i+7, so 0x01020304 written at offset 4 puts 04
// 03 02 01 into bytes 4 to 7. The caller must size the block so that offset + 4 fits.
void put_u32(byte_vector& block, std::size_t offset, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        block[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A block with the given records, written the way the file format lays them out.
byte_vector make_block(const std::vector<std::pair<tParameterValue, id_t>>& records)
{
    // A header of 8 bytes plus 48 per record, so two records give 8 + 96 = 104 bytes.
    byte_vector block(8 + 48 * records.size(), 0);
    put_u32(block, 0, component_state::magic);
    put_u32(block, 4, static_cast<std::uint32_t>(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Copies the first 44 bytes of the value as it lies in memory, the same bytes that
        // StateBlockLayout reads back with memcpy.
        std::memcpy(block.data() + 8 + 48 * i, &records[i].first, 44);
        put_u32(block, 8 + 48 * i + 44, records[i].second);
    }
    return block;
}

TEST(ComponentIdentity, ReportsProductFacts)
{
    ccomponent_v1 c;
    EXPECT_EQ(c.get_product_name(), "Huedial");
    EXPECT_EQ(c.get_vendor_name(), "Vexmora");
    const tVersion v = c.get_version();
    EXPECT_EQ((std::vector<int>{v.major, v.minor, v.patch, v.build}), (std::vector<int>{1, 3, 0, 0}));
    EXPECT_EQ(c.get_plugin_identifier(), "com.vexmora.huedialpremiereae");
    // The build word outlives this test, so it is set back afterwards to the after-effects word,
    // the one that gives the first identifier.
    set_plugin_build_word(build_word_photoshop);
    EXPECT_EQ(c.get_plugin_identifier(), "com.vexmora.huedialps");
    set_plugin_build_word(build_word_after_effects);
}

TEST(ComponentWithoutParameters, EmptyStateAndEveryBlockRefused)
{
    auto c = std::make_shared<ccomponent_v1>();
    auto host = std::make_shared<test::recording_host>(c);
    c->attach_host(host);
    EXPECT_TRUE(c->get_state().empty());
    EXPECT_EQ(c->get_state_size(), 8u);
    // Without parameters, even a well-formed block with zero records is refused, and so is one
    // with a trailing byte. With parameters, ForeignRecordsAndBlocks shows a zero count being
    // accepted.
    EXPECT_FALSE(c->set_state(make_block({}), true));
    byte_vector with_tail = make_block({});
    with_tail.push_back(0);
    EXPECT_FALSE(c->set_state(with_tail, true));
    EXPECT_FALSE(c->restore_initial_state());
    EXPECT_FALSE(c->revert_to_snapshot());
}

TEST(ComponentAttach, AttachCreatesParametersPostsAndRecordsInitialState)
{
    auto c = std::make_shared<test::test_component>();
    // Attaching a null host leaves the component without a host, and detaching right after must
    // not fail.
    c->attach_host(nullptr);
    EXPECT_FALSE(c->get_host());
    c->detach_host();

    auto host = std::make_shared<test::recording_host>(c);
    c->attach_host(host);
    EXPECT_EQ(c->get_host(), host);
    EXPECT_EQ(c->get_parameter_count(), 5);
    // Attaching posts exactly one event, component_attached.
    EXPECT_EQ(host->types(), std::vector<host_event_type>{host_event_type::component_attached});
    EXPECT_EQ(c->seen.size(), 1u);
    // Five parameters give 8 + 48 * 5 = 248 bytes, and get_state must return exactly that many.
    EXPECT_EQ(c->get_state_size(), 8u + 48u * 5u);
    EXPECT_EQ(c->get_state().size(), c->get_state_size());

    c->parameter<cparameter_continuous_v1>("Angle")->set_float(10.0f, true);
    // restore_initial_state returns Angle to the value recorded at attach, not the 10 set just
    // before.
    EXPECT_TRUE(c->restore_initial_state());
    EXPECT_EQ(c->parameter<cparameter_continuous_v1>("Angle")->get_float(), 0.0f);

    // Held weakly so that expired() after detaching shows that no owner of the parameter is left.
    std::weak_ptr<iparameter_v1> first = c->get_parameter_by_index(0);
    c->set_view(std::make_shared<test::fake_view>());
    // Cleared so that only the events posted by detaching are compared.
    host->events.clear();
    c->detach_host();
    EXPECT_EQ(host->types(), std::vector<host_event_type>{host_event_type::component_detached});
    EXPECT_FALSE(c->get_host());
    EXPECT_FALSE(c->get_view());
    EXPECT_EQ(c->get_parameter_count(), 0);
    EXPECT_TRUE(first.expired());
}

TEST(ComponentParameters, LookupsByIndexIdAndName)
{
    attached_component fx;
    auto& c = *fx.component;
    // Indices outside 0 to count-1 give an empty pointer: here -1 and 5, since there are five
    // parameters.
    EXPECT_FALSE(c.get_parameter_by_index(-1));
    EXPECT_FALSE(c.get_parameter_by_index(5));
    EXPECT_EQ(c.get_parameter_by_index(1)->get_name(), "Steps");
    EXPECT_EQ(c.get_parameter_by_id(id_from_name("Tint")), c.get_parameter_by_index(3));
    EXPECT_EQ(c.get_parameter_by_name("Global Bypass")->get_id(), 0xd5c61b76u);
    EXPECT_FALSE(c.get_parameter_by_name("Nothing"));
}

class ComponentState : public ::testing::Test {
protected:
    attached_component fx;
    // Members are initialised in declaration order, so fx is attached before Angle and Steps are
    // looked up on it.
    std::shared_ptr<cparameter_continuous_v1> angle = fx.component->parameter<cparameter_continuous_v1>("Angle");
    std::shared_ptr<cparameter_integral_v1> steps = fx.component->parameter<cparameter_integral_v1>("Steps");
};

TEST_F(ComponentState, StateBlockLayout)
{
    angle->set_float(90.0f, false);
    const byte_vector block = fx.component->get_state();
    ASSERT_EQ(block.size(), 8u + 48u * 5u);
    EXPECT_EQ(std::string(block.begin(), block.begin() + 4), "s1vc");
    // The count is little-endian: 5 sits in byte 4, and bytes 5 to 7 are zero.
    EXPECT_EQ(block[4], 5);
    EXPECT_EQ(block[5] | block[6] | block[7], 0);
    tParameterValue first;
    std::memcpy(&first, block.data() + 8, 44);
    EXPECT_EQ(first.type, parameter_type::continuous);
    EXPECT_EQ(first.value.as_float, 90.0f);
    // Bytes 52 to 55 are 8 + 44 to 8 + 47, the id at the end of the first record. The top byte is
    // cast to id_t before shifting by 24, so the shift is done in id_t.
    const id_t id0 = block[52] | block[53] << 8 | block[54] << 16 | static_cast<id_t>(block[55]) << 24;
    EXPECT_EQ(id0, id_from_name("Angle"));
}

TEST_F(ComponentState, RoundTripRestoresEveryKind)
{
    angle->set_float(123.5f, false);
    steps->set_int(-3, false);
    fx.component->parameter<cparameter_boolean_v1>("Enabled")->set_bool(false, false);
    fx.component->parameter<cparameter_color_v1>("Tint")->set_color({0.1f, 0.2f, 0.3f, 0.4f}, false);
    // Bypass is stored as a parameter, so it travels in the saved block with the others.
    fx.component->set_bypass(true);
    const byte_vector saved = fx.component->get_state();

    auto other = attached_component();
    fx.host->events.clear();
    EXPECT_TRUE(other.component->set_state(saved, true));
    // A byte-identical block shows that every kind of parameter set above round-trips through
    // another component and host.
    EXPECT_EQ(other.component->get_state(), saved);
    EXPECT_TRUE(other.component->get_bypass());
    EXPECT_TRUE(other.host->is_dirty());
}

TEST_F(ComponentState, StoredValuesAreClampedToLiveRangeAndKeepLiveBounds)
{
    // Angle keeps its live default 0 and maximum 360, and the stored 500 is clamped to that
    // maximum instead of the block's own bounds.
    const byte_vector block = make_block({{make_continuous_value(500.0f, 7.0f, 0.0f, 1000.0f), angle->get_id()}});
    EXPECT_TRUE(fx.component->set_state(block, false));
    const tParameterValue v = angle->get_value();
    EXPECT_EQ(v.value.as_float, 360.0f);
    EXPECT_EQ(v.default_value.as_float, 0.0f);
    EXPECT_EQ(v.max.as_float, 360.0f);
}

TEST_F(ComponentState, ForeignRecordsAndBlocks)
{
    const byte_vector before = fx.component->get_state();
    // Known id but another type, and an id nobody has, in any order.
    const id_t stranger = id_from_name("Stranger");
    // The unknown id posts unknown_parameter. The boolean record under Angle's id is skipped, so
    // Angle stays at 0. Steps still takes 7, so one unusable record does not stop the others from
    // being applied.
    const byte_vector block = make_block({{make_integral_value(1, 0, 0, 10), stranger},
                                          {make_boolean_value(true, true), angle->get_id()},
                                          {make_integral_value(7, 0, 0, 10), steps->get_id()}});
    EXPECT_TRUE(fx.component->set_state(block, true));
    EXPECT_EQ(angle->get_float(), 0.0f);
    EXPECT_EQ(steps->get_int(), 7);
    ASSERT_FALSE(fx.host->events.empty());
    EXPECT_EQ(fx.host->events[0].type, host_event_type::unknown_parameter);
    EXPECT_EQ(fx.host->events[0].id, stranger);
    EXPECT_TRUE(fx.host->has_unknown_parameters());

    // Puts Steps back to the value it had when before was taken, so the comparisons below see only
    // what the refused blocks change.
    steps->set_int(2, false);
    byte_vector wrong_magic = block;
    wrong_magic[0] = 'x';
    // Only the header survives, yet its count still promises three records.
    byte_vector eight(block.begin(), block.begin() + 8);
    byte_vector header_and_one(8, 0);
    put_u32(header_and_one, 0, component_state::magic);
    // Magic, a count of 0, then one extra byte.
    header_and_one.push_back(0xAA);
    for (const byte_vector* b : {&wrong_magic, &eight})
        EXPECT_FALSE(fx.component->set_state(*b, true));
    EXPECT_EQ(fx.component->get_state(), before);
    // Count 0 with one more byte: accepted, nothing changes.
    EXPECT_TRUE(fx.component->set_state(header_and_one, true));
    EXPECT_EQ(fx.component->get_state(), before);
}

TEST_F(ComponentState, ShortBlockIsRefusedWholeWithoutReadingPastItsEnd)
{
    const byte_vector before = fx.component->get_state();
    byte_vector full = make_block({{make_continuous_value(45.0f, 0, 0, 360), angle->get_id()},
                                   {make_integral_value(9, 0, 0, 10), steps->get_id()}});
    // Cut inside the second record, and a count promising far more records.
    byte_vector cut(full.begin(), full.end() - 5);
    byte_vector huge_count = full;
    // 0x7fffffff records of 48 bytes each are far more than the 104 bytes present.
    put_u32(huge_count, 4, 0x7fffffffu);
    for (const byte_vector* b : {&cut, &huge_count}) {
        // An exact-size heap copy lets the sanitizers see any read past the end.
        const byte_vector exact(b->begin(), b->end());
        EXPECT_FALSE(fx.component->set_state(exact, true));
        EXPECT_EQ(fx.component->get_state(), before);
    }
    // Data behind the last record is ignored.
    full.insert(full.end(), {1, 2, 3});
    EXPECT_TRUE(fx.component->set_state(full, true));
    EXPECT_EQ(angle->get_float(), 45.0f);
    // A negative count means no records.
    put_u32(full, 4, 0x80000000u);
    EXPECT_TRUE(fx.component->set_state(full, true));
}

// The check made before a restore answers as the restore itself would, and
// changes nothing.
TEST_F(ComponentState, RestoreCheckAgreesWithTheRestore)
{
    const byte_vector before = fx.component->get_state();
    const byte_vector full = make_block({{make_continuous_value(45.0f, 0, 0, 360), angle->get_id()}});
    byte_vector wrong_magic = full;
    wrong_magic[0] = 'x';
    byte_vector huge_count = full;
    put_u32(huge_count, 4, 0x7fffffffu);
    // Six bytes, shorter than the 8-byte header.
    const byte_vector six(full.begin(), full.begin() + 6);
    const byte_vector cut(full.begin(), full.end() - 1);
    // The cases hold references to the blocks above, which outlive the loop.
    const struct {
        const char* what;
        const byte_vector& block;
        bool restores;
    } cases[] = {
        {"whole", full, true},
        {"wrong magic", wrong_magic, false},
        {"huge record count", huge_count, false},
        {"six bytes", six, false},
        {"cut in its last record", cut, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The check alone must give the restore's answer and leave the state as it was.
        EXPECT_EQ(fx.component->can_restore_state(c.block), c.restores);
        EXPECT_EQ(fx.component->get_state(), before);
        EXPECT_EQ(fx.component->set_state(c.block, false), c.restores);
        // Restores the starting state after each case so the next case begins from the same place;
        // its result is not checked.
        fx.component->set_state(before, false);
    }
}

TEST_F(ComponentState, BypassActsOnFirstBypassParameter)
{
    auto bypass = fx.component->get_parameter_by_name("Global Bypass");
    EXPECT_TRUE(fx.component->has_bypass_parameter());
    fx.component->set_bypass(true);
    EXPECT_TRUE(fx.component->get_bypass());
    // The bypass goes through the bypass parameter and posts a quiet change with that parameter's
    // id.
    EXPECT_EQ(fx.host->events.back().type, host_event_type::parameter_changed_quiet);
    EXPECT_EQ(fx.host->events.back().id, bypass->get_id());
    fx.component->set_bypass(false);
    // With the bypass parameter disabled, set_bypass(true) takes no effect and get_bypass stays
    // false.
    bypass->set_enabled(false);
    fx.component->set_bypass(true);
    EXPECT_FALSE(fx.component->get_bypass());

    // Built with false, the component has no bypass parameter, so set_bypass changes nothing and
    // posts nothing.
    attached_component plain(false);
    EXPECT_FALSE(plain.component->has_bypass_parameter());
    plain.component->set_bypass(true);
    EXPECT_FALSE(plain.component->get_bypass());
    EXPECT_TRUE(plain.host->events.empty());
}

TEST_F(ComponentState, SnapshotRevertPostsRequestThenRestores)
{
    angle->set_float(30.0f, false);
    // The snapshot holds Angle at 30; the later 60 is what the revert undoes.
    fx.component->take_snapshot();
    angle->set_float(60.0f, false);
    fx.host->events.clear();
    EXPECT_TRUE(fx.component->revert_to_snapshot());
    EXPECT_EQ(angle->get_float(), 30.0f);
    // The request comes first; then every restored parameter posts quietly.
    ASSERT_EQ(fx.host->events.size(), 1u + 5u);
    EXPECT_EQ(fx.host->events[0].type, host_event_type::revert_requested);
    // revert_requested names no parameter, so it carries invalid_id.
    EXPECT_EQ(fx.host->events[0].id, invalid_id);
    for (std::size_t i = 1; i < fx.host->events.size(); ++i)
        EXPECT_EQ(fx.host->events[i].type, host_event_type::parameter_changed_quiet);

    // The initial state is the one from attach, not the snapshot, so Angle returns to 0.
    EXPECT_TRUE(fx.component->restore_initial_state());
    EXPECT_EQ(angle->get_float(), 0.0f);
}

TEST_F(ComponentState, CheckSavedStateReportsNoProblem)
{
    std::string message = "stale";
    // check_saved_state returns false for the component's own state and clears the message; it
    // starts as "stale" so that clearing it can be seen.
    EXPECT_FALSE(fx.component->check_saved_state(fx.component->get_state(), true, message));
    EXPECT_TRUE(message.empty());
}

// History: each edit pushes with advance before the change and without after it.
class ComponentHistory : public ComponentState {
protected:
    void edit_to(float value)
    {
        // The push with true before the change and the push with false after it bracket one
        // history step.
        fx.component->push_undo_state(true);
        angle->set_float(value, false);
        fx.component->push_undo_state(false);
    }
    float value() const { return angle->get_float(); }
};

TEST_F(ComponentHistory, OneEditUndoesAndRedoes)
{
    edit_to(10.0f);
    // Undo at the bottom and redo at the top leave the value where it is.
    fx.component->undo();
    EXPECT_EQ(value(), 0.0f);
    fx.component->undo();
    EXPECT_EQ(value(), 0.0f);
    fx.component->redo();
    EXPECT_EQ(value(), 10.0f);
    fx.component->redo();
    EXPECT_EQ(value(), 10.0f);
}

TEST_F(ComponentHistory, PushesIgnoredWhileViewClosedOrMissing)
{
    fx.view->opened = false;
    // With the view closed, and later with no view, pushes return 0 and the indices stay at 0.
    EXPECT_EQ(fx.component->push_undo_state(true), 0);
    EXPECT_EQ(fx.component->history_current(), 0);
    fx.component->set_view(nullptr);
    EXPECT_EQ(fx.component->push_undo_state(true), 0);
    EXPECT_EQ(fx.component->history_top(), 0);
}

// A view that pushes an undo state whenever it is told of a change, as the
// editor's controls may: history steps must not enter the history.
class pushing_view : public test::fake_view {
public:
    std::weak_ptr<icomponent_v1> component;
    void on_parameter_changed(std::shared_ptr<iparameter_v1> p, bool notify) override
    {
        // Pushes on every change, including changes made by undo, redo and go_to_history_index.
        fake_view::on_parameter_changed(p, notify);
        if (auto c = component.lock())
            c->push_undo_state(true);
    }
};

TEST_F(ComponentHistory, StepsDoNotRecordPushesTheyTrigger)
{
    edit_to(10.0f);
    edit_to(20.0f);
    auto view = std::make_shared<pushing_view>();
    view->component = fx.component;
    fx.component->set_view(view);
    fx.component->undo();
    // After two edits the top is 2 and one undo moves to 1. The push the view made during that
    // undo did not change the top.
    EXPECT_EQ(fx.component->history_current(), 1);
    EXPECT_EQ(fx.component->history_top(), 2);
    fx.component->go_to_history_index(0);
    EXPECT_EQ(value(), 0.0f);
    fx.component->redo();
    EXPECT_EQ(value(), 10.0f);
    // The view did hear the changes, yet its pushes still left the history top at 2.
    EXPECT_EQ(fx.component->history_top(), 2);
    EXPECT_FALSE(view->changes.empty());
}

TEST_F(ComponentHistory, NewEditGivesUpRedoStates)
{
    edit_to(10.0f);
    edit_to(20.0f);
    fx.component->undo();
    edit_to(30.0f);
    fx.component->redo();
    EXPECT_EQ(value(), 30.0f);
    fx.component->undo();
    EXPECT_EQ(value(), 10.0f);
    fx.component->undo();
    EXPECT_EQ(value(), 0.0f);
}

TEST_F(ComponentHistory, UndoBoundFollowsUnwrappedIndices)
{
    struct {
        int edits;
        int lowest; // newest state at index edits; the ring keeps the 31 before it
    } const cases[] = {{5, 0}, {31, 0}, {32, 1}, {40, 9}, {70, 39}};
    for (const auto& c : cases) {
        attached_component fresh;
        auto a = fresh.component->parameter<cparameter_continuous_v1>("Angle");
        for (int i = 1; i <= c.edits; ++i) {
            fresh.component->push_undo_state(true);
            a->set_float(static_cast<float>(i), false);
            fresh.component->push_undo_state(false);
        }
        EXPECT_EQ(fresh.component->history_top(), c.edits);
        EXPECT_EQ(fresh.component->history_stored(), std::min(c.edits, 32));
        // 100 steps exceed every case, so the loops surely reach both ends.
        for (int i = 0; i < 100; ++i)
            fresh.component->undo();
        EXPECT_EQ(fresh.component->history_current(), c.lowest) << c.edits;
        // Each state on the way down is the one recorded at its index.
        EXPECT_EQ(a->get_float(), static_cast<float>(c.lowest)) << c.edits;
        for (int i = 0; i < 100; ++i)
            fresh.component->redo();
        EXPECT_EQ(fresh.component->history_current(), c.edits);
        EXPECT_EQ(a->get_float(), static_cast<float>(c.edits)) << c.edits;
    }
}

// Range [from, to] counting down, as the values undo walks through.
std::vector<float> down(int from, int to)
{
    std::vector<float> values;
    for (int v = from; v >= to; --v)
        values.push_back(static_cast<float>(v));
    return values;
}

// Joins two runs into one expected sequence, as the last case needs.
std::vector<float> operator+(std::vector<float> a, const std::vector<float>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(ComponentHistory, EditAfterUndoNeverBringsBackAbandonedOrOverwrittenStates)
{
    // `edits` edits set Angle to 1, 2, ...; `undos` undo steps; then
    // `branch` edits set it to 201, 202, ...; then undo until it stops.
    struct {
        int edits;
        int undos;
        int branch;
        // Lists Angle after each undo step that moved the index. For example, 20 edits, 5 undos to
        // 15 and one new edit to 201 make undoing show 15 down to 0, never 16 to 20 again.
        std::vector<float> undo_all;
    } const cases[] = {
        {20, 5, 1, down(15, 0)},
        {40, 31, 1, {9.0f}},
        {33, 2, 1, down(31, 2)},
        {40, 5, 1, down(35, 9)},
        {32, 31, 1, {1.0f}},
        {70, 31, 3, {202.0f, 201.0f, 39.0f}},
        // The branch wraps the ring again: only its own states stay in reach.
        {40, 10, 40, down(239, 209)},
        {40, 10, 20, down(219, 201) + down(30, 19)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.edits << " edits, " << c.undos << " undos, " << c.branch
                                        << " new edits");
        attached_component fresh;
        auto a = fresh.component->parameter<cparameter_continuous_v1>("Angle");
        auto edit = [&](float v) {
            fresh.component->push_undo_state(true);
            a->set_float(v, false);
            fresh.component->push_undo_state(false);
        };
        for (int i = 1; i <= c.edits; ++i)
            edit(static_cast<float>(i));
        for (int i = 0; i < c.undos; ++i)
            fresh.component->undo();
        for (int i = 1; i <= c.branch; ++i)
            edit(static_cast<float>(200 + i));
        const int top = fresh.component->history_top();

        std::vector<float> seen;
        // before starts at -1 so the loop body runs at least once. The loop stops when an undo
        // leaves the index unchanged, and only steps that moved are recorded.
        for (int before = -1; before != fresh.component->history_current();) {
            before = fresh.component->history_current();
            fresh.component->undo();
            if (fresh.component->history_current() != before)
                seen.push_back(a->get_float());
        }
        EXPECT_EQ(seen, c.undo_all);

        const int lowest = fresh.component->history_current();
        // One below the lowest index in reach is refused, and the index stays put.
        fresh.component->go_to_history_index(lowest - 1);
        EXPECT_EQ(fresh.component->history_current(), lowest);
        fresh.component->go_to_history_index(top);
        // The top is always the last branch edit, 200 + branch.
        EXPECT_EQ(a->get_float(), static_cast<float>(200 + c.branch));
    }
}

TEST_F(ComponentHistory, GoToHistoryIndexWithinReach)
{
    for (int i = 1; i <= 40; ++i)
        edit_to(static_cast<float>(i));
    fx.component->go_to_history_index(25);
    EXPECT_EQ(value(), 25.0f);
    EXPECT_EQ(fx.component->history_current(), 25);
    // After 40 edits the indices in reach are 9 to 40, so 41, 8, -1 and 1000 all fall outside and
    // are ignored.
    for (int out_of_reach : {41, 8, -1, 1000}) {
        fx.component->go_to_history_index(out_of_reach);
        EXPECT_EQ(fx.component->history_current(), 25) << out_of_reach;
        EXPECT_EQ(value(), 25.0f);
    }
    fx.component->go_to_history_index(9);
    EXPECT_EQ(value(), 9.0f);
    fx.component->go_to_history_index(40);
    EXPECT_EQ(value(), 40.0f);
    // Going to the current index is a no-op that posts no event.
    fx.host->events.clear();
    fx.component->go_to_history_index(40);
    EXPECT_TRUE(fx.host->events.empty());
}

TEST_F(ComponentHistory, ClearHistoryPutsEverythingOutOfReach)
{
    edit_to(10.0f);
    edit_to(20.0f);
    fx.component->undo();
    // After clearing, undo and redo have nothing to reach, so Angle keeps 10 and the index
    // restarts at 0.
    fx.component->clear_history();
    fx.component->undo();
    fx.component->redo();
    EXPECT_EQ(value(), 10.0f);
    EXPECT_EQ(fx.component->history_current(), 0);
}

} // namespace
} // namespace vx1
