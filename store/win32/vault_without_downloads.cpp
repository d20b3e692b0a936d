// The store of the Windows build while it has no download client (libcurl is
// not part of this build yet): no theme is ever downloaded, and the download
// operations answer as a store whose client has never been made.
#include <mutex>
#include <utility>

#include "store/huedial_vault.h"

namespace vx1 {

// The store holds its client by pointer; in this build that pointer stays empty.
class huedial_web_client_v1 {};

huedial_vault::huedial_vault() = default;

huedial_vault::~huedial_vault() = default;

huedial_vault::huedial_vault(huedial_vault&& other) noexcept : web_client(std::move(other.web_client))
{
    const std::lock_guard lock(other.collection_mutex);
    collection = std::move(other.collection);
}

huedial_vault& huedial_vault::operator=(huedial_vault&& other) noexcept
{
    if (this == &other)
        return *this;
    const std::scoped_lock lock(collection_mutex, other.collection_mutex);
    collection = std::move(other.collection);
    web_client = std::move(other.web_client);
    return *this;
}

bool huedial_vault::download_themes(const std::string&, std::function<void()>)
{
    return false;
}

float huedial_vault::get_download_percentage()
{
    return -1.0f;
}

void huedial_vault::stop_download_themes() {}

std::int32_t huedial_vault::get_server_version_of_theme(std::uint32_t)
{
    return 0;
}

void huedial_vault::init_web_client(const std::string&) {}

} // namespace vx1
