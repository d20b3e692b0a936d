// Build step and tool: draws the editor's images and the window icon.
//   huedial-make-artwork <folder> <file name>...
//       writes every image into <folder> as "<name>" and the window icon file
//       "vx_icon.ico"; the file names given must be exactly the ones it makes
//       (the build lists them), so the two lists cannot drift apart.
//   huedial-make-artwork --contact-sheet <file.png>
//       writes one PNG showing the whole artwork.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/files/interrupt_cleanup.h"
#include "hosts/cli/png_output_name.h"
#include "hosts/cli/standard_streams.h"
#include "resources/artwork/catalogue.h"
#include "resources/artwork/contact_sheet.h"
#include "resources/artwork/ico_file.h"

namespace {

using namespace vx1::artwork;

std::map<std::string, canvas> draw_all()
{
    std::map<std::string, canvas> images;
    for (const auto& e : catalogue())
        images.emplace(e.name, draw_entry(e));
    return images;
}

std::vector<unsigned char> icon_file(const std::map<std::string, canvas>& images)
{
    std::vector<const canvas*> sizes;
    for (int size : window_icon_sizes)
        sizes.push_back(&images.at("vx_icon_" + std::to_string(size) + ".png"));
    return make_ico(sizes);
}

int write_artwork(const std::string& folder, const std::set<std::string>& listed)
{
    std::set<std::string> made{icon_file_name};
    for (const auto& e : catalogue())
        made.insert(e.name);
    if (made != listed) {
        for (const auto& name : made)
            if (!listed.count(name))
                std::fprintf(stderr, "huedial-make-artwork: %s is made but not listed by the build\n", name.c_str());
        for (const auto& name : listed)
            if (!made.count(name))
                std::fprintf(stderr, "huedial-make-artwork: %s is listed by the build but not made\n", name.c_str());
        return 2;
    }
    std::filesystem::create_directories(folder);
    const auto images = draw_all();
    for (const auto& [name, image] : images)
        write_file(folder + "/" + name, image.png());
    write_file(folder + "/" + icon_file_name, icon_file(images));
    return 0;
}

constexpr const char* tool = "huedial-make-artwork";

void help()
{
    std::printf("usage: huedial-make-artwork --contact-sheet FILE.png\n"
                "       huedial-make-artwork FOLDER NAME...\n"
                "Draws the editor's images and the window icon.\n"
                "options:\n"
                "  --contact-sheet FILE.png  write one PNG showing the whole artwork (default: none)\n"
                "  FOLDER NAME...            the build's step: write every image into FOLDER, the names\n"
                "                            exactly those it makes (default: none)\n");
}

// A usage error: one line, exit status 2.
int usage_error(const std::string& message)
{
    std::fprintf(stderr, "%s: %s (%s --help lists the options)\n", tool, message.c_str(), tool);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Ctrl+C leaves no half-written temporary file; a pipe whose reader has
    // gone fails the write in words.
    vx1::install_interrupt_cleanup();
    try {
        const std::string first = argc > 1 ? argv[1] : "";
        if (first == "--help" || first == "-h") {
            help();
            return 0;
        }
        if (first == "--contact-sheet") {
            if (argc != 3)
                return usage_error("--contact-sheet takes one file name");
            if (const std::string refusal = cli::png_output_refusal(argv[2]); !refusal.empty()) {
                std::fprintf(stderr, "%s: %s\n", tool, refusal.c_str());
                return 2;
            }
            write_file(argv[2], draw_contact_sheet(draw_all()).png());
            std::fprintf(cli::report_stream(argv[2]), "%s: wrote the contact sheet %s\n", tool, argv[2]);
            return 0;
        }
        if (first.size() > 1 && first[0] == '-')
            return usage_error("unknown option " + first);
        if (argc < 3)
            return usage_error("needs --contact-sheet FILE.png, or a folder and the names to write");
        return write_artwork(argv[1], std::set<std::string>(argv + 2, argv + argc));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "huedial-make-artwork: %s\n", e.what());
        return 1;
    }
}
