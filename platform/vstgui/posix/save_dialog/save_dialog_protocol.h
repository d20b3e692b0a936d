#pragma once
// What the editor and the save dialog helper (huedial-save-dialog, a GTK
// file chooser in a process of its own) say to each other: the dialog's
// settings as arguments, one "--name=value" argument each so that no text can
// be taken for an option of its own, and its answer on standard output.
#include <cstddef>
#include <string>
#include <vector>

namespace VSTGUI::save_dialog {

// The helper program's file name; it is looked for beside the module that
// holds this code, never on PATH.
inline constexpr const char* kHelperName = "huedial-save-dialog";

// Exit statuses of the helper besides 0 (a file was chosen).
inline constexpr int kCancelled = 1;
inline constexpr int kBadArguments = 2;
inline constexpr int kNoDisplay = 3;

struct file_type {
    std::string name;
    // Without their dots; the first is appended to a name typed without one
    // of the offered extensions.
    std::vector<std::string> extensions;
};

struct request {
    std::string title;
    // A folder (ending in "/") to start in, or a path whose last part is the
    // name proposed.
    std::string start;
    // The X window the dialog belongs to; 0 for none.
    unsigned long parent = 0;
    // In the order shown; the first is shown at start.
    std::vector<file_type> types;
};

struct answer {
    // Index into the request's types of the type shown when the user accepted.
    std::size_t type = 0;
    // The file to write, its extension decided (save_file_name).
    std::string path;
};

// The helper's arguments for the request (without argv[0]).
std::vector<std::string> request_arguments(const request& r);
// The request from the helper's arguments (without argv[0]); false with the
// reason when one is not understood.
bool parse_request(const std::vector<std::string>& arguments, request& r, std::string& error);

// "<type index>\n<path>": the path last and whole, whatever bytes it holds.
std::string format_answer(const answer& a);
// False for anything the helper does not write, or a type index outside the
// count of types asked for.
bool parse_answer(const std::string& text, std::size_t type_count, answer& a);

// Whether text can stand as an extension: not empty, no dot at its start, no
// separator, pattern or list character.
bool is_acceptable_extension(const std::string& text);

} // namespace VSTGUI::save_dialog
