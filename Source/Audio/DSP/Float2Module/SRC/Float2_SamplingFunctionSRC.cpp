#include "Float2_SamplingFunctionSRC.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <vector>

// On x86-64 the convolution kernels are built twice, with and without FMA
// instructions; each converter picks the one the processor runs when it is
// constructed. Both give the same fused results.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  #define VQX_SRC_FMA_BUILD 1
#else
  #define VQX_SRC_FMA_BUILD 0
#endif

namespace vqxfrm::f2dsp
{
namespace
{
constexpr int kNumTaps = SamplingFunctionSRC<Float2>::kNumTaps;
constexpr int kHistoryLength = SamplingFunctionSRC<Float2>::kHistoryLength;
// Zero frames in front of the first input after a reset.
constexpr int kInitialFill = kNumTaps - 1;
constexpr std::string_view kRateStepError = "Sample rate should be multiples of 50";
constexpr double kPi = 3.14159265358979323846;

//==============================================================================
// Filter design

struct FilterDesign
{
    double cutoff; // w0: cut-off as a fraction of the lower rate (0.5 = its Nyquist)
    double alpha;  // Kaiser window parameter: beta = 2 alpha
};

FilterDesign filterDesignFor (int inputRate, int outputRate) noexcept
{
    struct Entry
    {
        int inputRate, outputRate;
        FilterDesign design;
    };
    static constexpr Entry tuned[] = {
        { 44100, 48000, { 0.54, 4.0 } },  { 44100, 96000, { 0.58, 5.0 } },
        { 48000, 44100, { 0.52, 4.0 } },  { 48000, 96000, { 0.45, 5.0 } },
        { 96000, 44100, { 0.55, 3.0 } },  { 96000, 48000, { 0.47, 5.0 } },
        { 88200, 44100, { 0.55, 3.0 } },  { 44100, 88200, { 0.58, 5.0 } },
        { 44100, 176400, { 0.48, 4.5 } }, { 44100, 192000, { 0.48, 4.5 } },
    };
    for (const auto& entry : tuned)
        if (entry.inputRate == inputRate && entry.outputRate == outputRate)
            return entry.design;
    return { 0.45, 6.0 };
}

// Sum over k = 0..21 of (x^k / k!)^2: the power series of the zeroth-order
// modified Bessel function at 2x, cut at exactly 22 terms.
double besselSeries (double x) noexcept
{
    double term = 1.0;
    double sum = 0.0;
    for (int k = 0; k < 22; ++k)
    {
        if (k > 0)
            term *= x / (double) k;
        sum += term * term;
    }
    return sum;
}

// Phase offsets and coefficient rows of one rate pair. Immutable once
// published in the cache.
template <typename T>
struct CoefficientTable
{
    std::int32_t key = 0;
    std::vector<std::int32_t> phaseOffsets;  // B entries: floor (A k / B)
    std::vector<T> coefficients;             // B rows of 29 taps, equal lanes
};

std::int32_t tableKey (int inputFramesPerPeriod, int phases) noexcept
{
    return (std::int32_t) ((inputFramesPerPeriod << 16) | phases);
}

template <typename T>
std::unique_ptr<CoefficientTable<T>> designTable (int A, int B, FilterDesign design)
{
    // Low-pass prototype sampled B times per input frame, 29 input frames long.
    const int J = kNumTaps * B;
    const double w = design.cutoff / (double) std::max (A, B);
    const double windowScale = besselSeries (design.alpha);

    std::vector<double> prototype ((std::size_t) J);
    for (int j = 0; j < J; ++j)
    {
        const int L = j - J / 2;
        const double ideal = L == 0 ? 2.0 * w : std::sin (2.0 * kPi * w * (double) L) / (kPi * (double) L);
        const double m = 2.0 * (double) j / (double) (J - 1) - 1.0;
        const double window = besselSeries (design.alpha * std::sqrt (std::max (0.0, 1.0 - m * m))) / windowScale;
        prototype[(std::size_t) j] = ideal * window;
    }

    auto table = std::make_unique<CoefficientTable<T>>();
    table->key = tableKey (A, B);
    table->phaseOffsets.resize ((std::size_t) B);
    table->coefficients.resize ((std::size_t) B * kNumTaps);

    for (int k = 0; k < B; ++k)
    {
        const auto offset = (std::int64_t) A * k / B;
        table->phaseOffsets[(std::size_t) k] = (std::int32_t) offset;
        for (int l = 0; l < kNumTaps; ++l)
        {
            // Runs over 0 .. J - 1; the factor B gives unity gain at 0 Hz.
            const auto index = (std::int64_t) B * (offset + l + 1) - (std::int64_t) A * k - 1;
            table->coefficients[(std::size_t) (k * kNumTaps + l)] = T ((float) ((double) B * prototype[(std::size_t) index]));
        }
    }
    return table;
}

//==============================================================================
// Process-wide table cache, one per frame type.

// A recursive mutex with priority inheritance, so that a real-time thread
// waiting for a table never waits behind a low-priority builder.
class RecursivePriorityInheritingMutex
{
public:
    RecursivePriorityInheritingMutex()
    {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init (&attributes);
        pthread_mutexattr_settype (&attributes, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutexattr_setprotocol (&attributes, PTHREAD_PRIO_INHERIT);
        pthread_mutex_init (&mutex, &attributes);
        pthread_mutexattr_destroy (&attributes);
    }
    ~RecursivePriorityInheritingMutex() { pthread_mutex_destroy (&mutex); }

    RecursivePriorityInheritingMutex (const RecursivePriorityInheritingMutex&) = delete;
    RecursivePriorityInheritingMutex& operator= (const RecursivePriorityInheritingMutex&) = delete;

    void lock() noexcept { pthread_mutex_lock (&mutex); }
    void unlock() noexcept { pthread_mutex_unlock (&mutex); }

private:
    pthread_mutex_t mutex;
};

// Tables sorted by key, found by bisection. A table is never changed or freed
// once published; the cache and its tables are freed at process exit.
template <typename T>
class TableCache
{
public:
    static TableCache& instance()
    {
        static TableCache cache;
        return cache;
    }

    // Returns the table of the pair, designing it the first time. The creation
    // lock is held from the look-up until the caller has the table, so every
    // table is built exactly once.
    const CoefficientTable<T>& acquire (int A, int B, FilterDesign design)
    {
        const std::lock_guard<RecursivePriorityInheritingMutex> creation (creationLock);
        const auto key = tableKey (A, B);

        if (const auto* found = find (key))
            return *found;

        auto table = designTable<T> (A, B, design);
        const auto& result = *table;
        {
            const std::lock_guard<RecursivePriorityInheritingMutex> list (listLock);
            const auto position = std::lower_bound (tables.begin(), tables.end(), key,
                                                    [] (const auto& t, std::int32_t k) { return t->key < k; });
            tables.insert (position, std::move (table));
        }
        return result;
    }

private:
    const CoefficientTable<T>* find (std::int32_t key)
    {
        const std::lock_guard<RecursivePriorityInheritingMutex> list (listLock);
        const auto position = std::lower_bound (tables.begin(), tables.end(), key,
                                                [] (const auto& t, std::int32_t k) { return t->key < k; });
        return position != tables.end() && (*position)->key == key ? position->get() : nullptr;
    }

    RecursivePriorityInheritingMutex creationLock;
    RecursivePriorityInheritingMutex listLock;
    std::vector<std::unique_ptr<const CoefficientTable<T>>> tables;
};

//==============================================================================
// Convolution of one output frame: 29 coefficient frames (equal lanes) times
// 29 history frames, lane by lane, in single precision.

template <typename T>
__attribute__ ((always_inline)) inline typename T::Vector fusedMultiplyAdd (const T& c, const T& x, typename T::Vector accumulator) noexcept
{
    const auto cv = c.vector();
    const auto xv = x.vector();
    for (int lane = 0; lane < (int) (sizeof (T) / sizeof (float)); ++lane)
        accumulator[lane] = __builtin_fmaf (cv[lane], xv[lane], accumulator[lane]);
    return accumulator;
}

// Pairs of taps from both ends inwards, the middle tap last.
template <typename T>
__attribute__ ((always_inline)) inline T sumFine (const T* c, const T* x) noexcept
{
    typename T::Vector accumulator {};
    for (int i = 0; i < kNumTaps / 2; ++i)
    {
        accumulator = fusedMultiplyAdd (c[i], x[i], accumulator);
        accumulator = fusedMultiplyAdd (c[kNumTaps - 1 - i], x[kNumTaps - 1 - i], accumulator);
    }
    accumulator = fusedMultiplyAdd (c[kNumTaps / 2], x[kNumTaps / 2], accumulator);
    return T (accumulator);
}

template <typename T>
__attribute__ ((always_inline)) inline T sumNormal (const T* c, const T* x) noexcept
{
    typename T::Vector accumulator {};
    for (int i = 0; i < kNumTaps; ++i)
        accumulator = fusedMultiplyAdd (c[i], x[i], accumulator);
    return T (accumulator);
}

template <typename T>
T convoluteFinePortable (const T* c, const T* x) noexcept { return sumFine (c, x); }
template <typename T>
T convoluteNormalPortable (const T* c, const T* x) noexcept { return sumNormal (c, x); }

#if VQX_SRC_FMA_BUILD
template <typename T>
__attribute__ ((target ("fma"))) T convoluteFineFma (const T* c, const T* x) noexcept { return sumFine (c, x); }
template <typename T>
__attribute__ ((target ("fma"))) T convoluteNormalFma (const T* c, const T* x) noexcept { return sumNormal (c, x); }
#endif

// The fused kernels that the processor runs best. Chosen once per converter at
// construction (not through an ifunc: the sanitizers' runtimes are not ready
// when the loader resolves those).
template <typename T>
struct FusedKernels
{
    using Kernel = T (*) (const T*, const T*) noexcept;
    Kernel fine = convoluteFinePortable<T>;
    Kernel normal = convoluteNormalPortable<T>;

    static FusedKernels forThisProcessor() noexcept
    {
        FusedKernels kernels;
#if VQX_SRC_FMA_BUILD
        __builtin_cpu_init();
        if (__builtin_cpu_supports ("fma"))
        {
            kernels.fine = convoluteFineFma<T>;
            kernels.normal = convoluteNormalFma<T>;
        }
#endif
        return kernels;
    }
};

// All 29 products first; then, from zero, the product not yet added whose
// first lane is smallest (the lower tap on a tie) is added, 29 times, so that
// every lane follows the first lane's order.
template <typename T>
T convoluteSort (const T* c, const T* x) noexcept
{
    typename T::Vector products[kNumTaps];
    bool added[kNumTaps] = {};
    for (int i = 0; i < kNumTaps; ++i)
        products[i] = c[i].vector() * x[i].vector();

    typename T::Vector sum {};
    for (int round = 0; round < kNumTaps; ++round)
    {
        int smallest = -1;
        for (int i = 0; i < kNumTaps; ++i)
            if (! added[i] && (smallest < 0 || products[i][0] < products[smallest][0]))
                smallest = i;
        added[smallest] = true;
        sum = sum + products[smallest];
    }
    return T (sum);
}

template <typename T>
T convolute (int order, const FusedKernels<T>& kernels, const T* c, const T* x) noexcept
{
    using Order = typename SamplingFunctionSRC<T>::ConvolutionOrder;
    switch (order)
    {
        case Order::convolute_normal: return kernels.normal (c, x);
        case Order::convolute_sort: return convoluteSort (c, x);
        default: return kernels.fine (c, x);
    }
}

// Integer division rounding toward minus and plus infinity (d > 0).
std::int64_t floorDiv (std::int64_t n, std::int64_t d) noexcept { return n >= 0 ? n / d : -((-n + d - 1) / d); }
std::int64_t ceilDiv (std::int64_t n, std::int64_t d) noexcept { return -floorDiv (-n, d); }

int clampToInt (std::int64_t value) noexcept
{
    return (int) std::clamp<std::int64_t> (value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}
} // namespace

//==============================================================================
template <typename T>
struct SamplingFunctionSRC<T>::State
{
    // Rates of the configured pair; 0 when init refused a rate not a multiple of 50.
    int configuredInputRate = 0;
    int configuredOutputRate = 0;
    std::string_view lastError;

    const std::int32_t* phaseOffsets = nullptr; // shared table, B entries
    const T* coefficients = nullptr;            // shared table, B rows of 29

    // Most recent input frames; kInitialFill zero frames precede the first
    // input after a reset.
    T history[kHistoryLength];

    int phases = 0;               // B: output frames (and filter phases) per period
    int inputFramesPerPeriod = 0; // A
    int phase = 0;                // phase of the next output frame, 0 .. B - 1
    // The first tap of the next output sits at history index
    // phaseOffsets[phase] - base.
    int base = 0;
    int fill = kInitialFill;      // history frames in use, 28 .. 284
    int order = convolute_fine;
    FusedKernels<T> kernels = FusedKernels<T>::forThisProcessor();

    void restart() noexcept
    {
        std::fill (std::begin (history), std::end (history), T());
        fill = kInitialFill;
        phase = 0;
        base = 0;
        lastError = {};
    }
};

template <typename T>
SamplingFunctionSRC<T>::SamplingFunctionSRC() : state (std::make_unique<State>())
{
}

template <typename T>
SamplingFunctionSRC<T>::~SamplingFunctionSRC() = default;

template <typename T>
bool SamplingFunctionSRC<T>::isConfigured() const noexcept
{
    return state->phases != 0 && state->coefficients != nullptr;
}

template <typename T>
std::string_view SamplingFunctionSRC<T>::getLastError() const noexcept
{
    return state->lastError;
}

template <typename T>
bool SamplingFunctionSRC<T>::init (int inputRate, int outputRate)
{
    ready = false;

    if (inputRate < kMinSamplingRate || inputRate > kMaxSamplingRate
        || outputRate < kMinSamplingRate || outputRate > kMaxSamplingRate)
    {
        VQX_CHECK_FAILED ("init");
        return false;
    }

    auto& s = *state;
    if (inputRate == inputSamplingRate && outputRate == outputSamplingRate && isConfigured())
    {
        reset();
        return true;
    }

    const auto design = filterDesignFor (inputRate, outputRate);

    s.lastError = {};
    if (inputRate % kSamplingRateStep != 0 || outputRate % kSamplingRateStep != 0)
    {
        s.lastError = kRateStepError;
        s.configuredInputRate = s.configuredOutputRate = 0;
        s.inputFramesPerPeriod = s.phases = 0;
        s.phaseOffsets = nullptr;
        s.coefficients = nullptr;
        return false;
    }

    s.configuredInputRate = inputRate;
    s.configuredOutputRate = outputRate;
    s.phases = outputRate / kSamplingRateStep;
    s.inputFramesPerPeriod = inputRate / kSamplingRateStep;

    const auto& table = TableCache<T>::instance().acquire (s.inputFramesPerPeriod, s.phases, design);
    s.phaseOffsets = table.phaseOffsets.data();
    s.coefficients = table.coefficients.data();

    s.restart();
    inputSamplingRate = inputRate;
    outputSamplingRate = outputRate;
    ready = true;
    return true;
}

template <typename T>
void SamplingFunctionSRC<T>::reset()
{
    ready = false;
    state->restart();
    ready = isConfigured();
}

//==============================================================================
template <typename T>
bool SamplingFunctionSRC<T>::isAvailable() const noexcept
{
    const auto& s = *state;
    return s.fill >= s.phaseOffsets[s.phase] - s.base + kNumTaps;
}

template <typename T>
void SamplingFunctionSRC<T>::emit (T& destination) noexcept
{
    auto& s = *state;
    destination = convolute<T> (s.order, s.kernels, s.coefficients + s.phase * kNumTaps,
                                s.history + (s.phaseOffsets[s.phase] - s.base));
    if (++s.phase == s.phases)
    {
        s.phase = 0;
        s.base -= s.inputFramesPerPeriod;
    }
}

template <typename T>
bool SamplingFunctionSRC<T>::beginConversion (const T* input, const T* output, int count, const char* methodName,
                                              const char* orderCheckName) noexcept
{
    if (input == nullptr || output == nullptr)
    {
        VQX_CHECK_FAILED (methodName);
        return false;
    }
    if (count < 1 || ! ready)
        return false;

    // Equal rates still run the low-pass; the caller most likely meant no conversion.
    if (inputSamplingRate == outputSamplingRate)
        VQX_CHECK_FAILED (methodName);

    auto& order = state->order;
    if (order != convolute_normal && order != convolute_fine && order != convolute_sort)
    {
        VQX_CHECK_FAILED (orderCheckName);
        order = convolute_fine;
    }
    return true;
}

// Drops the history frames before index keepFrom, which no pending output needs.
template <typename T>
void SamplingFunctionSRC<T>::compactHistory (int keepFrom) noexcept
{
    auto& s = *state;
    std::copy (s.history + keepFrom, s.history + kHistoryLength, s.history);
    s.fill = kHistoryLength - keepFrom;
    s.base += keepFrom;
}

template <typename T>
int SamplingFunctionSRC<T>::convertSpecifyingOutputNum (const T* input, T* output, int numOutput)
{
    if (! beginConversion (input, output, numOutput, "convertSpecifyingOutputNum", "convert_pull"))
        return 0;

    auto& s = *state;
    int written = 0;
    int consumed = 0;

    while (written < numOutput && isAvailable())
        emit (output[written++]);

    while (written < numOutput)
    {
        s.history[s.fill++] = input[consumed++];
        // No output was available before this frame, so the next one starts
        // at index 255 or later.
        if (s.fill == kHistoryLength)
            compactHistory (255);
        while (written < numOutput && isAvailable())
            emit (output[written++]);
    }
    return consumed;
}

template <typename T>
int SamplingFunctionSRC<T>::convertSpecifyingInputNum (const T* input, T* output, int numInput)
{
    if (! beginConversion (input, output, numInput, "convertSpecifyingInputNum", "convert"))
        return 0;

    auto& s = *state;
    int written = 0;

    for (int i = 0; i < numInput; ++i)
    {
        s.history[s.fill++] = input[i];
        if (s.fill == kHistoryLength)
        {
            while (isAvailable())
                emit (output[written++]);
            // The next output is not available, so it starts at index 256 or later.
            compactHistory (256);
        }
    }
    while (isAvailable())
        emit (output[written++]);
    return written;
}

//==============================================================================
// Counting works in closed form on the bookkeeping: output q (counted from the
// current phase's period start) has its first tap at history index
// floor (A q / B) - base, and is available once fill reaches that index + 29.

template <typename T>
int SamplingFunctionSRC<T>::calcInputNum (int numOutput) const
{
    if (! ready || numOutput < 0)
        return 0;
    const auto& s = *state;
    const std::int64_t lastOutput = (std::int64_t) s.phase + numOutput - 1;
    const auto needed = floorDiv ((std::int64_t) s.inputFramesPerPeriod * lastOutput, s.phases) - s.base + kNumTaps - s.fill;
    return clampToInt (std::max<std::int64_t> (0, needed));
}

template <typename T>
int SamplingFunctionSRC<T>::calcOutputNum (int numInput) const
{
    if (! ready || numInput < 0)
        return 0;
    const auto& s = *state;
    const std::int64_t lastUsable = (std::int64_t) s.fill + numInput - kNumTaps + s.base;
    const auto count = ceilDiv ((std::int64_t) s.phases * (lastUsable + 1), s.inputFramesPerPeriod) - s.phase;
    return clampToInt (std::max<std::int64_t> (0, count));
}

template <typename T>
int SamplingFunctionSRC<T>::getMaxInputNum (int numOutput) const
{
    if (! ready)
        return 0;
    const std::int64_t in = state->configuredInputRate;
    const std::int64_t out = state->configuredOutputRate;
    return clampToInt (floorDiv (kNumTaps * out + in * (numOutput - 1), out) + 11);
}

template <typename T>
int SamplingFunctionSRC<T>::getMaxOutputNum (int numInput) const
{
    if (! ready)
        return 0;
    const std::int64_t in = state->configuredInputRate;
    const std::int64_t out = state->configuredOutputRate;
    // The first term alone falls short for upsampling ratios above about 4.5;
    // the second is the exact worst case over every state.
    return clampToInt (std::max (floorDiv (out * (numInput - 1), in) + 10, ceilDiv (out * ((std::int64_t) numInput + 1), in)));
}

template class SamplingFunctionSRC<Float2>;
template class SamplingFunctionSRC<Float4>;

} // namespace vqxfrm::f2dsp
