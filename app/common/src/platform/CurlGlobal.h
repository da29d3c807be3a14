#pragma once

// libcurl's global state. The clean-up waits until every transfer that holds
// a CurlGlobal::Use has finished, so a background transfer still running at
// shutdown never races curl_global_cleanup.
namespace platform {

class CurlGlobal
{
public:
    static void init();
    // Blocks until no Use is held, then cleans up libcurl.
    static void cleanup();

    // Held by a transfer for its whole duration (on any thread).
    class Use
    {
    public:
        Use();
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
    };

    // Number of Use objects alive now.
    static int activeUses();
};

} // namespace platform
