// Host parameter definitions and the values that travel between host and
// component: through the loaded module for the effect's own parameters, and
// directly with a component of every parameter kind.
#include "aex_test_support.h"

#include "aex_plugins/aex_globals.h"
#include "aex_plugins/aex_handlers.h"
#include "aex_plugins/aex_host_interface.h"
#include "aex_plugins/aex_parameter_mapping.h"
#include "aex_plugins/aex_sequence_data.h"
#include "framework/component.h"
#include "framework/parameter.h"

#include <array>
#include <cmath>

using namespace aetest;

namespace {

// A component with one parameter of every kind and range the mapping treats apart.
class every_kind_component : public vx1::ccomponent_v1 {
public:
    // Adds seven parameters whose order fixes their indices, matching kind_index. shared_from_this
    // requires the component to be owned by a shared_ptr, which both make_shared calls below
    // ensure.
    void create_parameters() override
    {
        auto self = shared_from_this();
        add(std::make_shared<vx1::cparameter_continuous_v1>(self, "Wide", 0.0f, 100.0f, 50.0f));
        // The definitions test expects precision 1 for Wide and 2 for this slider.
        add(std::make_shared<vx1::cparameter_continuous_v1>(self, "Narrow", 0.0f, 99.5f, 1.0f));
        // Fifteen values (0 to 14) become a popup while sixteen values (0 to 15) become a plain
        // slider, so this pair pins where the mapping switches.
        add(std::make_shared<vx1::cparameter_integral_v1>(self, "Fifteen", 0, 14, 3));
        add(std::make_shared<vx1::cparameter_integral_v1>(self, "Sixteen", 0, 15, 4));
        // This popup's range starts at 2, so choice numbers and values differ by one: value v is
        // choice v - 1.
        add(std::make_shared<vx1::cparameter_integral_v1>(self, "FromTwo", 2, 5, 2));
        add(std::make_shared<vx1::cparameter_boolean_v1>(self, "Switch", true));
        add(std::make_shared<vx1::cparameter_color_v1>(self, "Tint", vx1::color_components{1.0f, 0.5f, 0.0f, 1.0f}));
    }

private:
    // Appending keeps each index equal to the order of creation.
    void add(std::shared_ptr<vx1::iparameter_v1> p) { parameters_.push_back(std::move(p)); }
};

// Indices into the component's parameters, in creation order.
enum kind_index { wide, narrow, fifteen, sixteen, from_two, switch_, tint, kind_count };

// The adapter's pieces called directly inside the simulated host's environment.
class every_kind_fixture : public ::testing::TestWithParam<A_u_long> {
protected:
    void SetUp() override
    {
        // An empty module path gives only the simulated host's environment. The adapter's
        // functions are called directly instead of through a loaded module.
        env = std::make_unique<aehost::ae_host>(std::string(), GetParam());
        component = std::make_shared<every_kind_component>();
        host = std::make_shared<vx1::aex_host_interface>(component);
        component->attach_host(host);
        inst = env->new_instance();
        PF_InData in = env->make_in_data(inst.get());
        // Each parameter is defined in index order, so component index i becomes host parameter i
        // + 1, after slot 0.
        for (int i = 0; i < component->get_parameter_count(); ++i) {
            std::string choices;
            PF_ParamDef def = vx1::make_param_definition(&in, *component->get_parameter_by_index(i), i, choices);
            // Index -1 appends the definition.
            ASSERT_EQ(in.inter.add_param(in.effect_ref, -1, &def), PF_Err_NONE);
        }
        // Premiere Pro also gets the trailing state-hash slider, as the module itself defines it.
        if (GetParam() == PF_APPL_ID_PREMIERE_PRO) {
            PF_ParamDef hash{};
            hash.param_type = PF_Param_SLIDER;
            std::strcpy(hash.name, "ComponentStateHash");
            ASSERT_EQ(in.inter.add_param(in.effect_ref, -1, &hash), PF_Err_NONE);
        }
        // The sequence data holds only a header carrying the magic, 0 and a freshly drawn id.
        inst->sequence_data = aehost::new_handle(vx1::aex_sequence_data::header_size);
        id = vx1::draw_instance_id();
        vx1::write_sequence_header(static_cast<std::uint8_t*>(*inst->sequence_data),
                                   {vx1::aex_sequence_data::magic, 0, id});
        // Registering under that id with the handle lets the adapter's functions find this
        // component from the instance. TearDown releases the same reference before disposing of
        // the handle.
        vx1::live_components().insert(id, component, inst->sequence_data);
    }

    void TearDown() override
    {
        vx1::live_components().release_reference(id, inst->sequence_data);
        aehost::dispose_handle(inst->sequence_data);
        component->detach_host();
    }

    PF_Err push_to_host()
    {
        // Builds fresh in and out data for each call, as a host command would.
        PF_InData in = env->make_in_data(inst.get());
        PF_OutData out{};
        auto params = env->param_pointers(inst.get());
        return vx1::sync_params_to_host(&in, &out, params.data());
    }

    PF_Err update_ui()
    {
        PF_InData in = env->make_in_data(inst.get());
        PF_OutData out{};
        auto params = env->param_pointers(inst.get());
        PF_Err err = vx1::aex_update_params_ui(&in, &out, params.data());
        // Every UI update must ask the host to refresh its UI.
        EXPECT_TRUE(out.out_flags & PF_OutFlag_REFRESH_UI);
        return err;
    }

    void set_quietly(int index, const vx1::tParameterValue& v)
    {
        // Passing false makes the change quiet. The HostObject test shows that quiet changes are
        // queued on the host object for the next push, unlike ordinary ones.
        component->get_parameter_by_index(index)->set_value(v, false);
    }

    // Slot 0 of the host's parameters is the input layer, so component index i is host slot i + 1.
    PF_ParamDef& def(int index) { return inst->params[std::size_t(index) + 1]; }
    aehost::stream_state& stream(int index) { return inst->streams[std::size_t(index) + 1]; }

    std::unique_ptr<aehost::ae_host> env;
    std::shared_ptr<every_kind_component> component;
    std::shared_ptr<vx1::aex_host_interface> host;
    std::unique_ptr<aehost::effect_instance> inst;
    vx1::instance_id id = 0;
};

} // namespace

TEST_P(every_kind_fixture, DefinitionsFollowTheKindAndRange)
{
    EXPECT_EQ(def(wide).param_type, PF_Param_FLOAT_SLIDER);
    EXPECT_EQ(def(wide).u.fs_d.precision, 1);
    EXPECT_EQ(def(narrow).u.fs_d.precision, 2);
    EXPECT_EQ(def(wide).u.fs_d.value, 50.0);
    EXPECT_EQ(def(wide).u.fs_d.slider_max, 100.0f);
    EXPECT_FLOAT_EQ(def(wide).u.fs_d.curve_tolerance, 0.05f);

    EXPECT_EQ(def(fifteen).param_type, PF_Param_POPUP);
    EXPECT_EQ(def(fifteen).u.pd.num_choices, 15);
    // Popup choices count from 1: default 3 of a range starting at 0 is choice 4.
    EXPECT_EQ(def(fifteen).u.pd.value, 4);
    EXPECT_STREQ(def(fifteen).u.pd.namesptr, "0|1|2|3|4|5|6|7|8|9|10|11|12|13|14");
    EXPECT_EQ(def(sixteen).param_type, PF_Param_SLIDER);
    EXPECT_EQ(def(sixteen).u.sd.valid_max, 15);
    EXPECT_EQ(def(sixteen).u.sd.value, 4);
    EXPECT_STREQ(def(from_two).u.pd.namesptr, "2|3|4|5");
    // The default 2 is the first choice of a range starting at 2.
    EXPECT_EQ(def(from_two).u.pd.dephault, 1);

    EXPECT_EQ(def(switch_).param_type, PF_Param_CHECKBOX);
    EXPECT_EQ(def(switch_).u.bd.value, 1);
    EXPECT_STREQ(def(switch_).u.bd.nameptr, "On");

    EXPECT_EQ(def(tint).param_type, PF_Param_COLOR);
    const PF_Pixel& c = def(tint).u.cd.value;
    // Components are alpha, red, green, blue; red 0.5 becomes byte 127.
    EXPECT_EQ((std::array<int, 4>{c.alpha, c.red, c.green, c.blue}), (std::array<int, 4>{255, 127, 0, 255}));

    for (int i = 0; i < kind_count; ++i) {
        // Each definition's id is its component index; every one is supervised and none starts
        // with UI flags.
        EXPECT_EQ(def(i).uu.id, i);
        EXPECT_EQ(def(i).flags, PF_ParamFlag_SUPERVISE);
        EXPECT_EQ(def(i).ui_flags, 0);
    }
}

TEST_P(every_kind_fixture, HostValuesReachTheComponentByName)
{
    // Choice 3 of a range starting at 2 is value 4.
    def(from_two).u.pd.value = 3;
    vx1::copy_definition_to_component(*component, def(from_two));
    EXPECT_EQ(component->get_parameter_by_index(from_two)->get_value().value.as_int, 4);

    // Green 51 comes back as 0.2.
    def(tint).u.cd.value = {255, 0, 51, 255};
    vx1::copy_definition_to_component(*component, def(tint));
    auto colour = vx1::get_color_field(component->get_parameter_by_index(tint)->get_value().value);
    EXPECT_EQ(colour, (vx1::color_components{1.0f, 0.0f, 0.2f, 1.0f}));

    def(switch_).u.bd.value = 0;
    vx1::copy_definition_to_component(*component, def(switch_));
    EXPECT_FALSE(component->get_parameter_by_index(switch_)->get_value().value.as_bool);

    // Because nothing is queued, the following push has nothing to send and sets no stream.
    EXPECT_EQ(host->pop_changed_parameter(), -1) << "values from the host never travel back";
    EXPECT_EQ(push_to_host(), PF_Err_NONE);
    for (int i = 0; i < kind_count; ++i)
        EXPECT_EQ(stream(i).set_count, 0);
}

TEST_P(every_kind_fixture, QuietCheckboxChangesReachTheStreamAsANewNonZeroValue)
{
    auto p = component->get_parameter_by_index(switch_);
    // Twenty rounds repeat the false-then-true toggle. Each push of false must put 0 on the
    // stream, and each push of true a whole number from 1 to 256.
    for (int round = 0; round < 20; ++round) {
        vx1::tParameterValue v = p->get_value();
        vx1::set_bool_field(v.value, false);
        set_quietly(switch_, v);
        ASSERT_EQ(push_to_host(), PF_Err_NONE);
        EXPECT_EQ(def(switch_).u.bd.value, 0);
        EXPECT_EQ(stream(switch_).one_d, 0.0);
        // The definition is marked as changed after each push.
        EXPECT_EQ(def(switch_).uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);

        vx1::set_bool_field(v.value, true);
        set_quietly(switch_, v);
        ASSERT_EQ(push_to_host(), PF_Err_NONE);
        EXPECT_EQ(def(switch_).u.bd.value, 1);
        EXPECT_GE(stream(switch_).one_d, 1.0);
        EXPECT_LE(stream(switch_).one_d, 256.0);
        EXPECT_EQ(stream(switch_).one_d, std::floor(stream(switch_).one_d));
    }
    // Every stream and effect reference opened during the pushes has been closed.
    EXPECT_EQ(inst->open_streams, 0);
    EXPECT_EQ(inst->open_effect_refs, 0);
}

TEST_P(every_kind_fixture, QuietColourChangesArePushedOnlyWhenAByteChanges)
{
    vx1::tParameterValue v = component->get_parameter_by_index(tint)->get_value();
    // Green 0.001 still maps to byte 0, the byte already held, so nothing is pushed.
    vx1::set_color_field(v.value, {1.0f, 0.5f, 0.001f, 1.0f});
    set_quietly(tint, v);
    ASSERT_EQ(push_to_host(), PF_Err_NONE);
    EXPECT_EQ(stream(tint).set_count, 0);
    EXPECT_EQ(def(tint).uu.id, tint) << "the definition is left untouched";

    // 0.2 maps to byte 51, which is a change, so exactly one set follows.
    vx1::set_color_field(v.value, {1.0f, 0.5f, 0.2f, 1.0f});
    set_quietly(tint, v);
    ASSERT_EQ(push_to_host(), PF_Err_NONE);
    EXPECT_EQ(stream(tint).set_count, 1);
    // Colours are stored alpha, red, green, blue.
    EXPECT_FLOAT_EQ(float(stream(tint).color.greenF), 0.2f);
    EXPECT_EQ(def(tint).u.cd.value.green, 51);
    EXPECT_EQ(def(tint).uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);
}

TEST_P(every_kind_fixture, QuietNumberChangesArePushedSmallestIndexFirst)
{
    vx1::tParameterValue popup = component->get_parameter_by_index(from_two)->get_value();
    // Value 5 of the range starting at 2 is choice 4.
    vx1::set_int_field(popup.value, 5);
    set_quietly(from_two, popup);
    vx1::tParameterValue slider = component->get_parameter_by_index(wide)->get_value();
    vx1::set_float_field(slider.value, 12.25f);
    set_quietly(wide, slider);
    // One push sends both queued changes and empties the queue; the host object is then marked
    // dirty.
    ASSERT_EQ(push_to_host(), PF_Err_NONE);
    EXPECT_EQ(def(from_two).u.pd.value, 4);
    EXPECT_EQ(stream(from_two).one_d, 4.0);
    EXPECT_EQ(def(wide).u.fs_d.value, 12.25);
    EXPECT_EQ(stream(wide).one_d, 12.25);
    EXPECT_TRUE(host->is_dirty());
    EXPECT_EQ(host->pop_changed_parameter(), -1);
}

TEST_P(every_kind_fixture, DisabledParametersAreHiddenTheHostsWay)
{
    // Premiere Pro shows a disabled parameter through the invisible UI flag on its definition, and
    // After Effects by hiding its stream. The other mechanism stays unused.
    component->get_parameter_by_index(fifteen)->set_enabled(false);
    ASSERT_EQ(update_ui(), PF_Err_NONE);
    for (int i = 0; i < kind_count; ++i) {
        bool hidden = i == fifteen;
        if (GetParam() == PF_APPL_ID_PREMIERE_PRO) {
            EXPECT_EQ((def(i).ui_flags & PF_PUI_INVISIBLE) != 0, hidden) << i;
            EXPECT_FALSE(stream(i).hidden);
        } else {
            EXPECT_EQ(stream(i).hidden, hidden) << i;
            EXPECT_EQ(def(i).ui_flags & PF_PUI_INVISIBLE, 0);
        }
    }
    component->get_parameter_by_index(fifteen)->set_enabled(true);
    // Enabling again must clear both, and no reference opened on the way may stay open.
    ASSERT_EQ(update_ui(), PF_Err_NONE);
    EXPECT_FALSE(stream(fifteen).hidden);
    EXPECT_EQ(def(fifteen).ui_flags & PF_PUI_INVISIBLE, 0);
    EXPECT_EQ(inst->open_effect_refs, 0);
    EXPECT_EQ(inst->open_streams, 0);
}

// Every fixture test runs once for each of the two application ids.
INSTANTIATE_TEST_SUITE_P(Hosts, every_kind_fixture,
                         ::testing::Values(PF_APPL_ID_AFTER_EFFECTS, PF_APPL_ID_PREMIERE_PRO));

TEST(HostObject, QueuesOnlyQuietChangesSmallestIndexFirst)
{
    // There is no simulated host environment here, only the component and its host object.
    auto component = std::make_shared<every_kind_component>();
    auto host = std::make_shared<vx1::aex_host_interface>(component);
    component->attach_host(host);
    auto quiet = [&](int index) {
        auto p = component->get_parameter_by_index(index);
        p->set_value(p->get_value(), false);
    };
    // Quiet changes to 3, 1 and 3 again queue 1 then 3: duplicates collapse and the smallest index
    // comes out first.
    quiet(3), quiet(1), quiet(3);
    auto p = component->get_parameter_by_index(2);
    // A non-quiet change to index 2 is not queued.
    p->set_value(p->get_value(), true);
    // A quiet-change event naming no parameter of the component adds nothing.
    host->handle_event(vx1::host_event_v1(vx1::host_event_type::parameter_changed_quiet, vx1::id_from_name("nothing")));
    EXPECT_EQ(host->pop_changed_parameter(), 1);
    EXPECT_EQ(host->pop_changed_parameter(), 3);
    EXPECT_EQ(host->pop_changed_parameter(), -1);
    EXPECT_EQ(host->get_vendor_name(), "Adobe");
    vx1::native_window_handle window = &window;
    // Without colour management, convert_color reports false and leaves the colour as it was.
    EXPECT_FALSE(host->has_color_management());
    vx1::tColorARGB colour{1, 0.2f, 0.3f, 0.4f};
    EXPECT_FALSE(host->convert_color(colour));
    EXPECT_EQ(colour, (vx1::tColorARGB{1, 0.2f, 0.3f, 0.4f}));
    component->detach_host();
}

TEST(ModuleParameters, TheEffectsParametersBecomeTheseDefinitions)
{
    struct expected {
        const char* name;
        PF_ParamType type;
        A_long ui_flags;
        double value;
        float max;
        A_short precision;
    };
    const expected table[] = {{"Global Bypass", PF_Param_CHECKBOX, PF_PUI_NO_ECW_UI, 0, 0, 0},
                              {"Angle", PF_Param_FLOAT_SLIDER, 0, 0, 360, 1},
                              {"Strength", PF_Param_FLOAT_SLIDER, 0, 0, 100, 1},
                              {"Hue", PF_Param_FLOAT_SLIDER, 0, 100, 200, 1},
                              {"Chroma", PF_Param_FLOAT_SLIDER, 0, 100, 200, 1},
                              {"Luminance", PF_Param_FLOAT_SLIDER, 0, 100, 200, 1}};
    // After Effects has slot 0 plus six parameters; Premiere Pro adds the state-hash slider as an
    // eighth.
    for (A_u_long appl : {PF_APPL_ID_AFTER_EFFECTS, PF_APPL_ID_PREMIERE_PRO}) {
        loaded_module m(appl);
        const auto& defs = m.host->param_definitions();
        bool premiere = appl == PF_APPL_ID_PREMIERE_PRO;
        ASSERT_EQ(defs.size(), premiere ? 8u : 7u);
        EXPECT_EQ(m.host->last_out().num_params, A_long(defs.size()));
        // Only the After Effects id registers the custom UI.
        EXPECT_EQ(m.host->setup_record().custom_ui_registered, !premiere);
        if (!premiere) {
            EXPECT_EQ(m.host->setup_record().custom_ui.events, 7);
        }
        for (std::size_t i = 0; i < std::size(table); ++i) {
            // defs[0] is the input slot, so table entry i is definition i + 1, with id i.
            const PF_ParamDef& d = defs[i + 1];
            SCOPED_TRACE(table[i].name);
            EXPECT_STREQ(d.name, table[i].name);
            EXPECT_EQ(d.uu.id, A_long(i));
            EXPECT_EQ(d.param_type, table[i].type);
            EXPECT_EQ(d.ui_flags, table[i].ui_flags);
            EXPECT_EQ(d.flags, PF_ParamFlag_SUPERVISE);
            if (d.param_type == PF_Param_FLOAT_SLIDER) {
                EXPECT_EQ(d.u.fs_d.value, table[i].value);
                EXPECT_EQ(d.u.fs_d.valid_max, table[i].max);
                EXPECT_EQ(d.u.fs_d.precision, table[i].precision);
            }
        }
        if (premiere) {
            const PF_ParamDef& hash = defs.back();
            EXPECT_STREQ(hash.name, "ComponentStateHash");
            EXPECT_EQ(hash.param_type, PF_Param_SLIDER);
            EXPECT_EQ(hash.ui_flags, PF_PUI_NO_ECW_UI);
            // The hash slider's id 6 follows the six effect parameters 0 to 5. Its maximum of
            // 32767 holds any 15-bit sum.
            EXPECT_EQ(hash.uu.id, 6);
            EXPECT_EQ(hash.u.sd.valid_max, 32767);
        }
    }
}

TEST(ModuleParameters, PremiereProStateHashFollowsTheStateAfterEveryPush)
{
    loaded_module m(PF_APPL_ID_PREMIERE_PRO);
    auto inst = m.new_applied_instance();
    for (double strength : {10.0, 55.5, 100.0}) {
        // Strength is component parameter 2, so its value is read back as float 2 of the flattened
        // state.
        int index = inst->find_param("Strength");
        ASSERT_TRUE(aehost::ae_host::set_value(*inst, index, strength));
        ASSERT_EQ(m.host->user_changed_param(*inst, index), PF_Err_NONE);
        ASSERT_EQ(m.host->sequence_flatten(*inst), PF_Err_NONE);
        sequence_bytes s = read_sequence(inst->sequence_data);
        EXPECT_FLOAT_EQ(state_float(s.state, 2), float(strength));
        std::uint32_t sum = 0;
        for (std::uint8_t b : s.state)
            sum += b;
        // The hash is the byte sum of the state kept to its low 15 bits: a sum of 40000 gives
        // 40000 & 0x7FFF = 7232.
        EXPECT_EQ(inst->params.back().u.sd.value, A_long(sum & 0x7FFF));
    }
    // The change call without extra data must also succeed before setdown.
    EXPECT_EQ(m.host->user_changed_param_without_extra(*inst), PF_Err_NONE);
    m.host->sequence_setdown(*inst);
}
