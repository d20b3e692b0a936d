// Theme folder import: theme.json and the files it names, in a real folder.
// The LUT readers' exceptions reach the caller (it reports them as an
// unexpected error); anything else thrown ends the run.
// The input is the folder as text: theme.json first, then each further file
// after a line "--- <file name>". Properties: a refused folder gives no
// theme and both messages; an imported theme writes as a container and reads
// back the same; nothing outside the folder is ever read (the folder's
// parent holds a LUT and an image that no import may pick up).
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "fuzz/fuzz_support.h"
#include "store/huedial_vault.h"
#include "store/lut_files.h"
#include "theme/tintset_file_serializer.h"

namespace fs = std::filesystem;
using namespace vx1;

namespace {

constexpr std::size_t max_files = 8;
constexpr std::size_t max_name = 40;
const std::string outside_background = "outside the theme folder";
constexpr float outside_value = 0.3125f; // every channel of the outside LUT

struct folder_file {
    std::string name;
    std::string bytes;
};

// Names keep to one path component inside the folder: the harness itself
// never writes elsewhere, whatever theme.json then asks for.
std::string safe_name(std::string name)
{
    for (char& c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '-';
        if (!plain)
            c = '_';
    }
    name.resize(std::min(name.size(), max_name));
    if (name.empty() || name == "." || name == "..")
        return {};
    return name;
}

std::vector<folder_file> split_files(const std::string& text)
{
    std::vector<folder_file> files{{"theme.json", {}}};
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t marker = text.find("\n--- ", at);
        const std::size_t end = marker == std::string::npos ? text.size() : marker;
        files.back().bytes = text.substr(at, end - at);
        if (marker == std::string::npos || files.size() == max_files)
            break;
        const std::size_t name_end = text.find('\n', marker + 5);
        const std::size_t stop = name_end == std::string::npos ? text.size() : name_end;
        files.push_back({safe_name(text.substr(marker + 5, stop - (marker + 5))), {}});
        at = stop + 1;
    }
    return files;
}

void prepare_outside(const fs::path& parent)
{
    static bool done = false;
    if (done)
        return;
    lut_data table(2);
    for (auto& c : table.points)
        c = {1.0f, outside_value, outside_value, outside_value};
    for (const char* name : {"outside.cube", "theme.cube"})
        FUZZ_CHECK(write_cube_lut(table, (parent / name).string(), 17, "", ""));
    FUZZ_CHECK(write_3dl_lut(table, (parent / "outside.3dl").string(), "", ""));
    for (const char* name : {"outside.png", "wheel.png"})
        huedial_fuzz::write_file(parent / name, reinterpret_cast<const std::uint8_t*>(outside_background.data()),
                                 outside_background.size());
    done = true;
}

bool is_outside_table(const std::shared_ptr<tintset_v1::lut_type>& table)
{
    if (!table)
        return false;
    return std::all_of(table->cells.begin(), table->cells.end(), [](const tColorARGB& c) {
        return std::fabs(c.r - outside_value) < 0.002f && std::fabs(c.g - outside_value) < 0.002f &&
               std::fabs(c.b - outside_value) < 0.002f;
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path parent = huedial_fuzz::scratch_folder();
    prepare_outside(parent);
    const fs::path folder = parent / "theme";
    fs::remove_all(folder);
    fs::create_directory(folder);
    for (const folder_file& file : split_files(std::string(reinterpret_cast<const char*>(data), size))) {
        if (!file.name.empty())
            huedial_fuzz::write_file(folder / file.name, reinterpret_cast<const std::uint8_t*>(file.bytes.data()),
                                     file.bytes.size());
    }

    std::string message_en = "unchanged", message_de = "unchanged";
    std::shared_ptr<tintset_v1> theme;
    try {
        theme = huedial_vault::import_theme_from_folder(folder.string(), message_en, message_de);
    } catch (const std::logic_error&) {
        // A malformed LUT file: the reader's exception is the caller's to report.
        return 0;
    }
    if (!theme) {
        FUZZ_CHECK(!message_en.empty() && message_en != "unchanged");
        FUZZ_CHECK(!message_de.empty() && message_de != "unchanged");
        return 0;
    }

    const std::string background(theme->get_background_raw_data() ? theme->get_background_raw_data() : "",
                                 theme->get_background_raw_data_length());
    FUZZ_CHECK(background != outside_background);
    FUZZ_CHECK(!is_outside_table(theme->get_post_processing_lut()));
    for (const auto& anchor : theme->get_luts())
        FUZZ_CHECK(anchor.lut && !is_outside_table(anchor.lut));

    std::stringstream container;
    FUZZ_CHECK(tintset_file_serializer_v1::write_theme_to_stream(*theme, container));
    tintset_v1 back;
    FUZZ_CHECK(tintset_file_serializer_v1::read_theme_from_stream(back, container));
    FUZZ_CHECK(huedial_fuzz::same_theme(back, *theme));
    return 0;
}
