#include "store/huedial_web_client.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <limits>
#include <new>
#include <system_error>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "framework/files/file_path.h"
#include "framework/files/file_replacement.h"
#include "framework/files/file_system.h"
#include "store/json_document.h"
#include "store/theme_acceptance.h"
#include "store/theme_folder_files.h"
#include "store/theme_folder_problem.h"
#include "theme/tintset_file_serializer.h"

namespace vx1 {

namespace fs = std::filesystem;

namespace {

// The completion routine waits this long after the last file of a pass.
constexpr auto completion_delay = std::chrono::milliseconds(500);

// HTTP answers other than 200 are no file: a redirect's body, an empty 204
// or a partial answer would otherwise be taken for the file asked for.
constexpr long complete_answer = 200;
constexpr std::size_t mebibyte = std::size_t{1} << 20;

struct theme_file_context {
    file_replacement* file;
    const std::atomic<bool>* stop;
    std::uint64_t limit;
    std::uint64_t written = 0;
    // The write callback refused bytes beyond the limit.
    bool over_limit = false;
};

void init_curl_once(const curl_calls& curl)
{
    static std::once_flag once;
    std::call_once(once, [&curl] { curl.global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl's words alone ("HTTP response code said error") name neither the
// file nor the answer: the second line does.
void report_transfer_failure(const curl_calls& curl, CURL* handle, CURLcode code, const std::string& url)
{
    std::cerr << "curl_easy_perform() failed: " << curl.easy_strerror(code) << '\n';
    long status = 0;
    if (curl.easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        status = 0;
    std::cerr << "The transfer of " << url << " failed";
    if (status > 0)
        std::cerr << " with HTTP status " << status;
    std::cerr << "." << '\n';
}

// At most this much of a member name or value is quoted in a message.
constexpr std::size_t quoted_text_limit = 40;

std::string quoted(const char* text, std::size_t length)
{
    if (length <= quoted_text_limit)
        return "\"" + std::string(text, length) + "\"";
    return "\"" + std::string(text, quoted_text_limit) + "...\"";
}

std::string json_text(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), std::min(buffer.GetSize(), quoted_text_limit));
}

// Why a version is none: a manifest lists whole numbers that fit 32 bits.
std::string version_fault(const rapidjson::Value& value)
{
    if (value.IsInt64() || value.IsUint64())
        return json_text(value) + ", beyond the largest version " +
               std::to_string(std::numeric_limits<std::int32_t>::max());
    if (value.IsNumber())
        return json_text(value) + ", not a whole number";
    if (value.IsString())
        return "the text " + quoted(value.GetString(), value.GetStringLength()) + ", not a number";
    return json_text(value) + ", not a number";
}

// Empty when the document is one JSON object whose every value is an
// integer that fits a version; else what is wrong, in words.
std::string manifest_fault(const rapidjson::Document& document)
{
    if (document.HasParseError())
        return std::string("it is no JSON text: ") + rapidjson::GetParseError_En(document.GetParseError()) +
               " (at byte " + std::to_string(document.GetErrorOffset()) + ")";
    if (!document.IsObject())
        return "it is no JSON object of theme versions";
    for (const auto& member : document.GetObject()) {
        if (!member.value.IsInt())
            return "the version of " + quoted(member.name.GetString(), member.name.GetStringLength()) + " is " +
                   version_fault(member.value);
    }
    return {};
}

// Limits that hold for every transfer of the handle.
void set_transfer_limits(const curl_calls& curl, CURL* handle)
{
    using client = huedial_web_client_v1;
    curl.easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(client::connect_timeout.count()));
    curl.easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, client::low_speed_bytes_per_second);
    curl.easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(client::low_speed_time.count()));
}

// Schannel asks the certificate's revocation server about every HTTPS
// answer, and by default fails the transfer when that server cannot be
// reached, as behind many company firewalls and proxies. A certificate known
// to be revoked is still refused.
void set_revocation_check(const curl_calls& curl, CURL* handle)
{
#ifdef _WIN32
    curl.easy_setopt(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
#else
    (void)curl;
    (void)handle;
#endif
}

std::string uid_digits(std::uint32_t uid)
{
    return tintset_file_serializer_v1::unsignedIntToHexWithPrefixAndSuffix(uid, nullptr, nullptr);
}

bool is_http_url(const std::string& url)
{
    std::string scheme = url.substr(0, url.find(':'));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "http" || scheme == "https";
}

// A transfer that libcurl finished without error is an answer of the
// server; over HTTP only a 200 carries the file asked for. Other schemes
// (a file URL) have no status.
bool answered_completely(const curl_calls& curl, CURL* handle, const std::string& url)
{
    if (!is_http_url(url))
        return true;
    long status = 0;
    curl.easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (status == complete_answer)
        return true;
    std::cerr << "The theme server answered " << status << " instead of " << complete_answer << " for " << url
              << '\n';
    return false;
}

// Every theme of a pass goes into the folder: one that cannot be listed, or
// that takes no new file (permissions, a read-only file system, Windows'
// access lists), would fail each of them alike. The temporary file a
// download writes first is made and removed again; empty when it could be.
std::string why_no_theme_goes_into(const fs::path& folder)
{
    std::error_code ec;
    const fs::directory_iterator listing(folder, ec);
    if (ec)
        return files::error_reason(ec);
    fs::path made;
    std::string reason;
    std::FILE* probe = files::create_temporary_beside(
        folder / path_from_utf8(tintset_file_serializer_v1::unsignedIntToHexWithPrefixAndSuffix(0, "theme_", ".hdx")),
        made, reason);
    if (!probe)
        return reason;
    std::fclose(probe);
    files::remove_file(made);
    return {};
}

std::string mebibytes(std::uint64_t bytes)
{
    return std::to_string(bytes / mebibyte) + " MiB";
}

} // namespace

struct huedial_web_client_v1::fetched_theme {
    // Finished and checked, not yet installed; null when the file is no
    // good (the reason was written).
    std::unique_ptr<file_replacement> file;
    std::uint64_t bytes = 0;
    // The transfer ended at the pass's byte limit.
    bool pass_limit_reached = false;
};

huedial_web_client_v1::huedial_web_client_v1() : curl(curl_library())
{
    if (!curl)
        return;
    init_curl_once(*curl);
    handle = curl->easy_init();
    if (handle) {
        breaker.attach(*curl, handle);
        set_transfer_limits(*curl, handle);
        set_revocation_check(*curl, handle);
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
        folder = path_from_utf8(download_folder);
    }
    // A folder that cannot be used keeps the themes the user has; the
    // editor that asked for them opens all the same.
    std::error_code ec;
    bool usable = fs::exists(folder, ec);
    const char* failed = "used";
    if (!ec && !usable) {
        failed = "made";
        if (!fs::create_directories(folder, ec) && !ec)
            return false;
        usable = !ec;
    }
    std::string problem;
    if (!usable || theme_folder_taken(folder))
        problem = theme_folder_problem(folder, ec);
    else if (problem = why_no_theme_goes_into(folder); !problem.empty())
        failed = "used";
    if (!problem.empty()) {
        std::cerr << "Theme downloads are not started: the theme folder " << path_to_utf8(folder) << " cannot be "
                  << failed << ": " << problem << "." << '\n';
        // No pass takes the queue: the next schedule queues what is still
        // newer once more, and each uid would be fetched as often.
        std::lock_guard lock(state_mutex);
        queue.clear();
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
    // An error page is no manifest, whatever its body holds.
    curl->easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl->easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(manifest_size_limit));
    curl->easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(manifest_timeout.count()));
    CURLcode code = curl->easy_perform(handle);
    if (code != CURLE_OK) {
        report_transfer_failure(*curl, handle, code, url);
        return false;
    }
    if (!answered_completely(*curl, handle, url))
        return false;
    long file_time = -1;
    curl->easy_getinfo(handle, CURLINFO_FILETIME, &file_time);

    if (file_time < 0 || file_time > known_time) {
        transfer.unlock();
        return take_over_manifest(text, static_cast<std::int32_t>(file_time), url);
    }
    std::cout << "No new manifest to download." << std::endl;
    return true;
}

bool huedial_web_client_v1::take_over_manifest(const std::string& text, std::int32_t file_time,
                                               const std::string& url)
{
    rapidjson::Document document;
    parse_json_document(document, text.data(), text.size());
    // Only an object of integer versions is a manifest; anything else is
    // refused whole and changes nothing.
    if (const std::string fault = manifest_fault(document); !fault.empty()) {
        std::cerr << "JSON parsing error." << '\n'
                  << "The manifest " << url << " is refused: " << fault << "." << '\n';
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
    fetched_theme fetched = fetch_theme(url, path_from_utf8(path), nullptr, theme_file_size_limit);
    if (!fetched.file)
        return false;
    if (!fetched.file->commit()) {
        std::cerr << "Failed to install theme file: " << fetched.file->error() << '\n';
        return false;
    }
    return true;
}

huedial_web_client_v1::fetched_theme huedial_web_client_v1::fetch_theme(const std::string& url,
                                                                        const fs::path& target,
                                                                        const expected_theme* expected,
                                                                        std::uint64_t byte_limit)
{
    fetched_theme fetched;
    // A temporary file of this transfer's own beside the installed one:
    // another process fetching the same theme writes a file of its own, and
    // what is installed is always one whole file. Only a regular file (or
    // none) is replaced; a FIFO in its place would hold the thread. Locked
    // while it is written, so that a start of another host spares it.
    auto file = std::make_unique<file_replacement>(target, special_target::refuse, temporary_lock::held);
    if (!file->file()) {
        std::cerr << "Failed to open file for writing: " << path_to_utf8(target) << ": " << file->reason() << '\n';
        return fetched;
    }
    if (!handle)
        return fetched;
    const std::uint64_t limit = std::min(byte_limit, theme_file_size_limit);
    theme_file_context context{file.get(), &stop_flag, limit};
    curl->easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl->easy_setopt(handle, CURLOPT_WRITEFUNCTION, &huedial_web_client_v1::WriteCallback2);
    curl->easy_setopt(handle, CURLOPT_WRITEDATA, &context);
    curl->easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    curl->easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));
    curl->easy_setopt(handle, CURLOPT_TIMEOUT_MS, 0L);
    const CURLcode code = curl->easy_perform(handle);
    fetched.bytes = context.written;
    if (code != CURLE_OK) {
        report_transfer_failure(*curl, handle, code, url);
        fetched.pass_limit_reached = limit < theme_file_size_limit &&
                                     (context.over_limit || code == CURLE_FILESIZE_EXCEEDED);
        return fetched;
    }
    if (!answered_completely(*curl, handle, url))
        return fetched;
    // A file whose last bytes never reached the disk is no download.
    if (!file->finish()) {
        std::cerr << "Failed to write file: " << file->error() << '\n';
        return fetched;
    }
    // An answer cut short without a length, or an error page sent as 200,
    // reads as no container; a container of another theme is not the one
    // asked for. Either would replace a good theme with a bad one.
    tintset_v1 theme;
    if (!tintset_file_serializer_v1::read_theme_from_path(theme, file->writing_path()) ||
        (expected && theme.get_uuid() != expected->uid)) {
        std::cerr << "Not a theme container" << (expected ? " of theme " + uid_digits(expected->uid) : std::string())
                  << ": " << url << '\n';
        return fetched;
    }
    // A server that lags behind its manifest would otherwise replace the
    // theme with an older one at every start; a broken theme would replace
    // a good one.
    if (expected) {
        std::string refusal = theme_refusal(theme);
        if (theme.get_version() != static_cast<std::uint32_t>(expected->version))
            refusal = "it holds version " + std::to_string(theme.get_version()) + ", the manifest lists " +
                      std::to_string(expected->version);
        if (!refusal.empty()) {
            std::cerr << "Theme file " << url << " is not installed: " << refusal << "." << '\n';
            return fetched;
        }
    }
    fetched.file = std::move(file);
    return fetched;
}

bool huedial_web_client_v1::rename_file(const std::string& from, const std::string& to)
{
    std::string reason;
    return files::replace_file(path_from_utf8(from), path_from_utf8(to), reason);
}

std::string huedial_web_client_v1::constructThemeURL(std::uint32_t uid)
{
    std::string digits = uid_digits(uid);
    return base_url + "/" + digits.substr(0, 2) + "/" + digits.substr(2, 2) + "/" + digits.substr(4) + ".hdx";
}

std::string huedial_web_client_v1::constructLocalPathTemp(std::uint32_t uid)
{
    return path_to_utf8(path_from_utf8(download_folder) / path_from_utf8(uid_digits(uid) + ".hdx~"));
}

std::string huedial_web_client_v1::constructLocalPathFinal(std::uint32_t uid)
{
    return path_to_utf8(path_from_utf8(download_folder) /
                        path_from_utf8(tintset_file_serializer_v1::unsignedIntToHexWithPrefixAndSuffix(uid, "theme_", ".hdx")));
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
    std::size_t queued;
    {
        std::lock_guard lock(state_mutex);
        queued = queue.size();
    }
    const std::size_t count = std::min(queued, max_themes_per_pass);
    if (count < queued)
        std::cerr << "Theme download: the server has " << queued << " newer themes; one pass takes at most "
                  << max_themes_per_pass << ", the rest waits for a later pass." << '\n';
    std::uint64_t pass_bytes = 0;
    bool pass_limit_reached = false;
    std::size_t handled = 0;
    while (handled < count && !stop_flag.load()) {
        std::uint32_t uid;
        {
            std::lock_guard lock(state_mutex);
            uid = queue.empty() ? 0 : queue.front();
        }
        if (uid == 0)
            break;
        expected_theme expected{uid, 0};
        {
            std::lock_guard lock(state_mutex);
            const auto listed = server_versions.find(uid);
            expected.version = listed == server_versions.end() ? 0 : listed->second;
        }
        const std::string url = constructThemeURL(uid);
        const fs::path final_path = path_from_utf8(constructLocalPathFinal(uid));

        fetched_theme fetched;
        {
            std::lock_guard lock(transfer_mutex);
            fetched = fetch_theme(url, final_path, &expected, max_bytes_per_pass - pass_bytes);
        }
        pass_bytes += fetched.bytes;
        pass_limit_reached = fetched.pass_limit_reached || pass_bytes >= max_bytes_per_pass;

        std::lock_guard lock(state_mutex);
        // One rename: the installed file is the old one or the new one,
        // whole, also for a process that reads it meanwhile.
        if (fetched.file) {
            std::string reason;
            if (!fetched.file->commit())
                std::cerr << "Failed to install theme file: " << fetched.file->error() << '\n';
            // Left after the rename, so that a theme the user imported is
            // never marked as a download; a mark missing after a crash only
            // makes a download count as the user's.
            else if (!leave_downloaded_mark(final_path, reason))
                std::cerr << "Theme file " << path_to_utf8(final_path)
                          << " counts as the user's own: its mark of a download cannot be written: " << reason
                          << '\n';
        }
        fetched.file.reset();
        // What older versions left at their fixed temporary name.
        std::error_code ignored;
        fs::remove(path_from_utf8(constructLocalPathTemp(uid)), ignored);
        ++handled;
        progress = static_cast<float>(handled) * 100.0f / static_cast<float>(count);
        queue.pop_front();
        if (pass_limit_reached)
            break;
    }
    if (!stop_flag.load()) {
        std::lock_guard lock(state_mutex);
        if (pass_limit_reached)
            std::cerr << "Theme download: one pass takes at most " << mebibytes(max_bytes_per_pass)
                      << "; the rest waits for a later pass." << '\n';
        // Not reached for a limit: the next manifest queues them again while
        // they are still newer, so none is fetched twice in a later pass.
        const std::size_t left = std::min(queue.size(), queued - handled);
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(left));
        progress = 100.0f;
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
    if (bytes > file_context.limit - file_context.written) {
        file_context.over_limit = true;
        return 0;
    }
    if (!file_context.file->write(data, static_cast<std::size_t>(bytes)))
        return 0;
    file_context.written += bytes;
    return count;
}

std::uint32_t huedial_web_client_v1::hexToUnsignedInt(const std::string& text)
{
    return tintset_file_serializer_v1::hexToUnsignedInt(text);
}

} // namespace vx1
