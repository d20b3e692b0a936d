#pragma once
// A download client against the local theme server, with helpers to look at
// the theme folder it writes into.
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "store/huedial_web_client.h"
#include "tests/download/completion_probe.h"
#include "tests/download/theme_server_fixture.h"
#include "theme/tintset_file_serializer.h"

namespace vx1::test {

class web_client_test : public theme_server_test {
protected:
    void TearDown() override
    {
        client.reset();
        theme_server_test::TearDown();
    }

    // Theme files come through the server mode `mode`, the manifest through
    // `manifest_mode` (the same mode unless given).
    huedial_web_client_v1& make_client(const std::string& mode = "", const char* manifest_mode = nullptr)
    {
        client = std::make_unique<huedial_web_client_v1>();
        client->init(base_url(mode), "ZobTxaLu", theme_folder.string());
        client->set_manifest_url(base_url(manifest_mode ? manifest_mode : mode) + "/manifest.json");
        return *client;
    }

    std::filesystem::path installed(std::uint32_t uid) const
    {
        return theme_folder / tintset_file_serializer_v1::unsignedIntToHexWithPrefixAndSuffix(uid, "theme_", ".hdx");
    }

    std::filesystem::path temporary(std::uint32_t uid) const
    {
        return theme_folder / tintset_file_serializer_v1::unsignedIntToHexWithPrefixAndSuffix(uid, nullptr, ".hdx~");
    }

    // Temporary files of transfers in progress (or left behind): the file
    // layer's ".<installed name>.huedial-<letters>" and older versions' "<uid>.hdx~".
    std::vector<std::filesystem::path> temporaries() const
    {
        std::vector<std::filesystem::path> found;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(theme_folder, ignored)) {
            const std::string name = entry.path().filename().string();
            if ((name.starts_with(".theme_") && name.find(".hdx.") != std::string::npos) || name.ends_with(".hdx~"))
                found.push_back(entry.path());
        }
        return found;
    }

    std::vector<std::filesystem::path> files_ending_with(const std::string& ending) const
    {
        std::vector<std::filesystem::path> found;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(theme_folder, ignored)) {
            if (entry.path().filename().string().ends_with(ending))
                found.push_back(entry.path());
        }
        return found;
    }

    // Waits for the pass to end and for its thread to be joined.
    void finish_pass()
    {
        ASSERT_TRUE(wait_until([&] { return !client->are_themes_downloading(); }));
        client->wait_for_download();
    }

    std::unique_ptr<huedial_web_client_v1> client;
    completion_probe probe;
};

} // namespace vx1::test
