#include "OfflinePlayerRender.h"

#include "Source/Audio/AudioGraph/AudioGraphConnectedToDevice.h"
#include "Source/Platform/AudioSession/ScriptedAudioSession.h"
#include "Source/Platform/AudioUnit/AudioPlatform.h"
#include "Source/Platform/AudioUnit/OfflineAudioUnit.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace vqxfrm
{

namespace
{
constexpr double kGraphRate = 44100.0;
constexpr int kGraphBlock = 256;
constexpr int kOutputChannels = 2;
} // namespace

// The graph: the player unit straight to the output.
class OfflinePlayerRender::PlayerGraph : public AudioGraphConnectedToDevice
{
public:
    PlayerGraph()
    {
        setPlayConfigDetails (0, kOutputChannels, kGraphRate, kGraphBlock);
        audioOutputNode = addNode (std::make_unique<AudioGraphIOProcessor> (AudioGraphIOProcessor::audioOutputNode));
        // The unit posts to the process-wide callbacker: the framework's graph
        // may keep the unit alive in its last render sequence until the graph
        // base goes, after the graph's own callbacker.
        playerNode = addNode (std::make_unique<AudioPlayerUnit> (nullptr));
        player = static_cast<AudioPlayerUnit*> (playerNode->getProcessor());
        connectNodes();
    }

    ~PlayerGraph() override
    {
        disconnectFromDevice();
        // The thread that pulled was the audio thread until now; with the
        // device stopped, objects released from here on are deleted at once.
        SystemThreadIdentifier::clearAudioThreadId();
    }

    void connectNodes() override
    {
        for (int channel = 0; channel < kOutputChannels; ++channel)
            addConnection ({ { playerNode->nodeID, channel }, { audioOutputNode->nodeID, channel } });
    }

    AudioPlayerUnit* player = nullptr;

private:
    Node::Ptr playerNode;
};

OfflinePlayerRender::OfflinePlayerRender (double deviceRateIn, int blockFramesIn)
    : deviceRate (deviceRateIn), blockFrames (blockFramesIn),
      session (std::make_shared<platform::ScriptedAudioSession>()),
      units (std::make_shared<platform::OfflineAudioUnitBackend>())
{
    session->setHardwareSampleRates ({ deviceRate });
    session->setFixedIOBufferFrames (blockFrames);
    platform::AudioPlatform::useOffline (session, units);

    graph = std::make_unique<PlayerGraph>();
    unit = graph->player;
    graph->connectToDevice();

    if (graph->getDeviceManager() == nullptr || graph->getDeviceManager()->getCurrentAudioDevice() == nullptr)
        error = "no output device opened";
    else if (! graph->getFixedRateWrapper()->isPrepared())
        error = graph->getFixedRateWrapper()->getLastError();
    else if ((output = units->getCurrentUnit()) == nullptr)
        error = "the output unit was not created";
}

OfflinePlayerRender::~OfflinePlayerRender()
{
    graph.reset();
}

bool OfflinePlayerRender::isRendering() const
{
    return error.isEmpty() && output != nullptr;
}

bool OfflinePlayerRender::isPlayPositionReady()
{
    auto& state = unit->getCore().getState();
    StereoAudioSourcePtr<> source;
    source.takeFrom (state.source);
    if (source.get() == nullptr || ! state.playing.load())
        return true;

    // The whole next block must be buffered, not only its first frame: a
    // block spans up to two pages, and one not yet decoded would be silence.
    const bool backwards = state.reverse.load();
    const int position = state.playingPos.load();
    const int span = (int) std::ceil (blockFrames * kGraphRate / deviceRate) + kGraphBlock;
    const int last = std::clamp (backwards ? position - span : position + span, 0, std::max (source->getLength() - 1, 0));
    return source->isReady (position, backwards) && source->isReady (last, backwards);
}

bool OfflinePlayerRender::pull (std::vector<std::int16_t>& frames, bool waitForBuffering, int timeoutMs)
{
    if (! isRendering())
        return false;

    if (waitForBuffering)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (! isPlayPositionReady())
        {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    frames = output->pull (static_cast<std::uint32_t> (blockFrames));
    return ! frames.empty();
}

} // namespace vqxfrm

namespace vqxfrm
{

bool OfflinePlayerRender::pullNow (std::int16_t* destination) noexcept
{
    return output != nullptr
        && output->pull (static_cast<std::uint32_t> (blockFrames), destination) == platform::kAudioNoError;
}

} // namespace vqxfrm
