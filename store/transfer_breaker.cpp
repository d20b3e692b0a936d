/*
 * Keeps the sockets libcurl opens for one easy handle so that cut, called from another thread, can
 * shut them down. A shared mutex orders socket creation, shutdown and closing. attach must run
 * before the transfer starts.
 */
#include "store/transfer_breaker.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace vx1 {

namespace {

void close_native(curl_socket_t socket)
{
#ifdef _WIN32
    closesocket(socket);
#else
    close(socket);
#endif
}

void shutdown_native(curl_socket_t socket)
{
#ifdef _WIN32
    shutdown(socket, SD_BOTH);
#else
    shutdown(socket, SHUT_RDWR);
#endif
}

} // namespace

void transfer_breaker::attach(const curl_calls& curl, CURL* handle)
{
    curl.easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, &transfer_breaker::open_socket);
    curl.easy_setopt(handle, CURLOPT_OPENSOCKETDATA, this);
    curl.easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, &transfer_breaker::close_socket);
    curl.easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, this);
    curl.easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &transfer_breaker::check_stop);
    curl.easy_setopt(handle, CURLOPT_XFERINFODATA, this);
    // libcurl calls the progress function only when this is 0; otherwise check_stop would never
    // run.
    curl.easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
}

void transfer_breaker::cut()
{
    std::lock_guard lock(mutex);
    for (curl_socket_t socket : sockets)
        shutdown_native(socket);
}

curl_socket_t transfer_breaker::open_socket(void* self, curlsocktype, curl_sockaddr* address)
{
    auto& breaker = *static_cast<transfer_breaker*>(self);
    // The stop is checked under the lock, so a cut racing with this call either finds the socket
    // in the list or this call sees the stop first.
    std::lock_guard lock(breaker.mutex);
    // A stop that came before this socket existed could not cut it.
    if (breaker.stop.load())
        return CURL_SOCKET_BAD;
    curl_socket_t socket = ::socket(address->family, address->socktype, address->protocol);
    if (socket != CURL_SOCKET_BAD)
        breaker.sockets.push_back(socket);
    return socket;
}

int transfer_breaker::close_socket(void* self, curl_socket_t socket)
{
    auto& breaker = *static_cast<transfer_breaker*>(self);
    std::lock_guard lock(breaker.mutex);
    // The socket leaves the list before it is closed, still under the lock, so cut never shuts
    // down a number the system may already have reused.
    std::erase(breaker.sockets, socket);
    close_native(socket);
    return 0;
}

int transfer_breaker::check_stop(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A nonzero return makes libcurl abort the transfer.
    return static_cast<transfer_breaker*>(self)->stop.load() ? 1 : 0;
}

} // namespace vx1
