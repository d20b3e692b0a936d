// The module file, its load-time component and the start selector's road
// (cancel, host version) in this process.
#include "ps_test_support.h"

#include "framework/component.h"
#include "framework/host.h"
#include "framework/parameter.h"
#include "hosts/module_unload.h"
#include "ps_plugins/ps_global_component.h"
#include "ps_plugins/ps_host_interface.h"
#include "ps_plugins/ps_selectors.h"

#include <dlfcn.h>

using namespace pstest;

TEST(ModuleFile, ExportsTheEntryPointAndTheComponentFactory)
{
    void* module = dlopen(HUEDIAL_8BF_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_NE(dlsym(module, "PluginMain"), nullptr);
    EXPECT_NE(dlsym(module, "create_ccomponent"), nullptr);
    hosts::unload_module(module);
    EXPECT_EQ(std::filesystem::path(HUEDIAL_8BF_PATH).filename(), "Huedial.8bf");
}

TEST(About, NamesProductVersionAndHostBeforeAnyRun)
{
    command_result r = run_command(std::string("env -u DISPLAY ") + HUEDIAL_PSHOST_PATH + " about");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("[Vexmora - Huedial] Huedial v1.3.0.0\nHost name: ps\nHost version: v1.0.0.0\n[OK] -> "),
              std::string::npos)
        << r.output;
}

namespace {

// A component that notes when its host goes and when it goes itself.
std::vector<std::string> lifecycle;

class noting_component : public vx1::ccomponent_v1 {
public:
    ~noting_component() override { lifecycle.push_back("released"); }
    void detach_host() override
    {
        lifecycle.push_back(host_ ? "detached" : "detached without host");
        ccomponent_v1::detach_host();
    }
};

} // namespace

TEST(LoadTime, TheComponentExistsAtOnceGetsItsHostOnFirstUseAndLosesItBeforeRelease)
{
    lifecycle.clear();
    {
        vx1::global_component_holder holder([] { return new noting_component; });
        EXPECT_FALSE(holder.host_attached());
        vx1::icomponent_v1* component = holder.get();
        ASSERT_NE(component, nullptr);
        EXPECT_TRUE(holder.host_attached());
        void* host = nullptr;
        ASSERT_NE(component->get_host(), nullptr);
        EXPECT_TRUE(component->get_host()->query_interface("ps_host_interface", &host));
        EXPECT_EQ(holder.get(), component);
    }
    EXPECT_EQ(lifecycle, (std::vector<std::string>{"detached", "released"}));
    vx1::global_component_holder empty([]() -> vx1::icomponent_v1* { throw std::runtime_error("no memory"); });
    EXPECT_EQ(empty.get(), nullptr);
}

namespace {

// A component whose first attach runs out of memory part way, after the
// host is stored and before its parameters are made.
class short_of_memory_once : public vx1::ccomponent_v1 {
public:
    int attaches = 0;

    void create_parameters() override
    {
        if (attaches++ == 0)
            throw std::bad_alloc();
    }
};

} // namespace

// A first start that ran out of memory left the host attached without its
// parameters and never attached again: every later start failed or ran
// without a theme. The attach is undone, and the next one is a fresh one.
TEST(LoadTime, AnAttachThatRanOutOfMemoryIsUndoneAndTheNextUseAttachesAfresh)
{
    auto* made = new short_of_memory_once;
    vx1::global_component_holder holder([made] { return made; });
    EXPECT_THROW(holder.get(), std::bad_alloc);
    EXPECT_FALSE(holder.host_attached());
    EXPECT_EQ(made->get_host(), nullptr);
    vx1::icomponent_v1* component = holder.get();
    EXPECT_EQ(component, made);
    EXPECT_TRUE(holder.host_attached());
    EXPECT_NE(made->get_host(), nullptr);
    EXPECT_EQ(made->attaches, 2);
    holder.get();
    EXPECT_EQ(made->attaches, 2);
}

// Memory that ran out while the component was made (at load, or at the
// start after it) left the module without one for the whole process: every
// later start failed. Each use asks again until one is made, and tells the
// shortage as such, also when the factory gives null; a factory that fails
// for another reason is not asked again.
TEST(LoadTime, AComponentThatRanOutOfMemoryIsMadeAgainAtTheNextUse)
{
    static int asked = 0;
    asked = 0;
    vx1::global_component_holder holder([]() -> vx1::icomponent_v1* {
        if (++asked <= 2)
            throw std::bad_alloc();
        return new noting_component;
    });
    EXPECT_EQ(asked, 1) << "made at load";
    EXPECT_THROW(holder.get(), std::bad_alloc);
    vx1::icomponent_v1* component = holder.get();
    ASSERT_NE(component, nullptr);
    EXPECT_TRUE(holder.host_attached());
    EXPECT_EQ(holder.get(), component);
    EXPECT_EQ(asked, 3);

    // create_ccomponent says that memory ran short by giving null.
    static int given_null = 0;
    given_null = 0;
    vx1::global_component_holder short_of_memory([]() -> vx1::icomponent_v1* {
        return ++given_null <= 2 ? nullptr : new noting_component;
    });
    EXPECT_THROW(short_of_memory.get(), std::bad_alloc);
    EXPECT_NE(short_of_memory.get(), nullptr);
    EXPECT_EQ(given_null, 3);

    static int refused = 0;
    vx1::global_component_holder broken([]() -> vx1::icomponent_v1* {
        ++refused;
        throw std::runtime_error("no theme");
    });
    EXPECT_EQ(broken.get(), nullptr);
    EXPECT_EQ(broken.get(), nullptr);
    EXPECT_EQ(refused, 1);
}

namespace {

// Settings under which a start grades the document.
void set_angle_and_strength(vx1::icomponent_v1& component, float value)
{
    for (const char* name : {"Angle", "Strength"}) {
        auto p = component.get_parameter_by_name(name);
        vx1::tParameterValue v = p->get_value();
        vx1::set_float_field(v.value, value);
        p->set_value(v, true);
    }
}

// The start selector in this process, on the adapter's own component.
struct in_process_start {
    pshost::ps_document document = pattern_document(16, 16, 8);
    in_process_globals call{document};
    std::int16_t& result = call.result;

    in_process_start() { vx1::init_global_component(); }
    void start()
    {
        vx1::current_globals_scope scope(&call.g);
        result = 0;
        vx1::ps_filter_start(call.g);
    }
};

} // namespace

TEST(Start, ARevertInTheEditorCancelsTheRunAndLeavesThePixels)
{
    in_process_start s;
    vx1::icomponent_v1* component = vx1::get_component();
    ASSERT_NE(component, nullptr);
    set_angle_and_strength(*component, 90.0f);
    const std::vector<std::uint32_t> before = samples_of(s.document);
    component->take_snapshot();
    component->revert_to_snapshot();
    s.start();
    EXPECT_EQ(s.result, userCanceledErr);
    EXPECT_EQ(samples_of(s.document), before);
    s.start();
    EXPECT_EQ(s.result, noErr);
    EXPECT_NE(samples_of(s.document), before);
    EXPECT_EQ(component->get_plugin_identifier(), "com.vexmora.huedialps");
    const vx1::tVersion v = component->get_host()->get_host_version();
    EXPECT_EQ(std::vector<int>({v.major, v.minor, v.patch, v.build}), std::vector<int>({25, 1, 0, 0}));
}

// The document's float images (16 bytes a pixel: about 100 MB for 6 Mpx)
// stayed with the host object from one run to the next, and after the
// module's unload under Linux. A run gives them up once the document is
// written, and so does a run that fails part way.
TEST(Start, TheDocumentSizeImagesAreGivenUpWhenTheRunEnds)
{
    in_process_start s;
    vx1::icomponent_v1* component = vx1::get_component();
    ASSERT_NE(component, nullptr);
    vx1::ps_host_interface* host = vx1::photoshop_host(*component);
    ASSERT_NE(host, nullptr);
    set_angle_and_strength(*component, 90.0f);
    const std::vector<std::uint32_t> before = samples_of(s.document);
    s.start();
    ASSERT_EQ(s.result, noErr);
    ASSERT_NE(samples_of(s.document), before) << "the document was graded";
    EXPECT_EQ(host->source(), nullptr);
    EXPECT_EQ(host->destination(), nullptr);

    s.document.channels()[2].writable = false;
    s.start();
    EXPECT_EQ(s.result, errPlugInHostInsufficient);
    EXPECT_EQ(host->source(), nullptr);
    EXPECT_EQ(host->destination(), nullptr);
}
