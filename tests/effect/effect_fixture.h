#pragma once
// Effects attached to a default host (with a chosen language), test themes
// built in memory, theme folders on disk, and a temporary app-data folder for
// the whole test program so that no test touches the real one.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/host.h"
#include "theme/effect/huedial.h"
#include "theme/lut_data.h"
#include "theme/tintset.h"

namespace vx1::test {

class language_host : public chost_v1 {
public:
    language_host(std::weak_ptr<icomponent_v1> component, int language);
    int get_language() override;

private:
    int language;
};

struct attached_effect {
    std::shared_ptr<icomponent_v1> component;
    huedial* effect = nullptr;
    std::shared_ptr<language_host> host;
};

// A component from create_ccomponent, attached to a language_host.
attached_effect make_attached_effect(int language = 0);

// Posts render-begin through the host, as the adapters do.
void begin_render(const attached_effect& attached);

// A theme whose anchor at angle a maps (r, g, b) to a tint that depends on a,
// so every anchor's table differs from the identity and from the others.
std::shared_ptr<tintset_v1> make_test_theme(std::uint32_t uid, const std::string& name, std::uint32_t version,
                                            const std::vector<float>& angles,
                                            const std::string& background = "wheel bytes");

lut_data exported_table(huedial& effect);
float max_distance(const std::vector<tColorARGB>& a, const std::vector<tColorARGB>& b);
std::vector<tColorARGB> identity_cells();

// Every theme this fixture is told about leaves the collection and the
// app-data theme folder again when the test ends, so tests stay independent
// inside one test program.
class effect_test : public ::testing::Test {
protected:
    void TearDown() override;
    // Adds the theme to the collection and remembers it for clean-up.
    void add_to_collection(const std::shared_ptr<tintset_v1>& theme);
    void forget_theme_at_end(std::uint32_t uid);

private:
    std::vector<std::uint32_t> uids_to_forget;
};

// One .cube file of edge 2 that tints by `shift` (added to red, taken from blue).
void write_cube_file(const std::filesystem::path& path, float shift);
std::string read_text_file(const std::filesystem::path& path);

// A theme.json folder with two .cube anchors at 0 and 180 degrees and a
// background file; an empty uid_text leaves "uid" out.
void write_theme_folder(const std::filesystem::path& folder, const std::string& name, int version,
                        const std::string& uid_text);

// Where the store keeps the theme of that uid in the app-data theme folder.
std::filesystem::path stored_theme_file(std::uint32_t uid);

// A fresh empty directory under the test program's temporary root.
std::filesystem::path make_temp_folder(const std::string& stem);

// A regular file where a folder belongs (the theme folder, the vendor
// folder) for as long as this lives; what the folder held is kept aside and
// put back afterwards.
class file_in_place_of {
public:
    explicit file_in_place_of(std::filesystem::path folder);
    ~file_in_place_of();
    file_in_place_of(const file_in_place_of&) = delete;
    file_in_place_of& operator=(const file_in_place_of&) = delete;

private:
    std::filesystem::path folder;
    std::filesystem::path aside;
    bool had_folder = false;
};

} // namespace vx1::test
