/*
 * Turns the text of an editor script into a list of ScriptSteps, or into one error that names the
 * source and the line. parseEditorScript reads the stream byte by byte and cuts it into lines
 * within the size and count limits. It drops blank and '#' lines and hands each other line to
 * parse_line, which splits it into words and checks the command's arguments against fixed ranges.
 * Any failure clears the steps gathered so far, so a caller gets either the whole script or no
 * steps. readEditorScript only opens the file and passes the stream on.
 */
#include "platform/vstgui/offscreen/editor_script.h"

#include "framework/files/file_path.h"
#include "framework/files/input_file.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <utility>


namespace VSTGUI {

namespace {

// Upper bounds of the accepted arguments: wait passes, one coordinate, and wheel steps in either
// direction.
constexpr long kMaxWait = 100000;
constexpr long kMaxCoordinate = 65535;
constexpr long kMaxWheelSteps = 100;

struct KeyName {
    const char* name;
    unsigned char virt;
};

constexpr KeyName kKeyNames[] = {
    {"Return", VKEY_RETURN}, {"Escape", VKEY_ESCAPE}, {"Tab", VKEY_TAB},       {"Space", VKEY_SPACE},
    {"Backspace", VKEY_BACK}, {"Delete", VKEY_DELETE}, {"Left", VKEY_LEFT},     {"Right", VKEY_RIGHT},
    {"Up", VKEY_UP},          {"Down", VKEY_DOWN},     {"Home", VKEY_HOME},     {"End", VKEY_END},
    {"PageUp", VKEY_PAGEUP},  {"PageDown", VKEY_PAGEDOWN},
};

// A key code that carries only a virtual key; its other fields keep what VstKeyCode's default
// construction gives them.
VstKeyCode virtual_key(unsigned char virt)
{
    VstKeyCode k;
    k.virt = virt;
    return k;
}

VstKeyCode character_key(std::int32_t c)
{
    VstKeyCode k;
    k.character = c;
    return k;
}

// Splits on any whitespace, so a run of spaces or tabs between words counts as one separator.
std::vector<std::string> words_of(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

// The whole word as a decimal integer within [lo, hi].
std::optional<long> whole_number(const std::string& word, long lo, long hi)
{
    long value = 0;
    const char* end = word.data() + word.size();
    // from_chars accepts no leading space or '+', and the last != end test refuses trailing text.
    // For example, "12x" stops at 'x' and is refused, while "-3" passes the wheel range but not a
    // coordinate's.
    const auto [last, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || last != end || value < lo || value > hi)
        return std::nullopt;
    return value;
}

// The text after the command word and one separating space, kept as typed.
std::string rest_of_line(const std::string& line, const std::string& command)
{
    // The caller has already cut leading blanks, so find returns 0 and start is the command's
    // length. For "type hi there", start is 4 and the text is "hi there". A line holding only the
    // command gives the empty string.
    const std::size_t start = line.find(command) + command.size();
    return start < line.size() ? line.substr(start + 1) : std::string();
}

// One line as a step; false with the reason when it is none.
bool parse_line(const std::string& line, ScriptStep& step, std::string& why)
{
    const std::vector<std::string> words = words_of(line);
    const std::string& command = words.front();
    // The words after the command as whole numbers, each within its range.
    std::vector<long> n;
    auto numbers = [&](std::initializer_list<std::pair<long, long>> ranges) {
        // The count is checked before any value, so "click 5" fails with "click takes 2 numbers"
        // rather than with a range message.
        if (words.size() != ranges.size() + 1) {
            why = command + " takes " + std::to_string(ranges.size()) + (ranges.size() == 1 ? " number" : " numbers");
            return false;
        }
        std::size_t i = 1;
        for (const auto& [lo, hi] : ranges) {
            const auto v = whole_number(words[i], lo, hi);
            if (!v) {
                why = "\"" + words[i] + "\" is not a whole number from " + std::to_string(lo) + " to " +
                      std::to_string(hi);
                return false;
            }
            n.push_back(*v);
            ++i;
        }
        return true;
    };
    constexpr std::pair<long, long> coordinate{0, kMaxCoordinate};
    if (command == "wait") {
        if (!numbers({{1, kMaxWait}}))
            return false;
        step.kind = ScriptStep::Kind::kWait;
        // The range check keeps the count well within int.
        step.count = static_cast<int>(n[0]);
    } else if (command == "click") {
        if (!numbers({coordinate, coordinate}))
            return false;
        step.kind = ScriptStep::Kind::kClick;
        step.from = CPoint(n[0], n[1]);
    } else if (command == "drag") {
        if (!numbers({coordinate, coordinate, coordinate, coordinate}))
            return false;
        step.kind = ScriptStep::Kind::kDrag;
        step.from = CPoint(n[0], n[1]);
        step.to = CPoint(n[2], n[3]);
    } else if (command == "wheel") {
        if (!numbers({coordinate, coordinate, {-kMaxWheelSteps, kMaxWheelSteps}}))
            return false;
        step.kind = ScriptStep::Kind::kWheel;
        step.from = CPoint(n[0], n[1]);
        // Negative counts scroll down, since the wheel callback takes positive distances as up.
        step.distance = static_cast<float>(n[2]);
    } else if (command == "key") {
        if (words.size() != 2) {
            why = "key takes one key name";
            return false;
        }
        step.kind = ScriptStep::Kind::kKey;
        const std::string& name = words[1];
        // A name found in the table becomes a virtual key. Otherwise a single ASCII character
        // becomes a character key, so "a" is taken, while "Enter" or a multibyte UTF-8 character
        // is refused.
        for (const KeyName& k : kKeyNames)
            if (name == k.name)
                step.key = virtual_key(k.virt);
        if (!step.key.virt) {
            if (name.size() != 1 || static_cast<unsigned char>(name[0]) >= 0x80) {
                why = "unknown key \"" + name + "\"";
                return false;
            }
            step.key = character_key(static_cast<unsigned char>(name[0]));
        }
    } else if (command == "type") {
        step.kind = ScriptStep::Kind::kType;
        // The text keeps its inner and trailing spaces as typed.
        step.text = rest_of_line(line, command);
        if (step.text.empty()) {
            why = "type takes a text";
            return false;
        }
    } else if (command == "screenshot") {
        step.kind = ScriptStep::Kind::kScreenshot;
        // The path is the rest of the line, so it may hold spaces; the word count only checks that
        // a path is there.
        step.text = rest_of_line(line, command);
        if (words.size() < 2) {
            why = "screenshot takes a file name";
            return false;
        }
    } else if (command == "close") {
        if (words.size() != 1) {
            why = "close takes nothing";
            return false;
        }
        step.kind = ScriptStep::Kind::kClose;
    } else {
        why = "unknown command \"" + command + "\"";
        return false;
    }
    return true;
}

} // namespace

ParsedScript parseEditorScript(std::istream& in, const std::string& name)
{
    ParsedScript script;
    std::size_t line_number = 0;
    // Every refusal clears the steps, so a refused script carries no steps alongside its error.
    auto refuse = [&](const std::string& why) {
        script.steps.clear();
        script.error = name + " line " + std::to_string(line_number) + ": " + why;
        return script;
    };
    std::string line;
    // Bytes are taken one at a time, so an over-long line is refused as soon as it passes the
    // limit, with no more than kScriptMaxLineBytes of it held.
    for (int c = in.get();; c = in.get()) {
        if (c != '\n' && c != std::char_traits<char>::eof()) {
            if (line.size() >= kScriptMaxLineBytes) {
                ++line_number;
                return refuse("longer than " + std::to_string(kScriptMaxLineBytes) + " bytes");
            }
            line.push_back(static_cast<char>(c));
            continue;
        }
        // End of input right after a newline adds no extra empty line, while a last line without a
        // newline is still parsed below.
        if (c == std::char_traits<char>::eof() && line.empty())
            break;
        // Blank and comment lines count toward this limit too.
        if (++line_number > kScriptMaxLines)
            return refuse("more than " + std::to_string(kScriptMaxLines) + " lines");
        // Drops the carriage return of CRLF line endings.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        // Lines holding only spaces or tabs, and lines whose first other character is '#', give no
        // step.
        if (first != std::string::npos && line[first] != '#') {
            ScriptStep step;
            std::string why;
            if (!parse_line(line.substr(first), step, why))
                return refuse(why);
            script.steps.push_back(std::move(step));
        }
        line.clear();
        if (c == std::char_traits<char>::eof())
            break;
    }
    // bad() marks a failed read; reaching the end of input is expected here and is not an error.
    if (in.bad())
        return refuse("cannot be read");
    return script;
}

ParsedScript readEditorScript(const std::string& path)
{
    ParsedScript script;
    // Opened without waiting: a FIFO or a device is refused, never read. The
    // parser's own limits on lines bound what is read of a regular file.
    vx1::input_file_stream in(vx1::path_from_utf8(path));
    if (!in) {
        script.error = path + ": cannot be opened (" + in.file().reason() + ")";
        return script;
    }
    return parseEditorScript(in, path);
}

} // namespace VSTGUI
