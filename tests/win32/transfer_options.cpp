// The options every transfer of the theme download client runs with on
// Windows, seen on the way to the real libcurl: this program gives the store
// a table of libcurl calls that passes each call on and notes, per handle,
// the TLS options set before each transfer. The transfers are real, against
// the theme server on 127.0.0.1 that ctest starts for this program.
#include "store/curl_calls.h"
#include "store/huedial_vault.h"
#include "store/huedial_web_client.h"
#include "framework/files/file_path.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"
#include "theme_server_files.h"

#include <curl/curl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <map>
#include <mutex>
#include <string>

namespace {

struct transfer_log {
    std::mutex mutex;
    // The TLS options each live handle carries.
    std::map<CURL*, long> ssl_options;
    int handles_made = 0;
    int transfers = 0;
    // Transfers whose handle lacked the option that tolerates an unreachable
    // revocation server.
    int transfers_checking_revocation_strictly = 0;
};

transfer_log& log_of_transfers()
{
    static transfer_log log;
    return log;
}

CURL* noting_easy_init()
{
    CURL* handle = curl_easy_init();
    if (handle) {
        transfer_log& log = log_of_transfers();
        const std::lock_guard lock(log.mutex);
        log.ssl_options[handle] = 0;
        ++log.handles_made;
    }
    return handle;
}

void noting_easy_cleanup(CURL* handle)
{
    {
        transfer_log& log = log_of_transfers();
        const std::lock_guard lock(log.mutex);
        log.ssl_options.erase(handle);
    }
    curl_easy_cleanup(handle);
}

// The argument's type follows from the option's number, as libcurl reads it.
CURLcode noting_easy_setopt(CURL* handle, CURLoption option, ...)
{
    va_list arguments;
    va_start(arguments, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        const long value = va_arg(arguments, long);
        result = curl_easy_setopt(handle, option, value);
        if (option == CURLOPT_SSL_OPTIONS && result == CURLE_OK) {
            transfer_log& log = log_of_transfers();
            const std::lock_guard lock(log.mutex);
            log.ssl_options[handle] = value;
        }
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        result = curl_easy_setopt(handle, option, va_arg(arguments, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        result = curl_easy_setopt(handle, option, va_arg(arguments, void (*)()));
    } else if (option < CURLOPTTYPE_BLOB) {
        result = curl_easy_setopt(handle, option, va_arg(arguments, curl_off_t));
    } else {
        result = curl_easy_setopt(handle, option, va_arg(arguments, void*));
    }
    va_end(arguments);
    return result;
}

CURLcode noting_easy_perform(CURL* handle)
{
    {
        transfer_log& log = log_of_transfers();
        const std::lock_guard lock(log.mutex);
        ++log.transfers;
        if (!(log.ssl_options[handle] & CURLSSLOPT_REVOKE_BEST_EFFORT))
            ++log.transfers_checking_revocation_strictly;
    }
    return curl_easy_perform(handle);
}

using huedial_test::scoped_env;
using huedial_test::temp_folder;

// Two clients, each with its handle: one of the store, one made alone;
// each takes a manifest and a theme file.
TEST(TransferOptions, EveryTransferToleratesAnUnreachableRevocationServer)
{
    const std::string server = win32_test::theme_server_url();
    ASSERT_FALSE(server.empty()) << "the theme server runs (ctest starts it)";
    win32_test::serve_file("options/manifest.json", R"({"000000ad": 1})");
    win32_test::serve_file("options/" + win32_test::theme_path(0xad),
                           win32_test::theme_container(0xad, 1, "Options", 1, 2, 3));

    temp_folder app_data("huedial-transfer-options");
    const scoped_env appdata_variable("APPDATA", vx1::path_to_utf8(app_data.path()));
    {
        vx1::huedial_vault vault;
        std::atomic<int> completions{0};
        ASSERT_TRUE(vault.download_themes(server + "/options", [&] { ++completions; }));
        ASSERT_TRUE(win32_test::wait_for([&] { return completions > 0; }, 60000));
        vault.stop_download_themes();
    }
    {
        temp_folder folder("huedial-transfer-options-client");
        vx1::huedial_web_client_v1 client;
        client.init(server + "/options", "manifest", vx1::path_to_utf8(folder.path()));
        std::atomic<int> completions{0};
        ASSERT_TRUE(client.schedule_theme_download({}, true, [&] { ++completions; }));
        ASSERT_TRUE(win32_test::wait_for([&] { return completions > 0; }, 60000));
        client.wait_for_download();
    }

    transfer_log& log = log_of_transfers();
    const std::lock_guard lock(log.mutex);
    EXPECT_EQ(log.handles_made, 2);
    EXPECT_EQ(log.transfers, 4) << "a manifest and a theme file for each client";
    EXPECT_EQ(log.transfers_checking_revocation_strictly, 0);
}

} // namespace

namespace vx1 {

// In place of the store's own table: the program's libcurl, noted.
const curl_calls* curl_library()
{
    static const curl_calls noting{&curl_global_init,  &noting_easy_init,    &noting_easy_cleanup,
                                   &noting_easy_setopt, &noting_easy_perform, &curl_easy_getinfo,
                                   &curl_easy_strerror};
    return &noting;
}

} // namespace vx1
