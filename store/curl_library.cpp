/*
 * Hands out one function-local static table of the linked libcurl easy-interface functions, built
 * once and shared by every caller.
 */
#include "store/curl_calls.h"

namespace vx1 {

const curl_calls* curl_library()
{
    static const curl_calls linked{&curl_global_init, &curl_easy_init,    &curl_easy_cleanup,
                                   &curl_easy_setopt, &curl_easy_perform, &curl_easy_getinfo,
                                   &curl_easy_strerror};
    return &linked;
}

} // namespace vx1
