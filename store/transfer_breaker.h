#pragma once
// Cuts a libcurl transfer short as soon as a stop is requested, also while
// the server sends nothing at all. No time-out is involved: the breaker keeps
// the sockets that libcurl opens for one easy handle and, on request, shuts
// them down, which wakes libcurl at once; its progress check then sees the
// stop flag and aborts the transfer.
#include <atomic>
#include <mutex>
#include <vector>

#include "store/curl_calls.h"

namespace vx1 {

class transfer_breaker {
public:
    explicit transfer_breaker(const std::atomic<bool>& stop) : stop(stop) {}
    transfer_breaker(const transfer_breaker&) = delete;
    transfer_breaker& operator=(const transfer_breaker&) = delete;

    // Routes the handle's sockets and progress checks through this breaker;
    // the breaker must outlive the handle.
    void attach(const curl_calls& curl, CURL* handle);
    // Call after setting the stop flag: shuts down every open socket.
    void cut();

private:
    static curl_socket_t open_socket(void* self, curlsocktype purpose, curl_sockaddr* address);
    static int close_socket(void* self, curl_socket_t socket);
    static int check_stop(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    const std::atomic<bool>& stop;
    // Held while a socket is made, shut down or closed, so that a socket
    // number is never shut down after libcurl closed it.
    std::mutex mutex;
    std::vector<curl_socket_t> sockets;
};

} // namespace vx1
