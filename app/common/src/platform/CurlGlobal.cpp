/*
 * Sets up and tears down libcurl, counting live Use objects under a mutex so that the clean-up can
 * wait on a condition variable for zero.
 */
#include "CurlGlobal.h"

#include <condition_variable>
#include <mutex>

#include <curl/curl.h>

namespace platform {

namespace {
// A function-local static exists from its first use on, even when that comes from another static's
// constructor.
std::mutex& mutex()
{
    static std::mutex m;
    return m;
}
std::condition_variable& idle()
{
    static std::condition_variable c;
    return c;
}
int s_uses = 0;
} // namespace

void CurlGlobal::init()
{
    curl_global_init(CURL_GLOBAL_ALL);
}

void CurlGlobal::cleanup()
{
    {
        std::unique_lock lock(mutex());
        idle().wait(lock, [] { return s_uses == 0; });
    }
    curl_global_cleanup();
}

CurlGlobal::Use::Use()
{
    std::lock_guard lock(mutex());
    ++s_uses;
}

CurlGlobal::Use::~Use()
{
    std::lock_guard lock(mutex());
    if (--s_uses == 0)
        idle().notify_all();
}

int CurlGlobal::activeUses()
{
    std::lock_guard lock(mutex());
    return s_uses;
}

} // namespace platform
