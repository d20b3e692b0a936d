// Parameter texts: value_from_string either gives a record of the same kind
// within the parameter's range, which writes and reads back unchanged, or
// fails and leaves the record exactly as it was. Input: one byte picks the
// parameter, one byte says whether the next 16 bytes replace the record's
// value field (so that records the parameter would refuse are tried too),
// the rest is the text.
#include <cmath>

#include "framework/host.h"
#include "fuzz/fuzz_support.h"
#include "tests/framework/test_support.h"

using namespace vx1;

namespace {

struct component_with_host {
    std::shared_ptr<test::test_component> component = std::make_shared<test::test_component>();
    std::shared_ptr<chost_v1> host = std::make_shared<chost_v1>(component);
    component_with_host() { component->attach_host(host); }
};

bool same_record(const tParameterValue& a, const tParameterValue& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool within_range(const tParameterValue& r)
{
    switch (r.type) {
    case parameter_type::continuous:
        return std::isfinite(r.value.as_float) && r.value.as_float >= r.min.as_float &&
               r.value.as_float <= r.max.as_float;
    case parameter_type::integral:
        return r.value.as_int >= r.min.as_int && r.value.as_int <= r.max.as_int;
    case parameter_type::boolean:
        return r.value.as_bool <= 1;
    case parameter_type::color:
        for (float c : r.value.as_color) {
            if (!(c >= 0.0f && c <= 1.0f))
                return false;
        }
        return true;
    default:
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static component_with_host attached;
    if (size < 2)
        return 0;
    const int count = attached.component->get_parameter_count();
    auto parameter = attached.component->get_parameter_by_index(data[0] % count);
    FUZZ_CHECK(parameter != nullptr);
    tParameterValue record = parameter->get_value();
    std::size_t at = 2;
    if ((data[1] & 1) != 0 && size >= at + sizeof record.value) {
        std::memcpy(&record.value, data + at, sizeof record.value);
        at += sizeof record.value;
    }
    const std::string text(reinterpret_cast<const char*>(data + at), size - at);

    const tParameterValue before = record;
    if (!parameter->value_from_string(text, record)) {
        FUZZ_CHECK(same_record(record, before));
        return 0;
    }
    FUZZ_CHECK(record.type == before.type);
    FUZZ_CHECK(std::memcmp(&record.default_value, &before.default_value, sizeof record.default_value) == 0);
    FUZZ_CHECK(std::memcmp(&record.min, &before.min, sizeof record.min) == 0);
    FUZZ_CHECK(std::memcmp(&record.max, &before.max, sizeof record.max) == 0);
    FUZZ_CHECK(within_range(record));

    // Nine significant digits carry every float exactly.
    std::string written;
    FUZZ_CHECK(parameter->value_to_string(record, written, 9));
    tParameterValue again = before;
    FUZZ_CHECK(parameter->value_from_string(written, again));
    FUZZ_CHECK(same_record(again, record));
    return 0;
}
