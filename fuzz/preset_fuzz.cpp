// The preset reader: a preset file read into a component with one parameter
// of every kind and a bypass switch (its state is a few hundred bytes, so a
// round trip per input stays cheap; the effect's own state reader has a
// target of its own). Input: the file. Properties: a file that is refused
// (unparsable or not) changes nothing; every parameter ends in its range
// whatever the file says;
// a loaded preset saved again reads back into a fresh component to the same
// state and the same preset text; checking a file's state never throws and
// speaks only with a message.
#include "editor/preset_manager.h"
#include "fuzz/fuzz_support.h"
#include "tests/framework/test_support.h"

using namespace vx1;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    huedial_fuzz::use_scratch_app_data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path file = huedial_fuzz::scratch_folder() / "input.json";
    huedial_fuzz::write_file(file, data, size);

    test::attached_component target;
    const byte_vector before = target.component->get_state();
    preset_manager presets(target.component);

    preset_document document;
    const bool parsed = read_preset_document(file.string(), document);
    std::string message;
    FUZZ_CHECK(!presets.read_preset_state(document, message) || !message.empty());
    FUZZ_CHECK(target.component->get_state() == before);

    const bool loaded = presets.load_preset_file(file.string());
    FUZZ_CHECK(parsed || !loaded);
    if (!loaded)
        FUZZ_CHECK(target.component->get_state() == before);
    FUZZ_CHECK(huedial_fuzz::parameters_in_range(*target.component));
    if (!loaded)
        return 0;

    const std::string text = build_preset_text(*target.component);
    FUZZ_CHECK(presets.save_preset_file("round trip", true) == preset_saved);
    test::attached_component fresh;
    preset_manager fresh_presets(fresh.component);
    FUZZ_CHECK(fresh_presets.load_preset_file(presets.get_preset_path("round trip")));
    FUZZ_CHECK(fresh.component->get_state() == target.component->get_state());
    FUZZ_CHECK(build_preset_text(*fresh.component) == text);
    return 0;
}
