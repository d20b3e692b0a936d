#pragma once
// Fetches newer theme versions from the theme server: the manifest (uid →
// version) on the caller's thread, then the queued theme containers one after
// the other on one background thread into the app-data theme folder. All
// transfers share one libcurl easy handle; without libcurl there is none,
// and nothing is ever downloaded.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "store/curl_calls.h"
#include "store/transfer_breaker.h"
#include "theme/tintset_file_serializer.h"

namespace vx1 {

class huedial_web_client_v1 {
public:
    using version_map = std::unordered_map<std::uint32_t, std::int32_t>;

    // Limits of every transfer. The manifest is fetched on the thread that
    // builds the editor, so a server that stalls must release it within
    // seconds, and no answer may fill the memory or the disk.
    // A manifest lists a few dozen uids; 1 MiB holds tens of thousands.
    static constexpr std::size_t manifest_size_limit = std::size_t{1} << 20;
    // The largest theme container taken (the readers' own limit).
    static constexpr std::uint64_t theme_file_size_limit = tintset_file_serializer_v1::file_size_limit;
    // What one pass takes at most: a server that lists many themes fills
    // neither the disk nor every later process's memory at once. A usual
    // theme is about 3 MB; the rest waits for later passes.
    static constexpr std::size_t max_themes_per_pass = 32;
    static constexpr std::uint64_t max_bytes_per_pass = std::uint64_t{128} << 20;
    // Name look-up and connection, per transfer.
    static constexpr std::chrono::milliseconds connect_timeout{5000};
    // A transfer that moves fewer than low_speed_bytes_per_second bytes per
    // second over low_speed_time ends, also one that receives nothing at all.
    static constexpr long low_speed_bytes_per_second = 100;
    static constexpr std::chrono::seconds low_speed_time{5};
    // The whole manifest transfer, connection included: the editor is not
    // usable before it ends, so a server that stalls costs at most this.
    // Theme files have no such bound, since they run in the background and a
    // stop ends them.
    static constexpr std::chrono::milliseconds manifest_timeout{2000};

    huedial_web_client_v1();
    // Stops and joins a running pass before the transfer handle goes.
    ~huedial_web_client_v1();
    huedial_web_client_v1(const huedial_web_client_v1&) = delete;
    huedial_web_client_v1& operator=(const huedial_web_client_v1&) = delete;

    // The manifest URL becomes base_url + "/" + manifest_name + ".json". The
    // download folder is UTF-8 (wide on Windows).
    void init(const std::string& base_url, const std::string& manifest_name, const std::string& download_folder);
    void set_manifest_url(const std::string& url);
    std::string get_base_url() const;
    bool are_themes_downloading() const;

    // Takes the manifest, queues every uid it lists above the local version
    // (a missing local entry counts as 0) and, with start, begins a pass when
    // none runs. False when the manifest could not be taken.
    bool schedule_theme_download(const version_map& local_versions, bool start, std::function<void()> done);
    // True when a download thread was started. A download folder that cannot
    // be made or used starts none, and why is said on the standard error
    // stream.
    bool start_download_themes(std::function<void()> done);
    // −1 while no pass runs, else the progress of the pass, 0 to 100.
    float get_download_themes_percentage();
    // The version the last manifest lists for the uid, 0 when it lists none.
    std::int32_t get_server_version_of_theme(std::uint32_t uid);
    // Cuts the current transfer short, even when the server sends nothing,
    // and cancels a completion routine that is waiting for its turn.
    void stop_download();
    // Joins the download thread and clears the stop flag; never call it on
    // the download thread itself.
    void wait_for_download();

    // True when a manifest was taken over or the server's copy is not newer
    // than the last one taken over. Only a complete answer with status 200
    // is a manifest.
    bool download_manifest();
    // The caller holds the transfer mutex. Transfers into a temporary file
    // of this call's own beside path and installs it as path in one step,
    // only when the answer was complete (status 200) and the bytes read as a
    // theme container; otherwise path keeps what it held.
    bool download_theme(const std::string& url, const std::string& path);
    // Renames `from` over `to` in one step; false, with `from` left in
    // place, when that fails.
    bool rename_file(const std::string& from, const std::string& to);

    std::string constructThemeURL(std::uint32_t uid);
    // The fixed temporary name older versions downloaded to; a file left
    // there is removed when its theme is fetched.
    std::string constructLocalPathTemp(std::uint32_t uid);
    std::string constructLocalPathFinal(std::uint32_t uid);

    void downloadThemesTask();

    // Refuses bytes beyond manifest_size_limit.
    static std::size_t WriteCallback1(void* data, std::size_t size, std::size_t count, void* target);
    // Refuses bytes beyond the transfer's limit and aborts on a stop.
    static std::size_t WriteCallback2(void* data, std::size_t size, std::size_t count, void* context);
    static std::uint32_t hexToUnsignedInt(const std::string& text);

private:
    struct fetched_theme;
    bool take_over_manifest(const std::string& text, std::int32_t file_time, const std::string& url);
    void run_download_pass();
    // What a theme file must hold to be installed: the uid and version the
    // manifest listed.
    struct expected_theme {
        std::uint32_t uid;
        std::int32_t version;
    };
    // The transfer of one theme file into a temporary file beside target,
    // checked (complete answer, a container; with `expected`, of that uid
    // and version and fit to keep) and ready to install; what went wrong is
    // written to the standard error stream.
    fetched_theme fetch_theme(const std::string& url, const std::filesystem::path& target,
                              const expected_theme* expected, std::uint64_t byte_limit);

    // Null when the process has no libcurl; then so is the handle.
    const curl_calls* curl;
    CURL* handle = nullptr;
    std::string base_url;
    std::string manifest_name;
    std::string download_folder;
    std::string manifest_url;
    float progress = 0.0f;
    std::int32_t last_manifest_time = 0;
    std::mutex state_mutex;
    std::mutex transfer_mutex;
    std::atomic<bool> stop_flag{false};
    // Wakes the completion delay when a stop comes; set and waited on under
    // stop_mutex so that no stop slips between the check and the wait.
    std::mutex stop_mutex;
    std::condition_variable stop_signal;
    std::atomic<bool> downloading{false};
    std::shared_ptr<std::thread> download_thread;
    version_map server_versions;
    std::deque<std::uint32_t> queue;
    std::function<void()> completion_routine;
    transfer_breaker breaker{stop_flag};
};

} // namespace vx1
