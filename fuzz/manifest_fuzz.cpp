// The theme manifest, fetched by the real download client over file:// (the
// client's own transfer, size cap and file-time rule included). Properties:
// a refused manifest leaves the versions of the last good one in place; a
// taken one gives every uid it lists the version of its last entry, and no
// other uid a version.
#include <sys/time.h>

#include <iostream>
#include <sstream>
#include <map>

#include "fuzz/fuzz_support.h"
#include "store/huedial_web_client.h"
#include "store/json_document.h"

namespace fs = std::filesystem;
using vx1::huedial_web_client_v1;

namespace {

const std::string good_manifest = R"({"00000001": 5, "0000abcd": 2})";
constexpr std::uint32_t probe_uid = 0x7e57ab1e; // in no manifest the seeds hold

// Each manifest must look newer than the last one taken over.
void write_with_time(const fs::path& path, const std::string& bytes, long seconds)
{
    huedial_fuzz::write_file(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    FUZZ_CHECK(::utimes(path.c_str(), times) == 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The client reports refusals on the standard streams; the fuzzer's own
    // output goes to stderr's descriptor and stays.
    static std::ostringstream sink;
    std::cout.rdbuf(sink.rdbuf());
    std::cerr.rdbuf(sink.rdbuf());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static huedial_web_client_v1 client;
    static long clock = 1000;
    const fs::path path = huedial_fuzz::scratch_folder() / "manifest.json";
    client.set_manifest_url("file://" + path.string());

    write_with_time(path, good_manifest, ++clock);
    FUZZ_CHECK(client.download_manifest());
    FUZZ_CHECK(client.get_server_version_of_theme(1) == 5 && client.get_server_version_of_theme(0xabcd) == 2);

    const std::string text(reinterpret_cast<const char*>(data), size);
    write_with_time(path, text, ++clock);
    const bool taken = client.download_manifest();

    rapidjson::Document document;
    vx1::parse_json_document(document, text.data(), text.size());
    bool is_manifest = !document.HasParseError() && document.IsObject();
    std::map<std::uint32_t, int> expected;
    if (is_manifest) {
        for (const auto& member : document.GetObject()) {
            if (!member.value.IsInt()) {
                is_manifest = false;
                break;
            }
            const std::string key(member.name.GetString(), member.name.GetStringLength());
            expected[huedial_web_client_v1::hexToUnsignedInt(key)] = member.value.GetInt();
        }
    }
    is_manifest = is_manifest && size <= huedial_web_client_v1::manifest_size_limit;
    FUZZ_CHECK(taken == is_manifest);
    if (!taken) {
        FUZZ_CHECK(client.get_server_version_of_theme(1) == 5 && client.get_server_version_of_theme(0xabcd) == 2);
        return 0;
    }
    for (const auto& [uid, version] : expected)
        FUZZ_CHECK(client.get_server_version_of_theme(uid) == version);
    for (std::uint32_t uid : {1u, 0xabcdu, probe_uid}) {
        if (expected.count(uid) == 0)
            FUZZ_CHECK(client.get_server_version_of_theme(uid) == 0);
    }
    return 0;
}
