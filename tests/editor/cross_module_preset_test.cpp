// Both plug-in modules share the preset folder: a preset saved from the After
// Effects module's effect loads into the Photoshop module's effect.
#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "framework/host.h"
#include "hosts/module_unload.h"
#include "tests/editor/preset_fixture.h"

namespace vx1::test {
namespace {

using create_function = icomponent_v1* (*)();

// One plug-in module loaded for the test, and an effect it made, attached to
// a host of this program. The effect goes before its module.
class module_effect {
public:
    // RTLD_NOW resolves every symbol at load, so an incomplete module fails here. RTLD_LOCAL keeps
    // each module's symbols from resolving the other module's, so their copies of shared code stay
    // apart. Any failed step leaves component_ empty, which the test checks before use.
    explicit module_effect(const char* path) : module_(dlopen(path, RTLD_NOW | RTLD_LOCAL))
    {
        if (!module_)
            return;
        const auto create = reinterpret_cast<create_function>(dlsym(module_, "create_ccomponent"));
        if (!create)
            return;
        component_.reset(create());
        // The host is built on the component and then attached to it, so the component has a host
        // before any parameter is set.
        host_ = std::make_shared<chost_v1>(component_);
        component_->attach_host(host_);
    }
    ~module_effect()
    {
        if (component_)
            component_->detach_host();
        component_.reset();
        host_.reset();
        if (module_)
            hosts::unload_module(module_);
    }
    module_effect(const module_effect&) = delete;
    module_effect& operator=(const module_effect&) = delete;

    const std::shared_ptr<icomponent_v1>& component() const { return component_; }

private:
    void* module_;
    std::shared_ptr<icomponent_v1> component_;
    std::shared_ptr<chost_v1> host_;
};

void set_parameter(icomponent_v1& component, const char* name, float value)
{
    const auto parameter = component.get_parameter_by_name(name);
    ASSERT_TRUE(parameter) << name;
    tParameterValue v = parameter->get_value();
    // The float's bits are copied into the value field; the record's other fields are kept as the
    // parameter returned them.
    std::memcpy(&v.value, &value, sizeof value);
    parameter->set_value(v, true);
}

TEST_F(preset_test, PresetSavedByTheAfterEffectsModuleLoadsInThePhotoshopModule)
{
    // Parameters set through the first module are saved to the preset folder both modules share.
    const module_effect saved_by(HUEDIAL_AEX_PATH);
    ASSERT_TRUE(saved_by.component()) << dlerror();
    set_parameter(*saved_by.component(), "Angle", 210.f);
    set_parameter(*saved_by.component(), "Strength", 65.f);
    set_parameter(*saved_by.component(), "Luminance", 140.f);
    ASSERT_EQ(preset_manager(saved_by.component()).save_preset_file("from aex", false), preset_saved);

    // The second module is opened while the first is still loaded, and it loads the preset by name
    // from the same folder.
    const module_effect loaded_by(HUEDIAL_8BF_PATH);
    ASSERT_TRUE(loaded_by.component()) << dlerror();
    preset_manager presets(loaded_by.component());
    ASSERT_TRUE(presets.load_preset_file(presets.get_preset_path("from aex")));
    // Each parameter of the saving effect is looked up by id in the loading effect, and the whole
    // value field is compared byte by byte.
    for (int i = 0; i < saved_by.component()->get_parameter_count(); ++i) {
        const auto expected = saved_by.component()->get_parameter_by_index(i);
        const auto loaded = loaded_by.component()->get_parameter_by_id(expected->get_id());
        ASSERT_TRUE(loaded) << expected->get_name();
        const tParameterValue a = loaded->get_value(), b = expected->get_value();
        EXPECT_EQ(std::memcmp(&a.value, &b.value, sizeof(tParameterData)), 0) << expected->get_name();
    }
    // The state blocks must match as well, not just the parameters.
    EXPECT_EQ(loaded_by.component()->get_state(), saved_by.component()->get_state());
}

} // namespace
} // namespace vx1::test
