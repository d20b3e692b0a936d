// The state text of the filter's scripting descriptor, through the adapter's
// reader and writer with the simulated Photoshop's handles. Input: the bytes
// of the text handle the host hands over. Properties: a handle is read iff
// its size is even and not zero; every pair of characters becomes one byte,
// a character that is no hexadecimal digit counting as 0, checked against a
// reference here; the bytes written back as text read back to the same bytes,
// in a handle of the digits and a closing zero; no handle stays alive or
// locked.
#include "fuzz/fuzz_support.h"
#include "hosts/pshost/ps_handles.h"
#include "ps_plugins/ps_descriptor_keys.h"
#include "ps_plugins/ps_stored_state.h"

using namespace vx1;

namespace {

int reference_digit(std::uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

struct host_handles {
    HandleProcs procs = pshost::handle_procs();
    FilterRecord record{};
    std::int16_t result = 0;
    filter_globals g{};

    host_handles()
    {
        record.handleProcs = &procs;
        g.result = &result;
        g.record = &record;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static host_handles host;
    const long handles_before = pshost::live_handle_count();
    const std::vector<std::uint8_t> text(data, data + size);

    Handle in = pshost::handle_from_bytes(text);
    byte_vector bytes{0x5e};
    const bool read = from_hex_text(host.g, in, bytes);
    FUZZ_CHECK(read == (size > 0 && size % 2 == 0));
    if (in) {
        FUZZ_CHECK(pshost::handle_lock_count(in) == 0);
        pshost::dispose_handle(in);
    }
    if (!read) {
        FUZZ_CHECK(bytes == byte_vector{0x5e});
    } else {
        FUZZ_CHECK(bytes.size() == size / 2);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            FUZZ_CHECK(bytes[i] == ((reference_digit(data[2 * i]) << 4) | reference_digit(data[2 * i + 1])));
        const std::string written = to_hex_text(bytes);
        FUZZ_CHECK(written.size() == size);
        FUZZ_CHECK(from_hex_chars(written) == bytes);
    }

    // The input as state bytes: written as text into a new handle and read back.
    const byte_vector state(data, data + size);
    Handle out = to_hex_handle(host.g, state);
    FUZZ_CHECK((out == nullptr) == state.empty());
    if (out) {
        FUZZ_CHECK(pshost::handle_lock_count(out) == 0);
        std::vector<std::uint8_t> digits = pshost::handle_bytes(out);
        pshost::dispose_handle(out);
        FUZZ_CHECK(digits.size() == 2 * size + 1 && digits.back() == 0);
        digits.pop_back();
        FUZZ_CHECK(std::string(digits.begin(), digits.end()) == to_hex_text(state));
        FUZZ_CHECK(std::string(digits.begin(), digits.end()).find_first_not_of("0123456789abcdef") == std::string::npos);
        Handle again = pshost::handle_from_bytes(digits);
        byte_vector back;
        FUZZ_CHECK(from_hex_text(host.g, again, back));
        pshost::dispose_handle(again);
        FUZZ_CHECK(back == state);
    }
    FUZZ_CHECK(pshost::live_handle_count() == handles_before);
    return 0;
}
