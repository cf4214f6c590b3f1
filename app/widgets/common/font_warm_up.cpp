#include "widgets/common/font_warm_up.h"

#include "platform/freed_memory.h"

#if ORVELA_HAS_FONTCONFIG
#include <fontconfig/fontconfig.h>

#include <mutex>
#include <thread>
#endif

namespace FontWarmUp {

#if ORVELA_HAS_FONTCONFIG

namespace {

// Joined at the latest when the program's statics go, so an exit that never looked up a
// font does not end a running thread.
struct WarmUp
{
    std::mutex mutex;
    std::thread thread;
    bool started = false;

    ~WarmUp()
    {
        if (thread.joinable())
            thread.join();
    }
};

WarmUp &warmUp()
{
    static WarmUp p;
    return p;
}

} // namespace

void start()
{
    WarmUp &p = warmUp();
    const std::lock_guard lock(p.mutex);
    if (p.started)
        return;
    p.started = true;
    // Qt asks fontconfig for the same default configuration; whichever of the two
    // finishes loading it first publishes it and the other one's copy is dropped, so a
    // lookup that does not wait is only slower, never wrong.
    //
    // Reading the configuration parses its XML files into blocks that are freed again
    // at once; this thread's pool of the allocator would keep them resident for the
    // program's life, so they are handed back here, off the GUI thread.
    p.thread = std::thread([] {
        FcInit();
        FreedMemory::returnNow();
    });
}

void wait()
{
    WarmUp &p = warmUp();
    const std::lock_guard lock(p.mutex);
    if (p.thread.joinable())
        p.thread.join();
}

#else

void start() {}
void wait() {}

#endif

} // namespace FontWarmUp
