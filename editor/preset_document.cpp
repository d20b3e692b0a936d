#include "editor/preset_document.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "framework/files/input_file.h"

namespace vx1 {

namespace {

using rapidjson::SizeType;

// Passes every event on to the document but those inside the two big arrays:
// the state's elements become bytes, the LUT values are dropped. The arrays
// themselves still open and close in the document, so it stays balanced.
class preset_filter {
public:
    // At most max_elements state elements can stand in the text (each takes
    // a digit and a comma), so a size member promising more reserves no more.
    preset_filter(preset_document& target, std::size_t max_elements)
        : target_(target), json_(target.json), max_elements_(max_elements)
    {
    }

    bool Null() { return value([&] { return json_.Null(); }); }
    bool Bool(bool b) { return value([&] { return json_.Bool(b); }); }
    // "-0" arrives here; as a DOM value it counted as the byte 0.
    bool Int(int i)
    {
        if (i >= 0)
            return Uint(static_cast<unsigned>(i));
        return value([&] { return json_.Int(i); });
    }
    bool Uint(unsigned u)
    {
        if (pending_ == pending::size)
            promised_size_ = u;
        if (mode_ == mode::state && depth_ == capture_depth_) {
            ++target_.state_elements;
            if (u > 255)
                target_.state_bytes_valid = false;
            else if (target_.state_bytes_valid)
                target_.state.push_back(static_cast<std::uint8_t>(u));
            return true;
        }
        return value([&] { return json_.Uint(u); });
    }
    bool Int64(std::int64_t i) { return value([&] { return json_.Int64(i); }); }
    bool Uint64(std::uint64_t u) { return value([&] { return json_.Uint64(u); }); }
    bool Double(double d) { return value([&] { return json_.Double(d); }); }
    bool RawNumber(const char* text, SizeType length, bool copy)
    {
        return value([&] { return json_.RawNumber(text, length, copy); });
    }
    bool String(const char* text, SizeType length, bool copy)
    {
        return value([&] { return json_.String(text, length, copy); });
    }
    bool Key(const char* text, SizeType length, bool copy)
    {
        if (mode_ != mode::pass)
            return true;
        pending_ = pending::none;
        if (depth_ == 1) {
            // Only the first "plugin_state" counts, as for a member lookup.
            if (equals(text, length, "plugin_state")) {
                if (!state_seen_)
                    pending_ = pending::state;
                state_seen_ = true;
            } else if (equals(text, length, "plugin_state_size"))
                pending_ = pending::size;
            else if (equals(text, length, "lut_points"))
                pending_ = pending::lut;
        }
        return json_.Key(text, length, copy);
    }
    bool StartObject() { return open([&] { return json_.StartObject(); }); }
    bool EndObject(SizeType members) { return close([&] { return json_.EndObject(members); }); }
    bool StartArray()
    {
        if (mode_ == mode::pass && (pending_ == pending::state || pending_ == pending::lut)) {
            mode_ = pending_ == pending::state ? mode::state : mode::skip;
            if (mode_ == mode::state) {
                target_.has_state_array = true;
                target_.state_bytes_valid = true;
                // Grown in steps, the block would be copied over and over.
                target_.state.reserve(std::min(promised_size_, max_elements_));
            }
            pending_ = pending::none;
            ++depth_;
            capture_depth_ = depth_;
            return json_.StartArray();
        }
        return open([&] { return json_.StartArray(); });
    }
    bool EndArray(SizeType elements)
    {
        if (mode_ != mode::pass && depth_ == capture_depth_) {
            mode_ = mode::pass;
            --depth_;
            return json_.EndArray(0);
        }
        return close([&] { return json_.EndArray(elements); });
    }

private:
    enum class mode { pass, state, skip };
    enum class pending { none, state, lut, size };

    static bool equals(const char* text, SizeType length, const char* name)
    {
        return length == std::strlen(name) && std::memcmp(text, name, length) == 0;
    }

    // A value inside a captured array: one element of it when it stands at
    // the array's own level; anything but a byte spoils the state.
    template <typename Forward>
    bool value(Forward forward)
    {
        pending_ = pending::none;
        if (mode_ == mode::pass)
            return forward();
        if (mode_ == mode::state && depth_ == capture_depth_) {
            ++target_.state_elements;
            target_.state_bytes_valid = false;
        }
        return true;
    }
    template <typename Forward>
    bool open(Forward forward)
    {
        if (mode_ != mode::pass) {
            // A nested container counts as one (bad) element of the state.
            if (mode_ == mode::state && depth_ == capture_depth_) {
                ++target_.state_elements;
                target_.state_bytes_valid = false;
            }
            ++depth_;
            return true;
        }
        pending_ = pending::none;
        ++depth_;
        return forward();
    }
    template <typename Forward>
    bool close(Forward forward)
    {
        --depth_;
        return mode_ != mode::pass || forward();
    }

    preset_document& target_;
    rapidjson::Document& json_;
    std::size_t max_elements_;
    std::size_t promised_size_ = 0;
    mode mode_ = mode::pass;
    pending pending_ = pending::none;
    std::size_t depth_ = 0;
    std::size_t capture_depth_ = 0;
    bool state_seen_ = false;
};

// A preset file read through a small buffer and parsed as it comes: the
// text is never held whole (a fresh buffer of 13 MB costs more than the
// parse). At most `length` bytes are read, the size the file had when it
// was opened.
class preset_file_stream {
public:
    using Ch = char;

    preset_file_stream(input_file& file, std::uint64_t length)
        : file_(file), remaining_(length), buffer_(64 * 1024 + 1)
    {
        read();
    }

    Ch Peek() const { return *current_; }
    Ch Take()
    {
        const Ch c = *current_;
        read();
        return c;
    }
    std::size_t Tell() const { return counted_ + static_cast<std::size_t>(current_ - buffer_.data()); }
    // Only parsing in place writes to the stream; it is not used here.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

private:
    // One step on; at the buffer's end the next piece is read. After the
    // last byte a '\0' stands, which the parser takes for the text's end.
    void read()
    {
        if (current_ < last_) {
            ++current_;
            return;
        }
        if (at_end_)
            return;
        counted_ += got_;
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() - 1, remaining_));
        got_ = wanted == 0 ? 0 : file_.read(buffer_.data(), wanted);
        remaining_ -= got_;
        current_ = buffer_.data();
        if (got_ < buffer_.size() - 1 || remaining_ == 0) {
            buffer_[got_] = '\0';
            last_ = current_ + got_;
            at_end_ = true;
        } else {
            last_ = current_ + got_ - 1;
        }
    }

    input_file& file_;
    std::uint64_t remaining_;
    std::vector<char> buffer_;
    const char* current_ = nullptr;
    const char* last_ = nullptr;
    std::size_t got_ = 0;
    std::size_t counted_ = 0;
    bool at_end_ = false;
};

void clear(preset_document& document)
{
    document.has_state_array = false;
    document.state_bytes_valid = false;
    document.state_elements = 0;
    document.state.clear();
}

template <typename Stream>
bool parse_preset_stream(Stream& bytes, std::uint64_t length, preset_document& document)
{
    document.json.SetNull();
    clear(document);
    bool parsed = false;
    auto parse = [&](rapidjson::Document&) {
        preset_filter filter(document, static_cast<std::size_t>(std::min<std::uint64_t>(length / 2 + 1, SIZE_MAX)));
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, Stream> stream(bytes);
        rapidjson::Reader reader;
        // Iterative: no nesting in the text can exhaust the thread's stack.
        parsed = !reader.Parse<rapidjson::kParseIterativeFlag>(stream, filter).IsError();
        return parsed;
    };
    document.json.Populate(parse);
    if (!parsed || !document.json.IsObject()) {
        document.json.SetObject();
        clear(document);
        return false;
    }
    return true;
}

} // namespace

bool parse_preset_document(const char* text, std::size_t length, preset_document& document)
{
    rapidjson::MemoryStream bytes(text, length);
    return parse_preset_stream(bytes, length, document);
}

bool read_preset_file(const std::filesystem::path& path, std::uint64_t limit, preset_document& document)
{
    input_file file(path);
    if (!file.is_open() || file.size() > limit) {
        document.json.SetObject();
        clear(document);
        return false;
    }
    preset_file_stream bytes(file, file.size());
    if (!parse_preset_stream(bytes, file.size(), document) || file.problem() != file_problem::none) {
        // A read that failed part way is no preset, however much of it parsed.
        document.json.SetObject();
        clear(document);
        return false;
    }
    return true;
}

} // namespace vx1
