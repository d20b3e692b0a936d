// One process fetching the themes a theme server lists, as a host with an
// open editor does: the download tests run two at once against one theme
// folder. Usage: theme_fetch <base URL> <theme folder>; exit status 0 when
// the pass ran to its end.
#include <chrono>
#include <string>
#include <thread>

#include "store/huedial_web_client.h"

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string base_url = argv[1];
    vx1::huedial_web_client_v1 client;
    client.init(base_url, "manifest", argv[2]);
    client.set_manifest_url(base_url + "/manifest.json");
    std::atomic<bool> completed{false};
    if (!client.schedule_theme_download({}, true, [&] { completed = true; }))
        return 3;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (client.are_themes_downloading() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    client.stop_download();
    client.wait_for_download();
    return completed ? 0 : 4;
}
