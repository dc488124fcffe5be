#include "MixRenderer.h"

#include "Source/Audio/AudioGraph/AudioGraphConnectedToDevice.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/mixer/DjMixerUnit.h"
#include "Source/Platform/AudioSession/ScriptedAudioSession.h"
#include "Source/Platform/AudioUnit/AudioPlatform.h"
#include "Source/Platform/AudioUnit/OfflineAudioUnit.h"

namespace vqxfrm
{

DirectMixRenderer::DirectMixRenderer (const DjPlayerConfig& config, int frames)
    : blockFrames (frames), buffer (2, frames)
{
    for (int i = 0; i < kDecks; ++i)
    {
        decks.push_back (std::make_unique<DjPlayerUnit> (config));
        decks.back()->prepareToPlay (kRate, blockFrames);
    }
}

DirectMixRenderer::~DirectMixRenderer()
{
    // Objects released from here on are deleted at once.
    SystemThreadIdentifier::clearAudioThreadId();
    decks.clear();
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
    return true;
}

//==============================================================================
// The decks into the mixer's deck inputs, one mixer output pair to the
// device.
class OfflineMixRenderer::DeckGraph : public AudioGraphConnectedToDevice
{
public:
    DeckGraph (const DjPlayerConfig& config, MixOutput out) : outputPair (static_cast<int> (out))
    {
        setPlayConfigDetails (0, 2, kRate, 512);
        outputNode = addNode (std::make_unique<AudioGraphIOProcessor> (AudioGraphIOProcessor::audioOutputNode));
        for (int i = 0; i < kDecks; ++i)
        {
            deckNodes[i] = addNode (std::make_unique<DjPlayerUnit> (config));
            decks[i] = static_cast<DjPlayerUnit*> (deckNodes[i]->getProcessor());
        }
        auto unit = createDjMixerUnit();
        mixer = unit.get();
        mixerNode = addNode (std::move (unit));
        connectNodes();
    }

    ~DeckGraph() override
    {
        disconnectFromDevice();
        SystemThreadIdentifier::clearAudioThreadId();
    }

    void connectNodes() override
    {
        for (int i = 0; i < kDecks; ++i)
            for (int channel = 0; channel < 2; ++channel)
                addConnection ({ { deckNodes[i]->nodeID, channel }, { mixerNode->nodeID, 2 * i + channel } });
        for (int channel = 0; channel < 2; ++channel)
            addConnection ({ { mixerNode->nodeID, 2 * outputPair + channel }, { outputNode->nodeID, channel } });
    }

    DjPlayerUnit* decks[kDecks] = { nullptr, nullptr };
    DjMixerUnit* mixer = nullptr;

private:
    const int outputPair;
    Node::Ptr outputNode;
    Node::Ptr deckNodes[kDecks];
    Node::Ptr mixerNode;
};

OfflineMixRenderer::OfflineMixRenderer (const DjPlayerConfig& config, int frames, MixOutput out)
    : blockFrames (frames),
      session (std::make_shared<platform::ScriptedAudioSession>()),
      units (std::make_shared<platform::OfflineAudioUnitBackend>()),
      frames (static_cast<std::size_t> (frames) * 2)
{
    session->setHardwareSampleRates ({ kRate });
    session->setFixedIOBufferFrames (blockFrames);
    platform::AudioPlatform::useOffline (session, units);

    graph = std::make_unique<DeckGraph> (config, out);
    for (int i = 0; i < kDecks; ++i)
        decks[i] = graph->decks[i];
    mixer = graph->mixer;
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
