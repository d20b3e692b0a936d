#pragma once
// Presets of the real effect in the test program's temporary app-data folder:
// the preset folder starts empty for every test.
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "editor/preset_manager.h"
#include "tests/effect/effect_fixture.h"

namespace vx1::test {

class preset_test : public effect_test {
protected:
    void SetUp() override;

    // The process-wide preset folder, made by a preset_manager on first use.
    static std::filesystem::path preset_folder();
    static std::filesystem::path preset_file(const std::string& name);
    static void write_file(const std::filesystem::path& path, const std::string& text);
    // tests/editor/data/effect_preset.json: the effect's preset with the state
    // bytes and the LUT values left out ("STATE", "LUT").
    static std::string read_golden_preset();
    // A preset of the effect with "Hue" at 75 and the smallest state block the
    // effect takes: the parameter block's magic, no records, one byte more.
    static constexpr const char* small_preset_state = "[115,49,118,99,0,0,0,0,0]";
    static std::string small_preset();

    static std::shared_ptr<iparameter_v1> get_parameter(const attached_effect& attached, const std::string& name);
    static void set_float(const attached_effect& attached, const std::string& name, float value);
    static float get_float(const attached_effect& attached, const std::string& name);
    static void set_bool(const attached_effect& attached, const std::string& name, bool value);
};

} // namespace vx1::test
