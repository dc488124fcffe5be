/*
 * Renders a stereo signal through one effect unit offline, using the real audio graph on a
 * scripted session. The graph runs source, insert, capture, output, and each renderBlock pulls one
 * block through it on the calling thread. The captured length doubles as the clock that gives
 * traced events their frame. Setup order matters: the offline platform is installed before the
 * graph connects, and the unit is attached in between.
 */
#include "FxRenderer.h"

#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/Platform/AudioSession/ScriptedAudioSession.h"
#include "Source/Platform/AudioUnit/AudioPlatform.h"
#include "Source/Platform/AudioUnit/OfflineAudioUnit.h"

#include <algorithm>

namespace vqxfrm::djfx
{

namespace
{
// Plays a stereo signal held in memory, then silence.
class SignalSource : public IAudioProcessUnit
{
public:
    // Both channels must have the same length, because processBlock measures only the left one.
    SignalSource (std::vector<float> l, std::vector<float> r)
        : IAudioProcessUnit (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          left (std::move (l)), right (std::move (r))
    {
    }

    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        const int n = buffer.getNumSamples();
        buffer.clear();
        const auto available = (long long) left.size() - read;
        // Past the end the difference turns negative and the clamp makes it 0, leaving the cleared
        // buffer as silence. With 1000 frames and blocks of 256, the fourth block copies 232
        // frames.
        const int count = (int) std::clamp<long long> (available, 0, n);
        if (count > 0 && buffer.getNumChannels() >= 2)
        {
            buffer.copyFrom (0, 0, left.data() + read, count);
            buffer.copyFrom (1, 0, right.data() + read, count);
        }
        read += n;
    }

private:
    std::vector<float> left, right;
    long long read = 0;
};

// Keeps what passes through it, in float.
class Capture : public IAudioProcessUnit
{
public:
    explicit Capture (size_t capacity)
        : IAudioProcessUnit (BusesProperties()
                                 .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                 .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        // Reserved up front because processBlock fills only existing room and drops what goes
        // beyond it.
        left.reserve (capacity);
        right.reserve (capacity);
    }

    void prepareToPlay (double, int) override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        if (buffer.getNumChannels() < 2)
            return;
        const int n = buffer.getNumSamples();
        const auto room = left.capacity() - left.size();
        const int count = (int) std::min<size_t> ((size_t) n, room);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + count);
        right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + count);
    }

    std::vector<float> left, right;
};
} // namespace

class FxRenderer::Graph : public AudioGraphConnectedToDevice
{
public:
    Graph (int position, std::vector<float> l, std::vector<float> r, size_t capacity, int block)
    {
        setPlayConfigDetails (0, 2, kRate, block);
        outputNode = addNode (std::make_unique<AudioGraphIOProcessor> (AudioGraphIOProcessor::audioOutputNode));
        sourceNode = addNode (std::make_unique<SignalSource> (std::move (l), std::move (r)));
        insertNode = addNode (std::make_unique<FxUnitProcessor> (position, 0));
        captureNode = addNode (std::make_unique<Capture> (capacity));
        // These plain pointers stay valid because the node members keep the processors alive as
        // long as the graph.
        insert = static_cast<FxUnitProcessor*> (insertNode->getProcessor());
        capture = static_cast<Capture*> (captureNode->getProcessor());
        connectNodes();
    }

    ~Graph() override
    {
        disconnectFromDevice();
        SystemThreadIdentifier::clearAudioThreadId();
    }

    void connectNodes() override
    {
        // Three links per channel put the capture directly behind the insert, so it records the
        // effect's output.
        for (int channel = 0; channel < 2; ++channel)
        {
            addConnection ({ { sourceNode->nodeID, channel }, { insertNode->nodeID, channel } });
            addConnection ({ { insertNode->nodeID, channel }, { captureNode->nodeID, channel } });
            addConnection ({ { captureNode->nodeID, channel }, { outputNode->nodeID, channel } });
        }
    }

    FxUnitProcessor* insert = nullptr;
    Capture* capture = nullptr;

private:
    Node::Ptr outputNode, sourceNode, insertNode, captureNode;
};

FxRenderer::FxRenderer (Family family, int insertPosition, int block, std::vector<float> left,
                        std::vector<float> right, std::vector<FxEvent>& log)
    : blockFrames (block),
      session (std::make_shared<platform::ScriptedAudioSession>()),
      units (std::make_shared<platform::OfflineAudioUnitBackend>()),
      layerIndex (layerIndexOf (family)), events (log), frames ((size_t) block * 2)
{
    session->setHardwareSampleRates ({ kRate });
    session->setFixedIOBufferFrames (blockFrames);
    // Must come before connectToDevice, so that the device opens on the scripted session with its
    // fixed rate and block size.
    platform::AudioPlatform::useOffline (session, units);

    // Taken before left is moved away on the next line. The extra block leaves room for a last
    // block that runs past the signal.
    const size_t capacity = left.size() + (size_t) block;
    graph = std::make_unique<Graph> (insertPosition, std::move (left), std::move (right), capacity, block);
    // The unit works with the graph's callbacker and caller, so the graph has to exist first.
    unit = makeUnit (family, graph->getCallbacker(), graph->getPreRenderCaller());
    graph->insert->attachEffectUnit (unit.get(), 0);
    graph->connectToDevice();

    // The first failing check sets the message. output is assigned only in the last one, once the
    // device and the rate wrapper are in order.
    if (graph->getDeviceManager() == nullptr || graph->getDeviceManager()->getCurrentAudioDevice() == nullptr)
        error = "no output device opened";
    else if (! graph->getFixedRateWrapper()->isPrepared())
        error = graph->getFixedRateWrapper()->getLastError();
    else if ((output = units->getCurrentUnit()) == nullptr)
        error = "the output unit was not created";
}

FxRenderer::~FxRenderer()
{
    // The graph (and with it the engine client that runs the BPM manager)
    // stops before the unit goes.
    graph->disconnectFromDevice();
    // The unit was given pointers from the graph, so it is released before the graph that supplied
    // them.
    unit.reset();
    graph.reset();
}

// Call this after an effect has been selected, since it wraps whatever the requested slot holds;
// an empty slot gives false.
bool FxRenderer::traceSelectedEffect()
{
    auto& layer = getLayer();
    const int slot = layer.getRequestedSlot();
    auto* effect = layer.getEffect (slot);
    if (effect == nullptr)
        return false;
    // Rendering and selecting share this thread: the slot is not running.
    layer.setEffect (slot, new TracedEffect (effect, position, events));
    return true;
}

bool FxRenderer::renderBlock()
{
    // Set before the pull, because the traced effects read it while the block is being processed.
    position.blockStart.store (getRenderedFrames(), std::memory_order_relaxed);
    if (output == nullptr || output->pull ((std::uint32_t) blockFrames, frames.data()) != platform::kAudioNoError)
        return false;
    // The callbacker's timer function is called by hand after each block, which ties its work to
    // rendered blocks instead of elapsed time.
    if (auto* callbacker = graph->getCallbacker())
        callbacker->timerCallback();
    return true;
}

long long FxRenderer::getRenderedFrames() const noexcept
{
    // Counts captured frames, so it moves on only when a block has passed through the capture.
    return (long long) graph->capture->left.size();
}

// The reference points into the graph: later blocks extend the vector, and it ends with the
// renderer.
const std::vector<float>& FxRenderer::getLeft() const noexcept
{
    return graph->capture->left;
}

const std::vector<float>& FxRenderer::getRight() const noexcept
{
    return graph->capture->right;
}

} // namespace vqxfrm::djfx
