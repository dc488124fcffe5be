#include "MixRenderer.h"

#include "Source/Audio/AudioGraph/AudioGraphConnectedToDevice.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/Platform/AudioSession/ScriptedAudioSession.h"
#include "Source/Platform/AudioUnit/AudioPlatform.h"
#include "Source/Platform/AudioUnit/OfflineAudioUnit.h"

namespace vqxfrm
{

namespace
{
// The sampler as the DJ system builds it; its clips launch at once, as no
// tempo master leads in a mix script.
std::unique_ptr<MultiTrackPlayerUnit> makeSampler()
{
    MultiTrackPlayerConfig config;
    config.driveLocalSyncManager = true;
    auto sampler = std::make_unique<MultiTrackPlayerUnit> (
        config, std::make_unique<LocalSyncManager> (&AudioThreadCallbacker::getDefault()));
    sampler->initialize();
    return sampler;
}

// Master-out pairs 0 and 1 of the sampler's six outputs.
constexpr int kSamplerMasterOuts[2][2] = { { 2, 4 }, { 3, 5 } };
} // namespace

DirectMixRenderer::DirectMixRenderer (const DjPlayerConfig& config, int frames)
    : blockFrames (frames), buffer (2, frames), samplerBuffer (6, frames)
{
    for (int i = 0; i < kDecks; ++i)
    {
        decks.push_back (std::make_unique<DjPlayerUnit> (config));
        decks.back()->prepareToPlay (kRate, blockFrames);
    }
    sampler = makeSampler();
    sampler->prepareToPlay (kRate, blockFrames);
}

DirectMixRenderer::~DirectMixRenderer()
{
    // Objects released from here on are deleted at once.
    SystemThreadIdentifier::clearAudioThreadId();
    decks.clear();
    sampler.reset();
}

bool DirectMixRenderer::renderBlock (float* left, float* right)
{
    std::fill (left, left + blockFrames, 0.0f);
    std::fill (right, right + blockFrames, 0.0f);
    for (auto& deck : decks)
    {
        deck->processBlock (buffer, midi);
        const float* l = buffer.getReadPointer (0);
        const float* r = buffer.getReadPointer (1);
        for (int i = 0; i < blockFrames; ++i)
        {
            left[i] += l[i];
            right[i] += r[i];
        }
    }

    samplerBuffer.clear();
    sampler->processBlock (samplerBuffer, midi);
    for (int side = 0; side < 2; ++side)
    {
        float* out = side == 0 ? left : right;
        for (const int channel : kSamplerMasterOuts[side])
        {
            const float* in = samplerBuffer.getReadPointer (channel);
            for (int i = 0; i < blockFrames; ++i)
                out[i] += in[i];
        }
    }
    return true;
}

//==============================================================================
// Both decks straight to the output; the graph sums connections that meet
// at one output channel.
class OfflineMixRenderer::DeckGraph : public AudioGraphConnectedToDevice
{
public:
    explicit DeckGraph (const DjPlayerConfig& config)
    {
        setPlayConfigDetails (0, 2, kRate, 512);
        outputNode = addNode (std::make_unique<AudioGraphIOProcessor> (AudioGraphIOProcessor::audioOutputNode));
        for (int i = 0; i < kDecks; ++i)
        {
            deckNodes[i] = addNode (std::make_unique<DjPlayerUnit> (config));
            decks[i] = static_cast<DjPlayerUnit*> (deckNodes[i]->getProcessor());
        }
        samplerNode = addNode (makeSampler());
        sampler = static_cast<MultiTrackPlayerUnit*> (samplerNode->getProcessor());
        connectNodes();
    }

    ~DeckGraph() override
    {
        disconnectFromDevice();
        SystemThreadIdentifier::clearAudioThreadId();
    }

    void connectNodes() override
    {
        for (auto& node : deckNodes)
            for (int channel = 0; channel < 2; ++channel)
                addConnection ({ { node->nodeID, channel }, { outputNode->nodeID, channel } });
        for (int side = 0; side < 2; ++side)
            for (const int channel : kSamplerMasterOuts[side])
                addConnection ({ { samplerNode->nodeID, channel }, { outputNode->nodeID, side } });
    }

    DjPlayerUnit* decks[kDecks] = { nullptr, nullptr };
    MultiTrackPlayerUnit* sampler = nullptr;

private:
    Node::Ptr outputNode;
    Node::Ptr deckNodes[kDecks];
    Node::Ptr samplerNode;
};

OfflineMixRenderer::OfflineMixRenderer (const DjPlayerConfig& config, int frames)
    : blockFrames (frames),
      session (std::make_shared<platform::ScriptedAudioSession>()),
      units (std::make_shared<platform::OfflineAudioUnitBackend>()),
      frames (static_cast<std::size_t> (frames) * 2)
{
    session->setHardwareSampleRates ({ kRate });
    session->setFixedIOBufferFrames (blockFrames);
    platform::AudioPlatform::useOffline (session, units);

    graph = std::make_unique<DeckGraph> (config);
    for (int i = 0; i < kDecks; ++i)
        decks[i] = graph->decks[i];
    sampler = graph->sampler;
    graph->connectToDevice();

    if (graph->getDeviceManager() == nullptr || graph->getDeviceManager()->getCurrentAudioDevice() == nullptr)
        error = "no output device opened";
    else if (! graph->getFixedRateWrapper()->isPrepared())
        error = graph->getFixedRateWrapper()->getLastError();
    else if ((output = units->getCurrentUnit()) == nullptr)
        error = "the output unit was not created";
}

OfflineMixRenderer::~OfflineMixRenderer()
{
    graph.reset();
}

bool OfflineMixRenderer::renderBlock (float* left, float* right)
{
    if (output == nullptr
        || output->pull (static_cast<std::uint32_t> (blockFrames), frames.data()) != platform::kAudioNoError)
        return false;
    for (int i = 0; i < blockFrames; ++i)
    {
        left[i] = frames[static_cast<std::size_t> (2 * i)] / 32768.0f;
        right[i] = frames[static_cast<std::size_t> (2 * i + 1)] / 32768.0f;
    }
    return true;
}

} // namespace vqxfrm
