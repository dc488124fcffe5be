// Interposes the C library's allocation, lock, sleep and write functions for
// the test executables, forwarding every call to the next definition (the C
// library, or a sanitizer runtime) found with dlsym(RTLD_NEXT).

#include "RealtimeGuard.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <sstream>
#include <time.h>
#include <unistd.h>
#include <new>
#include <sys/uio.h>

// ThreadSanitizer must see every lock and allocation itself, so the
// interposer is left out of those builds (this file is compiled without
// instrumentation, so the build says so through DJ_RT_GUARD_DISABLED).
#if defined(DJ_RT_GUARD_DISABLED)
#define DJ_RT_GUARD_INTERPOSE 0
#else
// isAvailable returns this value, so a test can tell a count of zero that means something from one
// in a build that records nothing.
#define DJ_RT_GUARD_INTERPOSE 1
#endif

namespace testkit
{
namespace
{
// Initial-exec TLS lives in the static TLS block: reading it never allocates,
// which matters inside malloc.
__thread int guardDepth __attribute__ ((tls_model ("initial-exec"))) = 0;
// Set by Suspend and read by noteCall. Being thread-local, it silences the suspending thread while
// other guarded threads go on recording.
__thread bool inHook __attribute__ ((tls_model ("initial-exec"))) = false;

// Shared by the guarded threads, one slot per kind, with the last enumerator giving the size.
// Atomics are used because a mutex here would itself go through the interposed pthread_mutex_lock.
std::array<std::atomic<std::uint64_t>, (int) RealtimeGuard::Kind::count> counts {};
// Return address of the first recorded call. Null means nothing has been recorded since the reset,
// which the compare-exchange in noteCall relies on.
std::atomic<void*> firstSite { nullptr };
// Stays at -1 until a violation is stored; kindName turns that value into "?".
std::atomic<int> firstKind { -1 };

const char* kindName (int kind)
{
    switch ((RealtimeGuard::Kind) kind)
    {
        case RealtimeGuard::Kind::allocate: return "allocation";
        case RealtimeGuard::Kind::free: return "free";
        case RealtimeGuard::Kind::lock: return "blocking lock or wait";
        case RealtimeGuard::Kind::sleep: return "sleep";
        case RealtimeGuard::Kind::write: return "write to a stream";
        case RealtimeGuard::Kind::count: break;
    }
    return "?";
}
} // namespace

// Called by the interposed functions; returns quickly when unguarded.
inline void noteCall (RealtimeGuard::Kind kind, void* site) noexcept
{
    // The depth is thread-local, so calls on a thread without a guard leave here and touch no
    // shared counter.
    if (guardDepth <= 0 || inHook)
        return;
    // Relaxed order is enough because the counters only have to add up; no other data is published
    // through them.
    counts[(int) kind].fetch_add (1, std::memory_order_relaxed);
    void* expected = nullptr;
    // Swaps the site in only while the slot is still null, so later violations leave the first one
    // in place. The strong form cannot fail spuriously and miss it.
    if (firstSite.compare_exchange_strong (expected, site))
        firstKind.store ((int) kind);
}

// A depth rather than a flag, so with nested guards the thread stays guarded until the outermost
// one ends. A guard must be destroyed on the thread that made it, since the depth belongs to that
// thread.
RealtimeGuard::RealtimeGuard() noexcept { ++guardDepth; }
RealtimeGuard::~RealtimeGuard() { --guardDepth; }

// Remembers whether a guard was active at construction. Outside a guard the pair changes nothing,
// and the destructor clears inHook only if this constructor set it.
RealtimeGuard::Suspend::Suspend() noexcept : wasActive (guardDepth > 0)
{
    if (wasActive)
        inHook = true;
}

RealtimeGuard::Suspend::~Suspend()
{
    if (wasActive)
        inHook = false;
}

bool RealtimeGuard::isAvailable() noexcept { return DJ_RT_GUARD_INTERPOSE != 0; }

// Reads the counters one after another, so the sum is exact only once the guarded threads have
// stopped recording.
std::uint64_t RealtimeGuard::violationCount() noexcept
{
    std::uint64_t total = 0;
    for (auto& c : counts)
        total += c.load();
    return total;
}

// The kind must be a real one: Kind::count has no slot in the array.
std::uint64_t RealtimeGuard::violationCount (Kind kind) noexcept { return counts[(int) kind].load(); }

void RealtimeGuard::resetViolations() noexcept
{
    for (auto& c : counts)
        c.store (0);
    // Putting null back lets the next violation claim the first-site slot again.
    firstSite.store (nullptr);
    firstKind.store (-1);
}

// Building the text allocates, so call this after the guard has ended or under Suspend; otherwise
// the report adds violations of its own.
std::string RealtimeGuard::describeViolations()
{
    std::ostringstream text;
    for (int k = 0; k < (int) Kind::count; ++k)
        if (const auto n = counts[k].load(); n > 0)
            text << kindName (k) << ": " << n << "\n";

    if (auto* site = firstSite.load())
    {
        // dladdr looks the address up among the dynamic symbols. A function that is not exported
        // there has no name, and the report then shows the bare address. Names appear as the
        // linker knows them, so C++ ones are mangled.
        Dl_info info {};
        text << "first (" << kindName (firstKind.load()) << ") called from " << site;
        if (dladdr (site, &info) != 0 && info.dli_sname != nullptr)
            text << " in " << info.dli_sname;
        text << "\n";
    }
    return text.str();
}

} // namespace testkit

#if DJ_RT_GUARD_INTERPOSE

using testkit::RealtimeGuard;

namespace
{
// RTLD_NEXT searches the objects loaded after this one, so the result is the definition that the
// function below hides, not that function itself, which would recurse for ever.
template <typename Fn>
Fn nextSymbol (const char* name) noexcept
{
    return reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
}

// dlsym may allocate before the real allocator is known: serve those few
// early requests from a static arena that is never freed.
alignas (16) char bootstrapArena[16384];
std::size_t bootstrapUsed = 0;

// Tells arena blocks from real ones by address. The real allocator did not hand these out, so free
// and realloc must not pass them on to it.
bool fromBootstrap (void* p) noexcept
{
    return p >= bootstrapArena && p < bootstrapArena + sizeof (bootstrapArena);
}

void* bootstrapAllocate (std::size_t size) noexcept
{
    // Rounds up to a multiple of 16, so 20 becomes 35 and then 32. The offset stays a multiple of
    // 16 and each block keeps the arena's alignment.
    size = (size + 15) & ~std::size_t (15);
    // A full arena answers null, which callers see as an ordinary failed allocation.
    if (bootstrapUsed + size > sizeof (bootstrapArena))
        return nullptr;
    void* p = bootstrapArena + bootstrapUsed;
    bootstrapUsed += size;
    return p;
}

using MallocFn = void* (*) (std::size_t);
using CallocFn = void* (*) (std::size_t, std::size_t);
using ReallocFn = void* (*) (void*, std::size_t);
using FreeFn = void (*) (void*);
using AlignedAllocFn = void* (*) (std::size_t, std::size_t);
using PosixMemalignFn = int (*) (void**, std::size_t, std::size_t);

MallocFn realMalloc = nullptr;
CallocFn realCalloc = nullptr;
ReallocFn realRealloc = nullptr;
FreeFn realFree = nullptr;
// True while dlsym runs. An allocation made by dlsym itself then returns from resolveAllocators at
// once instead of starting the lookup again without end.
bool resolving = false;

void resolveAllocators() noexcept
{
    if (realMalloc != nullptr || resolving)
        return;
    resolving = true;
    realCalloc = nextSymbol<CallocFn> ("calloc");
    realRealloc = nextSymbol<ReallocFn> ("realloc");
    realFree = nextSymbol<FreeFn> ("free");
    // malloc is looked up last because a non-null realMalloc is the sign that the lookups are
    // done. Set earlier, it would let callers past while other pointers were still null.
    realMalloc = nextSymbol<MallocFn> ("malloc");
    resolving = false;
}
} // namespace

// A macro, not a function, so that __builtin_return_address (0) is evaluated in the interposed
// function and gives the code that called it.
#define DJ_NOTE(kind) testkit::noteCall (RealtimeGuard::Kind::kind, __builtin_return_address (0))

// C linkage keeps the names unmangled, so that calls to the C library functions bind to these
// definitions.
extern "C"
{
void* malloc (std::size_t size)
{
    resolveAllocators();
    // Null here means the lookup is still running further up the stack. Such requests are served
    // from the arena and are not recorded.
    if (realMalloc == nullptr)
        return bootstrapAllocate (size);
    DJ_NOTE (allocate);
    return realMalloc (size);
}

void* calloc (std::size_t n, std::size_t size)
{
    resolveAllocators();
    // calloc is the first function looked up, so it leaves the arena while malloc may still depend
    // on it. Arena bytes are not handed out twice, so they are still zero.
    if (realCalloc == nullptr)
        return bootstrapAllocate (n * size); // static arena is zero-filled
    DJ_NOTE (allocate);
    return realCalloc (n, size);
}

void* realloc (void* p, std::size_t size)
{
    resolveAllocators();
    DJ_NOTE (allocate);
    // An arena block cannot be resized by the real allocator, so its contents move to a new block
    // from malloc. The old block stays where it is.
    if (fromBootstrap (p))
    {
        void* q = malloc (size);
        if (q != nullptr)
            std::memcpy (q, p, size);
        return q;
    }
    return realRealloc (p, size);
}

void free (void* p)
{
    // Both cases return before the note, so freeing null or an arena block is not a violation.
    if (p == nullptr || fromBootstrap (p))
        return;
    resolveAllocators();
    DJ_NOTE (free);
    realFree (p);
}

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    // The static keeps the looked-up address, so dlsym runs on the first call only. The functions
    // below use the same pattern.
    static auto real = nextSymbol<AlignedAllocFn> ("aligned_alloc");
    DJ_NOTE (allocate);
    return real (alignment, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    static auto real = nextSymbol<AlignedAllocFn> ("memalign");
    DJ_NOTE (allocate);
    return real (alignment, size);
}

int posix_memalign (void** out, std::size_t alignment, std::size_t size)
{
    static auto real = nextSymbol<PosixMemalignFn> ("posix_memalign");
    DJ_NOTE (allocate);
    return real (out, alignment, size);
}

int pthread_mutex_lock (pthread_mutex_t* m)
{
    static auto real = nextSymbol<int (*) (pthread_mutex_t*)> ("pthread_mutex_lock");
    // Noted before the lock is tried, so a guarded call counts even when the mutex is free and
    // nothing would have waited.
    DJ_NOTE (lock);
    return real (m);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* l)
{
    static auto real = nextSymbol<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_rdlock");
    // A reader counts too, because it can be made to wait for a writer.
    DJ_NOTE (lock);
    return real (l);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* l)
{
    static auto real = nextSymbol<int (*) (pthread_rwlock_t*)> ("pthread_rwlock_wrlock");
    DJ_NOTE (lock);
    return real (l);
}

int pthread_cond_wait (pthread_cond_t* c, pthread_mutex_t* m)
{
    // glibc on x86 exports two versions of the condition functions that treat pthread_cond_t
    // differently, and a plain dlsym may pick the old one. dlvsym names the version wanted.
    static auto real = reinterpret_cast<int (*) (pthread_cond_t*, pthread_mutex_t*)> (
        dlvsym (RTLD_NEXT, "pthread_cond_wait", "GLIBC_2.3.2"));
    DJ_NOTE (lock);
    return real (c, m);
}

int pthread_cond_timedwait (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t)
{
    // Needs the versioned lookup for the same reason as pthread_cond_wait.
    static auto real = reinterpret_cast<int (*) (pthread_cond_t*, pthread_mutex_t*, const struct timespec*)> (
        dlvsym (RTLD_NEXT, "pthread_cond_timedwait", "GLIBC_2.3.2"));
    DJ_NOTE (lock);
    return real (c, m, t);
}

int nanosleep (const struct timespec* req, struct timespec* rem)
{
    static auto real = nextSymbol<int (*) (const struct timespec*, struct timespec*)> ("nanosleep");
    DJ_NOTE (sleep);
    return real (req, rem);
}

int clock_nanosleep (clockid_t clock, int flags, const struct timespec* req, struct timespec* rem)
{
    static auto real = nextSymbol<int (*) (clockid_t, int, const struct timespec*, struct timespec*)> ("clock_nanosleep");
    DJ_NOTE (sleep);
    return real (clock, flags, req, rem);
}

int usleep (useconds_t us)
{
    static auto real = nextSymbol<int (*) (useconds_t)> ("usleep");
    DJ_NOTE (sleep);
    return real (us);
}

unsigned int sleep (unsigned int seconds)
{
    static auto real = nextSymbol<unsigned int (*) (unsigned int)> ("sleep");
    DJ_NOTE (sleep);
    return real (seconds);
}

ssize_t write (int fd, const void* data, std::size_t size)
{
    static auto real = nextSymbol<ssize_t (*) (int, const void*, std::size_t)> ("write");
    // Counted whatever the descriptor is, so pipes and sockets are recorded as well as files.
    DJ_NOTE (write);
    return real (fd, data, size);
}

ssize_t writev (int fd, const struct iovec* iov, int count)
{
    static auto real = nextSymbol<ssize_t (*) (int, const struct iovec*, int)> ("writev");
    DJ_NOTE (write);
    return real (fd, iov, count);
}

std::size_t fwrite (const void* data, std::size_t size, std::size_t n, FILE* stream)
{
    static auto real = nextSymbol<std::size_t (*) (const void*, std::size_t, std::size_t, FILE*)> ("fwrite");
    // Counted even if the bytes stay in the stream's buffer, since the note comes before the call.
    DJ_NOTE (write);
    return real (data, size, n, stream);
}

int fputs (const char* text, FILE* stream)
{
    static auto real = nextSymbol<int (*) (const char*, FILE*)> ("fputs");
    DJ_NOTE (write);
    return real (text, stream);
}

int puts (const char* text)
{
    static auto real = nextSymbol<int (*) (const char*)> ("puts");
    DJ_NOTE (write);
    return real (text);
}

int vfprintf (FILE* stream, const char* format, va_list args)
{
    static auto real = nextSymbol<int (*) (FILE*, const char*, va_list)> ("vfprintf");
    DJ_NOTE (write);
    return real (stream, format, args);
}

int printf (const char* format, ...)
{
    // Variadic arguments cannot be forwarded as they are, so they go as a va_list to the next
    // vfprintf. That skips the interposed vfprintf above, and one printf is recorded once.
    static auto real = nextSymbol<int (*) (FILE*, const char*, va_list)> ("vfprintf");
    DJ_NOTE (write);
    va_list args;
    va_start (args, format);
    // The result is held in a local so that va_end runs before the return.
    const int result = real (stdout, format, args);
    va_end (args);
    return result;
}

int fprintf (FILE* stream, const char* format, ...)
{
    static auto real = nextSymbol<int (*) (FILE*, const char*, va_list)> ("vfprintf");
    DJ_NOTE (write);
    va_list args;
    va_start (args, format);
    const int result = real (stream, format, args);
    va_end (args);
    return result;
}
} // extern "C"

// The sanitizer runtimes serve operator new from their own allocator without
// going through malloc, so the C++ allocation functions are replaced as well
// and routed through the interposed malloc and free.
namespace
{
void* allocateOrThrow (std::size_t size)
{
    // malloc may answer null for zero bytes, which would look like a failure here, while operator
    // new must return a usable pointer. One byte is requested instead.
    if (void* p = malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    // Raises small alignments to the size of a pointer, then rounds the size up to a multiple of
    // the alignment, as aligned_alloc traditionally requires. For 100 bytes at 64 that is 163 / 64
    // * 64 = 128.
    const auto a = std::max<std::size_t> ((std::size_t) alignment, sizeof (void*));
    const auto rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;
    if (void* p = aligned_alloc (a, rounded))
        return p;
    throw std::bad_alloc();
}
} // namespace

// The replacements must stay a complete set: a block from one of these forms may be released
// through another form of delete, and they have to agree on the allocator.
void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
// The nothrow forms report failure as null, so the result of malloc is returned unchecked.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow (size, a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    // The function is noexcept, so the bad_alloc from the helper has to be turned into null here
    // or the program would terminate.
    try { return allocateAlignedOrThrow (size, a); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    try { return allocateAlignedOrThrow (size, a); } catch (...) { return nullptr; }
}
// The delete forms ignore size and alignment, because free finds the block from its address,
// including blocks from aligned_alloc. Deleting null is harmless and is not recorded, thanks to
// the early return in free.
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, std::size_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t) noexcept { free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { free (p); }
void operator delete (void* p, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { free (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { free (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { free (p); }

#endif
