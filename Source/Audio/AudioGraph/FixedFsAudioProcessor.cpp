/*
 * Runs a wrapped processor at the internal rate in blocks of one fixed length, whatever rate and
 * slice length the device uses. prepareToPlay must succeed before processBlock renders: it sets
 * the converters, lengths and queues. Each device slice then puts its input into inputQueue,
 * renders graph blocks until outputQueue holds enough internal frames, and turns those into device
 * frames. The counts inputQueued and outputQueued carry leftovers from one slice to the next. When
 * rate and length match and both queues are empty, the graph renders directly on the device
 * buffer.
 */
#include "FixedFsAudioProcessor.h"

#include "Source/Audio/Common/SimdAudioBufferConverter.h"
#include "Source/Common/Tools/CheckMessage.h"

#include <cmath>
#include <cstring>

namespace vqxfrm
{
namespace
{
constexpr int kLanes = 4;
constexpr int kInitialBlockSize = 256;
constexpr int kGraphMidiBytes = 4096;

// Rounds up to whole groups of four: 0 channels give 0 groups, 4 give 1 and 5 give 2.
int groupsFor (int channels) { return (channels + kLanes - 1) / kLanes; }

// A view of `numFrames` frames of `buffer` from `start`; with at most 32
// channels it does not allocate.
juce::AudioBuffer<float> framesOf (juce::AudioBuffer<float>& buffer, int start, int numFrames)
{
    return juce::AudioBuffer<float> (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, numFrames);
}

// Drops the first `count` frames of the first `channels` channels, moving the
// `remaining` frames after them to the front.
void dropFront (juce::AudioBuffer<float>& buffer, int channels, int count, int remaining) noexcept
{
    // With nothing remaining there is nothing to move; the caller's own frame count marks the
    // queue as empty.
    if (count <= 0 || remaining <= 0)
        return;
    for (int c = 0; c < channels; ++c)
    {
        auto* data = buffer.getWritePointer (c);
        // The two ranges overlap when more frames remain than are dropped, which memmove allows
        // and memcpy does not.
        std::memmove (data, data + count, (size_t) remaining * sizeof (float));
    }
}
} // namespace

template <typename FrameType>
FixedFsAudioProcessor<FrameType>::FixedFsAudioProcessor (juce::AudioProcessor* processorToWrap)
{
    if (processorToWrap == nullptr)
        return;

    // An object with virtual methods cannot start at an address with either of its low two bits
    // set. Such a pointer leaves wrapped null, and prepareToPlay and processBlock then report and
    // return.
    if ((reinterpret_cast<std::uintptr_t> (processorToWrap) & 3u) != 0)
    {
        VQX_CHECK_FAILED ("FixedFsAudioProcessor");
        return;
    }

    wrapped = processorToWrap;
    numInputs = wrapped->getTotalNumInputChannels();
    numOutputs = wrapped->getTotalNumOutputChannels();
    setPlayConfigDetails (numInputs, numOutputs, kInternalSampleRate, kInitialBlockSize);
    buildConverters();
}

template <typename FrameType>
FixedFsAudioProcessor<FrameType>::~FixedFsAudioProcessor() = default;

template <typename FrameType>
void FixedFsAudioProcessor<FrameType>::setRenderHooks (juce::AudioProcessor* preRender, juce::AudioProcessor* postRender)
{
    // Either hook may be null, and neither passes into this object's ownership. prepareToPlay
    // prepares them along with the graph, so they have to be set before it.
    preRenderHook = preRender;
    postRenderHook = postRender;
}

template <typename FrameType>
bool FixedFsAudioProcessor<FrameType>::channelCountsChanged() const noexcept
{
    return getTotalNumInputChannels() != numInputs || getTotalNumOutputChannels() != numOutputs;
}

template <typename FrameType>
void FixedFsAudioProcessor<FrameType>::buildConverters()
{
    inputConverters.clear();
    outputConverters.clear();
    // Six inputs make two converters, the second using two of its four lanes.
    for (int g = 0; g < groupsFor (numInputs); ++g)
        inputConverters.push_back (std::make_unique<Converter>());
    // The first output converter also sets the pace of the graph when there
    // are no output channels to convert.
    for (int g = 0; g < std::max (1, groupsFor (numOutputs)); ++g)
        outputConverters.push_back (std::make_unique<Converter>());
}

template <typename FrameType>
void FixedFsAudioProcessor<FrameType>::prepareToPlay (double deviceSampleRate, int deviceBlockSize)
{
    if (wrapped == nullptr)
    {
        VQX_CHECK_FAILED ("prepareToPlay");
        return;
    }

    // Stays false until the last line, so a refused rate leaves processBlock returning at once
    // instead of using half-built state.
    prepared = false;
    lastError = {};

    if (channelCountsChanged())
    {
        numInputs = getTotalNumInputChannels();
        numOutputs = getTotalNumOutputChannels();
        buildConverters();
    }

    // processBlock steps through the buffer by this length, so a length of 0 would keep its loop
    // from ever advancing.
    const int blockSize = std::max (1, deviceBlockSize);
    const int rate = (int) deviceSampleRate;
    sameRate = deviceSampleRate == kInternalSampleRate;

    if (! sameRate)
    {
        const auto refuse = [&] (Converter& converter)
        {
            // The converter's own message is preferred; the general text stands in when it has
            // none. Returning this lambda's void result also leaves prepareToPlay.
            lastError = juce::String (std::string (converter.getLastError()));
            if (lastError.isEmpty())
                lastError = "Sample rate " + juce::String (deviceSampleRate) + " is not supported";
            VQX_CHECK_FAILED ("prepareToPlay");
        };

        for (auto& converter : inputConverters)
            if (! converter->init (rate, (int) kInternalSampleRate))
                return refuse (*converter);
        for (auto& converter : outputConverters)
            if (! converter->init ((int) kInternalSampleRate, rate))
                return refuse (*converter);
    }

    deviceBlock = blockSize;
    // Rounded up so that one graph block covers one device block: 512 frames at 48000 Hz are 470.4
    // internal frames, which gives 471. The surplus waits in outputQueue.
    graphBlock = sameRate ? blockSize : (int) std::ceil (kInternalSampleRate * blockSize / deviceSampleRate);

    // The graph runs at 44,100 Hz on blocks of exactly graphBlock frames.
    wrapped->releaseResources();
    wrapped->setPlayConfigDetails (numInputs, numOutputs, kInternalSampleRate, graphBlock);
    wrapped->prepareToPlay (kInternalSampleRate, graphBlock);

    for (auto* hook : { preRenderHook, postRenderHook })
    {
        if (hook != nullptr)
        {
            hook->setRateAndBufferSizeDetails (kInternalSampleRate, graphBlock);
            hook->prepareToPlay (kInternalSampleRate, graphBlock);
        }
    }

    const int channels = std::max (numInputs, numOutputs);
    // Upper bounds for one device block: internal frames taken by the output side here, and
    // internal frames made by the input side on the next line. The queue and scratch sizes below
    // rest on both.
    const int maxInternal = sameRate ? blockSize : outputConverters[0]->getMaxInputNum (blockSize);
    const int maxProduced = sameRate || inputConverters.empty() ? blockSize : inputConverters[0]->getMaxOutputNum (blockSize);

    graphBuffer.setSize (channels, graphBlock);
    graphBuffer.clear();
    hookBuffer.setSize (std::max (1, channels), graphBlock);
    hookBuffer.clear();
    graphMidi.ensureSize (kGraphMidiBytes);
    hookMidi.ensureSize (kGraphMidiBytes);

    // A graph block is rendered only while fewer than the needed frames are queued. At the
    // internal rate with blocks of 512, that is at most 511 + 512 = 1023 frames in a queue of
    // 1025.
    outputQueue.setSize (numOutputs, maxInternal + graphBlock + 1);
    outputQueue.clear();
    inputQueue.setSize (numInputs, 2 * graphBlock + maxProduced + 1);
    // The clearing also supplies the silent frames that inputQueued counts as already present off
    // the internal rate.
    inputQueue.clear();

    // The spare elements at the end of both scratch buffers start at zero, and checkGuards reads
    // the last one after the slices of a device buffer.
    internalScratch.assign ((size_t) (std::max (maxInternal, maxProduced) + graphBlock + 2), FrameType());
    deviceScratch.assign ((size_t) (2 * blockSize + 1), FrameType());

    outputQueued = 0;
    // Off the internal rate the graph runs up to one block ahead of the input
    // converter: one block of silence covers it.
    inputQueued = sameRate ? 0 : graphBlock;

    prepared = true;
}

template <typename FrameType>
void FixedFsAudioProcessor<FrameType>::releaseResources()
{
    // Cleared first, so a later processBlock returns early until prepareToPlay has succeeded
    // again.
    prepared = false;
    if (wrapped != nullptr)
        wrapped->releaseResources();
    for (auto* hook : { preRenderHook, postRenderHook })
        if (hook != nullptr)
            hook->releaseResources();
}

template <typename FrameType>
void FixedFsAudioProcessor<FrameType>::renderGraphBlock (juce::AudioBuffer<float>& audio, juce::MidiBuffer&) noexcept
{
    // The hooks work on a buffer and MIDI list of their own, so what they write does not reach the
    // graph. The list is cleared again before the second hook, which therefore sees no events from
    // the first.
    hookMidi.clear();
    if (preRenderHook != nullptr)
        preRenderHook->processBlock (hookBuffer, hookMidi);

    {
        // Only tried: a block that meets the graph's lock held elsewhere is
        // silent instead of waiting.
        const juce::ScopedTryLock lock (wrapped->getCallbackLock());
        if (lock.isLocked() && ! wrapped->isSuspended())
            wrapped->processBlock (audio, graphMidi);
        else
            audio.clear();
    }
    // Emptied after each graph block, so when one device buffer needs several blocks the later
    // ones do not repeat its events.
    graphMidi.clear();

    hookMidi.clear();
    if (postRenderHook != nullptr)
        postRenderHook->processBlock (hookBuffer, hookMidi);
}

template <typename FrameType>
void FixedFsAudioProcessor<FrameType>::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (wrapped == nullptr)
    {
        VQX_CHECK_FAILED ("processBlock");
        return;
    }

    if (! prepared)
        return;

    if (channelCountsChanged())
    {
        // Preparing again here would allocate and rebuild the graph on the
        // audio thread; the player prepares the wrapper whenever the device
        // starts, so this block is silent.
        VQX_CHECK_FAILED ("processBlock");
        buffer.clear();
        return;
    }

    // The device's MIDI goes to the first graph block rendered for it.
    graphMidi.clear();
    // A length of -1 takes the events through to the end of the device's list.
    graphMidi.addEvents (midi, 0, -1, 0);
    midi.clear();

    const int total = buffer.getNumSamples();
    // Splits a buffer longer than the prepared length: 1200 frames with a deviceBlock of 512
    // become slices of 512, 512 and 176.
    for (int start = 0; start < total; start += deviceBlock)
        processSlice (buffer, start, std::min (deviceBlock, total - start), midi);

    checkGuards();
}

template <typename FrameType>
void FixedFsAudioProcessor<FrameType>::processSlice (juce::AudioBuffer<float>& device, int start, int numFrames,
                                                     juce::MidiBuffer& midi) noexcept
{
    // Both queues must be empty here, since rendering directly past waiting frames would play or
    // feed them out of order.
    if (sameRate && numFrames == graphBlock && outputQueued == 0 && inputQueued == 0)
    {
        if (start == 0 && device.getNumSamples() == numFrames)
        {
            renderGraphBlock (device, midi);
        }
        else
        {
            auto view = framesOf (device, start, numFrames);
            renderGraphBlock (view, midi);
        }
        return;
    }

    // Input goes in before any rendering, so the graph blocks rendered for this slice can already
    // use it.
    if (numInputs > 0)
        pushInput (device, start, numFrames);

    const int needed = sameRate ? numFrames : outputConverters[0]->calcInputNum (numFrames);

    // May run several times or not at all. At the internal rate with graph blocks of 512 and
    // slices of 176, the first slice renders 512 and leaves 336, the second renders nothing and
    // leaves 160, and the third renders again.
    while (outputQueued < needed)
    {
        // Tested before rendering, so the copy into outputQueue cannot run past its end.
        if (outputQueued + graphBlock > outputQueue.getNumSamples())
        {
            VQX_CHECK_FAILED ("processBlock");
            return;
        }
        renderIntoOutputQueue (midi);
    }

    pullOutput (device, start, numFrames, needed);
}

template <typename FrameType>
void FixedFsAudioProcessor<FrameType>::pushInput (juce::AudioBuffer<float>& device, int start, int numFrames) noexcept
{
    const int produced = sameRate ? numFrames : inputConverters[0]->calcOutputNum (numFrames);

    // numFrames must stay below the scratch size so that the last element, the guard, is not
    // written. On refusal the queue is left unchanged and this slice's input is dropped.
    if (inputQueued + produced > inputQueue.getNumSamples() || numFrames >= (int) deviceScratch.size())
    {
        VQX_CHECK_FAILED ("convertInputSamples");
        return;
    }

    if (sameRate)
    {
        for (int c = 0; c < numInputs; ++c)
            inputQueue.copyFrom (c, inputQueued, device, c, start, numFrames);
    }
    else
    {
        auto source = framesOf (device, start, numFrames);
        auto destination = framesOf (inputQueue, inputQueued, produced);

        for (int g = 0; g < (int) inputConverters.size(); ++g)
        {
            // With six inputs, group 1 starts at channel 4 and carries 2 channels.
            const int first = g * kLanes;
            const int count = std::min (kLanes, numInputs - first);
            SimdAudioBufferConverter::fromAudioSampleBuffer (deviceScratch.data(), source, numFrames, first, count);
            // Each group has to yield the count predicted by the first converter, because one
            // inputQueued serves all channels.
            if (inputConverters[(size_t) g]->convertSpecifyingInputNum (deviceScratch.data(), internalScratch.data(),
                                                                         numFrames)
                != produced)
                VQX_CHECK_FAILED ("convertInputSamples");
            SimdAudioBufferConverter::toAudioSampleBuffer (destination, internalScratch.data(), produced, first, count);
        }
    }

    inputQueued += produced;
}

template <typename FrameType>
void FixedFsAudioProcessor<FrameType>::renderIntoOutputQueue (juce::MidiBuffer& midi) noexcept
{
    // Zeroes the frames ahead of a short input and the channels that have no input at all.
    graphBuffer.clear();

    if (numInputs > 0)
    {
        // Too few input frames (right after preparation, or after a block
        // size change at 44,100 Hz): silence goes first.
        const int available = std::min (inputQueued, graphBlock);
        const int silent = graphBlock - available;
        // Places the queued frames at the end of the block. With 300 available and a graphBlock of
        // 471, frames 0 to 170 stay silent and the input fills 171 to 470.
        for (int c = 0; c < numInputs; ++c)
            graphBuffer.copyFrom (c, silent, inputQueue, c, 0, available);
        dropFront (inputQueue, numInputs, available, inputQueued - available);
        inputQueued -= available;
    }

    renderGraphBlock (graphBuffer, midi);

    for (int c = 0; c < numOutputs; ++c)
        outputQueue.copyFrom (c, outputQueued, graphBuffer, c, 0, graphBlock);
    outputQueued += graphBlock;
}

template <typename FrameType>
void FixedFsAudioProcessor<FrameType>::pullOutput (juce::AudioBuffer<float>& device, int start, int numFrames,
                                                   int numInternal) noexcept
{
    if (sameRate)
    {
        for (int c = 0; c < numOutputs; ++c)
            device.copyFrom (c, start, outputQueue, c, 0, numFrames);
    }
    else if (numOutputs == 0)
    {
        // Nothing to hear; the pace converter still consumes the frames.
        std::fill (internalScratch.begin(), internalScratch.begin() + numInternal, FrameType());
        outputConverters[0]->convertSpecifyingOutputNum (internalScratch.data(), deviceScratch.data(), numFrames);
    }
    else
    {
        auto destination = framesOf (device, start, numFrames);

        for (int g = 0; g < (int) outputConverters.size(); ++g)
        {
            const int first = g * kLanes;
            const int count = std::min (kLanes, numOutputs - first);
            SimdAudioBufferConverter::fromAudioSampleBuffer (internalScratch.data(), outputQueue, numInternal, first,
                                                             count);
            // The converter must consume exactly the frames removed from the queue below, or the
            // two would fall out of step and later slices would repeat or skip frames.
            if (outputConverters[(size_t) g]->convertSpecifyingOutputNum (internalScratch.data(), deviceScratch.data(),
                                                                           numFrames)
                != numInternal)
                VQX_CHECK_FAILED ("convertOutputSamples");
            SimdAudioBufferConverter::toAudioSampleBuffer (destination, deviceScratch.data(), numFrames, first, count);
        }
    }

    // Moves the leftover frames to the front, where the next slice starts reading. This needs the
    // old outputQueued, so the count is lowered afterwards.
    dropFront (outputQueue, numOutputs, numInternal, outputQueued - numInternal);
    outputQueued -= numInternal;
}

template <typename FrameType>
void FixedFsAudioProcessor<FrameType>::checkGuards() noexcept
{
    // Both last elements were zeroed in prepareToPlay and lie beyond what the conversions should
    // fill, so a value there shows that a write ran to the end.
    const bool overrun = (! internalScratch.empty() && internalScratch.back()[0] != 0.0f)
                      || (! deviceScratch.empty() && deviceScratch.back()[0] != 0.0f);
    if (overrun)
        VQX_CHECK_FAILED ("processBlock");
}

// The template's bodies are in this source file, so another frame type would need its own
// instantiation here to link.
template class FixedFsAudioProcessor<Float4>;

} // namespace vqxfrm
