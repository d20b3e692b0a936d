#include "store/huedial_web_client.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <system_error>

#include <rapidjson/document.h>

#include "store/json_document.h"
#include "theme/tintset_file_serializer.h"

namespace vx1 {

namespace fs = std::filesystem;

namespace {

// The completion routine waits this long after the last file of a pass.
constexpr auto completion_delay = std::chrono::milliseconds(500);

struct theme_file_context {
    std::FILE* file;
    const std::atomic<bool>* stop;
    std::uint64_t written = 0;
};

void init_curl_once(const curl_calls& curl)
{
    static std::once_flag once;
    std::call_once(once, [&curl] { curl.global_init(CURL_GLOBAL_DEFAULT); });
}

void report_transfer_failure(const curl_calls& curl, CURLcode code)
{
    std::cerr << "curl_easy_perform() failed: " << curl.easy_strerror(code) << '\n';
}

// One JSON object whose every value is an integer that fits a version.
bool is_version_manifest(const rapidjson::Document& document)
{
    if (!document.IsObject())
        return false;
    for (const auto& member : document.GetObject()) {
        if (!member.value.IsInt())
            return false;
    }
    return true;
}

// Limits that hold for every transfer of the handle.
void set_transfer_limits(const curl_calls& curl, CURL* handle)
{
    using client = huedial_web_client_v1;
    curl.easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(client::connect_timeout.count()));
    curl.easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, client::low_speed_bytes_per_second);
    curl.easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(client::low_speed_time.count()));
}

std::string uid_digits(std::uint32_t uid)
{
    return tintset_file_serializer_v1::unsignedIntToHexWithPrefixAndSuffix(uid, nullptr, nullptr);
}

} // namespace

huedial_web_client_v1::huedial_web_client_v1() : curl(curl_library())
{
    if (!curl)
        return;
    init_curl_once(*curl);
    handle = curl->easy_init();
    if (handle) {
        breaker.attach(*curl, handle);
        set_transfer_limits(*curl, handle);
    }
}

huedial_web_client_v1::~huedial_web_client_v1()
{
    stop_download();
    wait_for_download();
    if (handle)
        curl->easy_cleanup(handle);
}

void huedial_web_client_v1::init(const std::string& base, const std::string& name, const std::string& folder)
{
    std::lock_guard lock(state_mutex);
    base_url = base;
    manifest_name = name;
    download_folder = folder;
    manifest_url = base + "/" + name + ".json";
}

void huedial_web_client_v1::set_manifest_url(const std::string& url)
{
    std::lock_guard lock(state_mutex);
    manifest_url = url;
}

std::string huedial_web_client_v1::get_base_url() const
{
    return base_url;
}

bool huedial_web_client_v1::are_themes_downloading() const
{
    return downloading.load();
}

bool huedial_web_client_v1::schedule_theme_download(const version_map& local_versions, bool start,
                                                    std::function<void()> done)
{
    if (!download_manifest())
        return false;
    bool queue_empty;
    {
        std::lock_guard lock(state_mutex);
        for (const auto& [uid, server_version] : server_versions) {
            // 0 is no theme (a key that is not hexadecimal reads as 0); in
            // the queue it would end every later pass before its first file.
            if (uid == 0)
                continue;
            auto local = local_versions.find(uid);
            std::int32_t local_version = local == local_versions.end() ? 0 : local->second;
            if (local_version < server_version)
                queue.push_back(uid);
        }
        queue_empty = queue.empty();
    }
    if (start && !downloading.load() && !stop_flag.load() && !queue_empty)
        return start_download_themes(std::move(done));
    return true;
}

bool huedial_web_client_v1::start_download_themes(std::function<void()> done)
{
    fs::path folder;
    {
        std::lock_guard lock(state_mutex);
        if (downloading.load() || queue.empty() || download_folder.empty())
            return false;
        folder = download_folder;
    }
    // Reported under the operation names the theme store uses for its folder.
    std::error_code ec;
    const bool present = fs::exists(folder, ec);
    if (ec)
        throw fs::filesystem_error("exists", folder, ec);
    if (!present) {
        const bool created = fs::create_directories(folder, ec);
        if (ec)
            throw fs::filesystem_error("create_directories", folder, ec);
        if (!created)
            return false;
    }
    {
        std::lock_guard lock(state_mutex);
        // Another caller may have started a pass meanwhile.
        if (downloading.load())
            return false;
        completion_routine = std::move(done);
        downloading = true;
        progress = 0.0f;
    }
    stop_flag = false;

    if (download_thread && download_thread->joinable())
        download_thread->join();
    try {
        download_thread = std::make_shared<std::thread>(&huedial_web_client_v1::downloadThemesTask, this);
    } catch (...) {
        // Later passes must be able to start again.
        {
            std::lock_guard lock(state_mutex);
            completion_routine = nullptr;
        }
        downloading = false;
        throw;
    }
    return true;
}

float huedial_web_client_v1::get_download_themes_percentage()
{
    if (!downloading.load())
        return -1.0f;
    std::lock_guard lock(state_mutex);
    return progress;
}

std::int32_t huedial_web_client_v1::get_server_version_of_theme(std::uint32_t uid)
{
    std::lock_guard lock(state_mutex);
    auto found = server_versions.find(uid);
    return found == server_versions.end() ? 0 : found->second;
}

void huedial_web_client_v1::stop_download()
{
    {
        std::lock_guard lock(stop_mutex);
        stop_flag = true;
    }
    stop_signal.notify_all();
    breaker.cut();
}

void huedial_web_client_v1::wait_for_download()
{
    if (download_thread && download_thread->joinable())
        download_thread->join();
    stop_flag = false;
}

bool huedial_web_client_v1::download_manifest()
{
    if (stop_flag.load())
        return false;
    std::string url;
    std::int32_t known_time;
    {
        std::lock_guard lock(state_mutex);
        url = manifest_url;
        known_time = last_manifest_time;
    }
    std::unique_lock transfer(transfer_mutex);
    if (!handle)
        return false;

    std::string text;
    curl->easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl->easy_setopt(handle, CURLOPT_WRITEFUNCTION, &huedial_web_client_v1::WriteCallback1);
    curl->easy_setopt(handle, CURLOPT_WRITEDATA, &text);
    curl->easy_setopt(handle, CURLOPT_FILETIME, 1L);
    curl->easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(manifest_size_limit));
    curl->easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(manifest_timeout.count()));
    CURLcode code = curl->easy_perform(handle);
    if (code != CURLE_OK) {
        report_transfer_failure(*curl, code);
        return false;
    }
    long file_time = -1;
    curl->easy_getinfo(handle, CURLINFO_FILETIME, &file_time);

    if (file_time < 0 || file_time > known_time) {
        transfer.unlock();
        return take_over_manifest(text, static_cast<std::int32_t>(file_time));
    }
    std::cout << "No new manifest to download." << std::endl;
    return true;
}

bool huedial_web_client_v1::take_over_manifest(const std::string& text, std::int32_t file_time)
{
    rapidjson::Document document;
    parse_json_document(document, text.data(), text.size());
    // Only an object of integer versions is a manifest; anything else is
    // refused whole and changes nothing.
    if (document.HasParseError() || !is_version_manifest(document)) {
        std::cerr << "JSON parsing error." << '\n';
        return false;
    }
    version_map versions;
    for (const auto& member : document.GetObject()) {
        std::string key(member.name.GetString(), member.name.GetStringLength());
        versions[hexToUnsignedInt(key)] = member.value.GetInt();
    }
    std::lock_guard lock(state_mutex);
    server_versions.swap(versions);
    last_manifest_time = file_time;
    return true;
}

bool huedial_web_client_v1::download_theme(const std::string& url, const std::string& path)
{
    // Written from the start: a piece left by an interrupted run must not
    // end up in front of the new file.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::cerr << "Failed to open file for writing: " << path << '\n';
        return false;
    }
    if (!handle) {
        std::fclose(file);
        return false;
    }
    theme_file_context context{file, &stop_flag};
    curl->easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl->easy_setopt(handle, CURLOPT_WRITEFUNCTION, &huedial_web_client_v1::WriteCallback2);
    curl->easy_setopt(handle, CURLOPT_WRITEDATA, &context);
    curl->easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl->easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(theme_file_size_limit));
    curl->easy_setopt(handle, CURLOPT_TIMEOUT_MS, 0L);
    CURLcode code = curl->easy_perform(handle);
    if (code != CURLE_OK)
        report_transfer_failure(*curl, code);
    // A file whose last bytes never reached the disk is no download.
    bool closed = std::fclose(file) == 0;
    return code == CURLE_OK && closed;
}

bool huedial_web_client_v1::rename_file(const std::string& from, const std::string& to)
{
    std::error_code ec;
    const bool copied = fs::copy_file(from, to, fs::copy_options::update_existing, ec);
    if (ec)
        throw fs::filesystem_error("copy_file", from, to, ec);
    if (!copied)
        return false;
    std::error_code ignored;
    fs::remove(from, ignored);
    return true;
}

std::string huedial_web_client_v1::constructThemeURL(std::uint32_t uid)
{
    std::string digits = uid_digits(uid);
    return base_url + "/" + digits.substr(0, 2) + "/" + digits.substr(2, 2) + "/" + digits.substr(4) + ".hdx";
}

std::string huedial_web_client_v1::constructLocalPathTemp(std::uint32_t uid)
{
    return (fs::path(download_folder) / (uid_digits(uid) + ".hdx~")).string();
}

std::string huedial_web_client_v1::constructLocalPathFinal(std::uint32_t uid)
{
    return (fs::path(download_folder) /
            tintset_file_serializer_v1::unsignedIntToHexWithPrefixAndSuffix(uid, "theme_", ".hdx"))
        .string();
}

void huedial_web_client_v1::downloadThemesTask()
{
    downloading = true;
    // Nothing may leave the thread: an error ends the pass like a stop,
    // without the completion routine.
    try {
        run_download_pass();
    } catch (const std::exception& error) {
        std::cerr << "Theme download ended: " << error.what() << '\n';
    } catch (...) {
        std::cerr << "Theme download ended: unknown error." << '\n';
    }
    {
        std::lock_guard lock(state_mutex);
        completion_routine = nullptr;
    }
    downloading = false;
}

void huedial_web_client_v1::run_download_pass()
{
    std::size_t count;
    {
        std::lock_guard lock(state_mutex);
        count = queue.size();
    }
    std::size_t handled = 0;
    while (handled < count && !stop_flag.load()) {
        std::uint32_t uid;
        {
            std::lock_guard lock(state_mutex);
            uid = queue.empty() ? 0 : queue.front();
        }
        if (uid == 0)
            break;
        const std::string url = constructThemeURL(uid);
        const std::string temp_path = constructLocalPathTemp(uid);
        const std::string final_path = constructLocalPathFinal(uid);

        bool transferred;
        {
            std::lock_guard lock(transfer_mutex);
            transferred = download_theme(url, temp_path);
        }
        std::lock_guard lock(state_mutex);
        std::error_code ignored;
        if (transferred) {
            try {
                rename_file(temp_path, final_path);
            } catch (...) {
                fs::remove(temp_path, ignored);
                throw;
            }
        } else {
            fs::remove(temp_path, ignored);
        }
        ++handled;
        progress = static_cast<float>(handled) * 100.0f / static_cast<float>(count);
        queue.pop_front();
    }

    std::function<void()> done;
    if (!stop_flag.load()) {
        std::lock_guard lock(state_mutex);
        done = std::move(completion_routine);
        completion_routine = nullptr;
    }
    if (!done)
        return;
    // A stop during the delay ends the pass at once, without the routine.
    const auto due = std::chrono::steady_clock::now() + completion_delay;
    bool stopped;
    {
        std::unique_lock lock(stop_mutex);
        stopped = stop_signal.wait_until(lock, due, [this] { return stop_flag.load(); });
    }
    if (!stopped)
        done();
}

std::size_t huedial_web_client_v1::WriteCallback1(void* data, std::size_t size, std::size_t count, void* target)
{
    const std::size_t bytes = size * count;
    auto& text = *static_cast<std::string*>(target);
    if (bytes > manifest_size_limit - text.size())
        return 0;
    try {
        text.append(static_cast<const char*>(data), bytes);
    } catch (const std::exception&) {
        return 0;
    }
    return bytes;
}

std::size_t huedial_web_client_v1::WriteCallback2(void* data, std::size_t size, std::size_t count, void* context)
{
    auto& file_context = *static_cast<theme_file_context*>(context);
    if (file_context.stop->load())
        return 0;
    const std::uint64_t bytes = static_cast<std::uint64_t>(size) * count;
    if (bytes > theme_file_size_limit - file_context.written)
        return 0;
    const std::size_t items = std::fwrite(data, size, count, file_context.file);
    file_context.written += static_cast<std::uint64_t>(items) * size;
    return items;
}

std::uint32_t huedial_web_client_v1::hexToUnsignedInt(const std::string& text)
{
    return tintset_file_serializer_v1::hexToUnsignedInt(text);
}

} // namespace vx1
