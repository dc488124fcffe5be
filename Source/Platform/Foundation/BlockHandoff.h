#pragma once

#include <functional>
#include <memory>

namespace platform
{

// Hands a block to the main thread or to a background thread, the way engine
// and streaming callbacks reach the screens.
//
// Each call returns the block's run handle (null, and nothing queued, for an
// empty block). Calling the handle with cancel = true keeps a block that has
// not started yet from ever running; with cancel = false it runs the block
// unless cancelled. The queued task calls it with false. The cancelled flag
// is shared by the caller's thread and the thread that runs the block, so it
// is atomic.
//
// Threads: any thread except the audio thread (queueing allocates). Blocks
// queued from other threads run on the main thread in the order queued; a
// call made on the main thread runs its block at once, before returning.
struct BlockHandoff
{
    using Block = std::function<void()>;
    using RunHandle = std::function<void (bool cancel)>;

    static RunHandle performBlockOnMainThread (Block block);
    static RunHandle performBlockOnMainThread (Block block, double delaySeconds);
    static RunHandle performBlockOnBackground (Block block);
    static RunHandle performBlockOnBackground (Block block, double delaySeconds);
};

} // namespace platform
