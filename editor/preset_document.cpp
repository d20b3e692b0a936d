#include "editor/preset_document.h"

#include <cstdint>
#include <cstring>

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace vx1 {

namespace {

using rapidjson::SizeType;

// Passes every event on to the document but those inside the two big arrays:
// the state's elements become bytes, the LUT values are dropped. The arrays
// themselves still open and close in the document, so it stays balanced.
class preset_filter {
public:
    explicit preset_filter(preset_document& target) : target_(target), json_(target.json) {}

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
            if (!state_seen_ && equals(text, length, "plugin_state"))
                pending_ = pending::state;
            else if (equals(text, length, "lut_points"))
                pending_ = pending::lut;
        }
        return json_.Key(text, length, copy);
    }
    bool StartObject() { return open([&] { return json_.StartObject(); }); }
    bool EndObject(SizeType members) { return close([&] { return json_.EndObject(members); }); }
    bool StartArray()
    {
        if (mode_ == mode::pass && pending_ != pending::none) {
            mode_ = pending_ == pending::state ? mode::state : mode::skip;
            if (mode_ == mode::state) {
                state_seen_ = true;
                target_.has_state_array = true;
                target_.state_bytes_valid = true;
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
    enum class pending { none, state, lut };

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
    mode mode_ = mode::pass;
    pending pending_ = pending::none;
    std::size_t depth_ = 0;
    std::size_t capture_depth_ = 0;
    bool state_seen_ = false;
};

} // namespace

bool parse_preset_document(const char* text, std::size_t length, preset_document& document)
{
    document.json.SetNull();
    document.has_state_array = false;
    document.state_bytes_valid = false;
    document.state_elements = 0;
    document.state.clear();

    bool parsed = false;
    auto parse = [&](rapidjson::Document& json) {
        (void)json;
        preset_filter filter(document);
        rapidjson::MemoryStream bytes(text, length);
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
        rapidjson::Reader reader;
        // Iterative: no nesting in the text can exhaust the thread's stack.
        parsed = !reader.Parse<rapidjson::kParseIterativeFlag>(stream, filter).IsError();
        return parsed;
    };
    document.json.Populate(parse);
    if (!parsed || !document.json.IsObject()) {
        document.json.SetObject();
        document.has_state_array = false;
        document.state_bytes_valid = false;
        document.state_elements = 0;
        document.state.clear();
        return false;
    }
    return true;
}

} // namespace vx1
