#include "DjPlayerUnit.h"

#include "Core/DjPlayerCore.h"
#include "Core/DjPlayerQuantizePolicy.h"
#include "Core/BeatSearchBehavior.h"
#include "Core/ScanBehavior.h"
#include "Censor/ActiveCensorBehavior.h"
#include "Controller/ControllerPerformanceBehavior.h"
#include "Cue/ActiveLoopBehavior.h"
#include "Cue/AutoCueBehavior.h"
#include "DVS/DVSBehavior.h"
#include "DjPlayerUnitSourceLoader.h"
#include "KeySync/Master/DjKeySyncMasterBehavior.h"
#include "KeySync/Slave/DjKeySyncSlaveBehaveDispatcher.h"
#include "Slicer/SlicerBehavior.h"
#include "Slip/SlipBehavior.h"
#include "Cue/CueBehaveDispatcher.h"
#include "State/DjPlayerUnitStatBroadcaster.h"
#include "State/DjPlayerUnitState.h"
#include "Stretch/StretchBehavior.h"
#include "Sync/Master/DjSyncMasterBehavior.h"
#include "Sync/Slave/DjSyncSlaveBehaveDispatcher.h"

#include "Source/Audio/Player/AutoGain/AutoGainAdjuster.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/IDjPlayerStatListener.h"
#include "Source/DJ/DjPlayer/Others/DjPlayerRepository.h"
#include "Source/DJ/DjPlayer/Others/PlayHistoryRegisterer.h"

#include <algorithm>
#include <cstring>

namespace vqxfrm
{

DjPlayerUnit::DjPlayerUnit (const DjPlayerConfig& configIn)
    // A timecode deck takes the turntable's two channels on its input.
    : IAudioProcessUnit (configIn.dvsSwitch
                             ? BusesProperties()
                                   .withInput ("Timecode", juce::AudioChannelSet::stereo(), true)
                                   .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                             : BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      config (configIn)
{
    build();
}

void DjPlayerUnit::build()
{
    // The play state with the configuration's output wait state, then the
    // core over it.
    auto state = std::make_unique<DjPlayerState> (config.createOutputWaitState());
    core = std::make_unique<DjPlayerCore> (std::move (state), config);

    playState = &core->getDjState();
    outputWaitState = playState->getOutputWaitState();
    if (! ExistenceConfirmable::confirm (playState) || ! ExistenceConfirmable::confirm (outputWaitState))
    {
        VQX_CHECK_FAILED ("DjPlayerUnit");
        return;
    }

    // The published state and the broadcaster that tells listeners about
    // every change, before any behaviour can raise one.
    publishedState = std::make_unique<DjPlayerUnitState> (*core);
    statBroadcaster = std::make_unique<DjPlayerUnitStatBroadcaster> (publishedState.get());
    core->setStatListener (statBroadcaster.get());
    // The deck's own listeners hear the core's events at once, on the
    // audio thread; they are registered once the deck is wired.
    syncStatBroadcaster = std::make_unique<DjPlayerUnitStatBroadcaster> (publishedState.get());

    quantizePolicy.reset (config.createQuantizePolicy());
    core->setQuantizePolicyObject (quantizePolicy.get());

    // The controller hooks first: their start-of-block hook runs before
    // every other behaviour's routine task.
    controllerPerformance = std::make_unique<ControllerPerformanceBehavior> (*core);

    cueBehaveDispatcher = std::make_unique<CueBehaveDispatcher> (*core);
    core->setCueBehaveDispatcher (cueBehaveDispatcher.get());
    cueBehavior.reset (config.createCueBehavior (*core));
    quantizedCueBehavior.reset (config.createQuantizedCueBehavior (*core));
    // Quantise is off when a deck is built: the plain behaviour goes in, at
    // once (nothing renders yet), so that a load before the first block
    // already finds it.
    cueBehaveDispatcher->doSetBehavior (cueBehavior.get());

    stretchBehavior.reset (config.createStretchBehavior (*core));
    core->setStretchBehavior (stretchBehavior.get());

    // The follower side of sync, with its per-block step as a pre-render
    // task: after the commands and the vinyl ramp, before the slicer and the
    // rendering.
    syncSlaveDispatcher.reset (config.createSyncSlaveDispatcher (*core));
    core->setSyncSlaveDispatcher (syncSlaveDispatcher.get());
    {
        class SyncSlaveTask : public RecievableAudioRenderer::TaskOnAudioThread
        {
        public:
            explicit SyncSlaveTask (DjSyncSlaveBehaveDispatcher& d) noexcept : dispatcher (d) {}
            void execute (const Float2*, Float2*, int numSamples) override { dispatcher.doSyncStep (numSamples); }

        private:
            DjSyncSlaveBehaveDispatcher& dispatcher;
        };
        core->addPreRenderRoutineTask (new SyncSlaveTask (*syncSlaveDispatcher));
    }

    slipBehavior.reset (config.createSlipBehavior (*core));
    core->setSlipBehavior (slipBehavior.get());
    slipBehavior->setListener (statBroadcaster.get());
    slipBehavior->setInternalPlayer (syncSlaveDispatcher.get());
    cueBehaveDispatcher->addListener (slipBehavior.get());

    // The master side of sync publishes the follower side as its own; both
    // hear of cue jumps after the slip behaviour.
    syncMasterBehavior = std::make_unique<DjSyncMasterBehavior> (*core);
    syncMasterBehavior->setOwnerSlave (syncSlaveDispatcher.get());
    syncMasterBehavior->priority = ISyncMaster::kDefaultPriority;
    core->setSyncMasterBehavior (syncMasterBehavior.get());
    cueBehaveDispatcher->addListener (syncMasterBehavior.get());
    cueBehaveDispatcher->addListener (syncSlaveDispatcher.get());

    // The slicer runs on the slip behaviour's background player.
    slicerBehavior = std::make_unique<SlicerBehavior> (*core);
    core->setSlicerBehavior (slicerBehavior.get());

    scanBehavior.reset (config.createScanBehavior (*core));
    core->setScanBehavior (scanBehavior.get());
    beatSearchBehavior.reset (config.createBeatSearchBehavior (*core));
    autoCueBehavior.reset (config.createAutoCueBehavior (*core));
    publishedState->setAutoCueBehavior (autoCueBehavior.get());
    activeLoopBehavior.reset (config.createActiveLoopBehavior (*core));
    publishedState->setActiveLoopBehavior (activeLoopBehavior.get());
    activeCensorBehavior.reset (config.createActiveCensorBehavior (*core));

    // Timecode control, only on decks configured for it.
    dvsBehavior.reset (config.createDVSBehavior (*this, *core));
    if (dvsBehavior != nullptr)
        core->setDVSBehavior (dvsBehavior.get());

    // The loader and its collaborators; the broadcaster lets a load waiting
    // for the deck to empty go on.
    auto& loader = publishedState->getSourceLoader();
    loader.setCueBehavior (cueBehaveDispatcher.get());
    loader.setAutoCueBehavior (autoCueBehavior.get());
    loader.setStretchBehavior (stretchBehavior.get());
    loader.setSlipBehavior (slipBehavior.get());
    loader.setSyncSlaveBehavior (syncSlaveDispatcher.get());
    statBroadcaster->setSourceLoader (&loader);

    // The core's events at once on the audio thread: the loader notes jumps
    // during an instant double; the timecode control follows every jump.
    core->setSyncStatListener (syncStatBroadcaster.get());
    syncStatBroadcaster->addListener (&loader.getDeckListener());
    if (dvsBehavior != nullptr)
        syncStatBroadcaster->addListener (dvsBehavior.get());

    // Key sync: the slave face hears the deck's notifications; the master
    // face's key head copies the preference flag and whether the slave face
    // is nominated. A key sync manager is wired in from outside.
    keySyncSlave = std::make_unique<DjKeySyncSlaveBehaveDispatcher> (*core);
    publishedState->setKeySyncSlaveBehavior (keySyncSlave.get());
    statBroadcaster->addListener (keySyncSlave.get());
    keySyncMaster = std::make_unique<DjKeySyncMasterBehavior> (*core, &loader);
    publishedState->setKeySyncMasterBehavior (keySyncMaster.get());
    preferredKeyMaster = new PreferredKeyMasterFlag();
    keySyncMaster->setFlagSources (preferredKeyMaster.get(), new NominatedKeySlaveFlag (keySyncSlave.get()));

    autoGainAdjuster.reset (config.createAutoGainAdjuster());
    loader.setAutoGainAdjuster (autoGainAdjuster.get());
    playHistoryRegisterer = std::make_unique<PlayHistoryRegisterer> (static_cast<std::int32_t> (getSerialNumber()),
                                                                    config.playHistoryDelaySeconds);

    setRateAndBufferSizeDetails (kInitialSampleRate, kInitialBlockSize);
    const int inputs = dvsBehavior != nullptr ? 2 : 0;
    if (getTotalNumInputChannels() != inputs || getTotalNumOutputChannels() != 2)
        setPlayConfigDetails (inputs, 2, kInitialSampleRate, kInitialBlockSize);

    decorator.reset (config.createDecorator (*this));
    if (auto* listener = dynamic_cast<IDjPlayerStatListener*> (decorator.get()))
        statBroadcaster->addListener (listener);

    syncSlaveDispatcher->setSyncSW (config.initialSyncSwitch);

    complete = true;
    DjPlayerRepository::getInstance().regNewUnit (this);
}

DjPlayerUnit::~DjPlayerUnit()
{
    // Leave the list first: nobody may find this deck while it goes.
    DjPlayerRepository::getInstance().unregisterUnit (this);
    stopTimer();
    pendingInstantDouble.reset();
    // Out of the sync managers before any part they call goes.
    if (syncMasterBehavior != nullptr)
        syncMasterBehavior->unregisterFromSyncManager();
    if (syncSlaveDispatcher != nullptr)
        syncSlaveDispatcher->unregisterFromSyncManagers();

    if (auto* listener = dynamic_cast<IDjPlayerStatListener*> (decorator.get()); listener != nullptr && statBroadcaster != nullptr)
        statBroadcaster->removeListener (listener);
    decorator.reset();
    if (statBroadcaster != nullptr && playHistoryRegisterer != nullptr)
        statBroadcaster->removeListener (playHistoryRegisterer.get());
    if (statBroadcaster != nullptr && keySyncSlave != nullptr)
        statBroadcaster->removeListener (keySyncSlave.get());
    keySyncMaster.reset();
    preferredKeyMaster.reset();
    keySyncSlave.reset();
    playHistoryRegisterer.reset();
    if (publishedState != nullptr)
        publishedState->getSourceLoader().setAutoGainAdjuster (nullptr);
    autoGainAdjuster.reset();
    // No source change may reach the loader while the deck goes.
    if (statBroadcaster != nullptr)
        statBroadcaster->setSourceLoader (nullptr);
    activeCensorBehavior.reset();
    if (syncStatBroadcaster != nullptr && dvsBehavior != nullptr)
        syncStatBroadcaster->removeListener (dvsBehavior.get());
    dvsBehavior.reset();
    autoCueBehavior.reset();
    activeLoopBehavior.reset();
    controllerPerformance.reset();
    scanBehavior.reset();
    beatSearchBehavior.reset();
    stretchBehavior.reset();
    slicerBehavior.reset();
    syncMasterBehavior.reset();
    slipBehavior.reset();
    cueBehavior.reset();
    quantizedCueBehavior.reset();
    cueBehaveDispatcher.reset();
    syncSlaveDispatcher.reset();
    core.reset();
    syncStatBroadcaster.reset();
    statBroadcaster.reset();
    publishedState.reset();
    quantizePolicy.reset();
}

IDjPlayerSlicer* DjPlayerUnit::getSlicer()
{
    if (! ExistenceConfirmable::confirm (slicerBehavior.get()))
    {
        VQX_CHECK_FAILED ("getSlicer");
        return nullptr;
    }
    return slicerBehavior.get();
}

void DjPlayerUnit::setPlayHistoryRegistry (IPlayHistoryRegistry* registry)
{
    if (playHistoryRegisterer == nullptr || registry == nullptr)
        return;
    if (! ExistenceConfirmable::confirm (playHistoryRegisterer.get()) || ! ExistenceConfirmable::confirm (registry)
        || statBroadcaster == nullptr)
    {
        VQX_CHECK_FAILED ("setPlayHistoryRegistry");
        return;
    }
    playHistoryRegisterer->setRegistry (registry);
    addDjPlayerStatListener (playHistoryRegisterer.get());
}

void DjPlayerUnit::setAudioAnalysisManager (IAudioAnalysisManager* manager)
{
    auto* loader = getSourceLoader();
    if (! ExistenceConfirmable::confirm (manager) || loader == nullptr)
    {
        VQX_CHECK_FAILED ("setAudioAnalysisManager");
        return;
    }
    loader->setAudioAnalysisManager (manager);
}

void DjPlayerUnit::setPreparedDataManager (IPreparedDataManager* manager)
{
    auto* loader = getSourceLoader();
    if (! ExistenceConfirmable::confirm (manager) || loader == nullptr)
    {
        VQX_CHECK_FAILED ("setPreparedDataManager");
        return;
    }
    loader->setPreparedDataManager (manager);
}

IPreparedDataListener* DjPlayerUnit::getPreparedDataListener()
{
    if (! ExistenceConfirmable::confirm (publishedState.get()))
    {
        VQX_CHECK_FAILED ("getPreparedDataListener");
        return nullptr;
    }
    return &publishedState->getSourceLoader().getPreparedDataListener();
}

IAutoGainControl* DjPlayerUnit::getAutoGainControl()
{
    return autoGainAdjuster.get();
}

void DjPlayerUnit::setPreferredAsKeySyncMaster (bool preferred)
{
    if (auto* flag = preferredKeyMaster.get(); ExistenceConfirmable::confirm (flag))
        flag->set (preferred);
}

IDjPlayerDVS* DjPlayerUnit::getDVS()
{
    return dvsBehavior.get();
}

bool DjPlayerUnit::dvsHolds (int mode) const noexcept
{
    return dvsBehavior != nullptr && static_cast<int> (dvsBehavior->getControlMode()) == mode;
}

IGridEditListener* DjPlayerUnit::getGridEditListener()
{
    return publishedState != nullptr ? &publishedState->getSourceLoader() : nullptr;
}

DjPlayerUnitSourceLoader* DjPlayerUnit::getSourceLoader() const noexcept
{
    return publishedState != nullptr ? &publishedState->getSourceLoader() : nullptr;
}

void DjPlayerUnit::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    if (! ExistenceConfirmable::confirm (core.get()))
        VQX_CHECK_FAILED ("prepareToPlay");
    else
        core->setOutputSampleRateAndBlockSize (static_cast<int> (sampleRate), maximumBlockSize);

    if (ExistenceConfirmable::confirm (autoCueBehavior.get()))
        autoCueBehavior->prepare (static_cast<int> (sampleRate));

    preparedBlockSize = maximumBlockSize;
    if (maximumBlockSize > static_cast<int> (workBuffer.size()))
        workBuffer.assign (static_cast<std::size_t> (maximumBlockSize), Float2());

    setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    const int inputs = dvsBehavior != nullptr ? 2 : 0;
    if (getTotalNumInputChannels() != inputs || getTotalNumOutputChannels() != 2)
        setPlayConfigDetails (inputs, 2, sampleRate, maximumBlockSize);

    if (ExistenceConfirmable::confirm (autoGainAdjuster.get()))
        autoGainAdjuster->prepare (sampleRate, maximumBlockSize);

    if (dvsBehavior != nullptr)
        dvsBehavior->prepareToPlay (sampleRate, maximumBlockSize);
}

void DjPlayerUnit::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int total = buffer.getNumSamples();
    if (total < 1)
    {
        VQX_CHECK_FAILED ("processBlock");
        return;
    }

    const int capacity = static_cast<int> (workBuffer.size());
    auto* left = buffer.getNumChannels() > 0 ? buffer.getWritePointer (0) : nullptr;
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;

    if (! complete || capacity == 0)
    {
        // Not built whole, or not prepared: nothing may render.
        if (left != nullptr)
            std::fill (left, left + total, 0.0f);
        if (right != nullptr)
            std::fill (right, right + total, 0.0f);
        return;
    }

    // A block larger than prepared is rendered in prepared-size pieces
    // instead of growing the buffer here.
    for (int done = 0; done < total;)
    {
        const int count = std::min (capacity, total - done);
        std::memset (static_cast<void*> (workBuffer.data()), 0, sizeof (Float2) * static_cast<std::size_t> (count));
        // A quantised slip end due in this block fires before it renders;
        // the background runs on after it.
        slipBehavior->stopSlipIfNeeded (count);
        if (dvsBehavior != nullptr && left != nullptr && right != nullptr)
        {
            // The timecode arrives in the block's first two channels, which
            // the output overwrites only after this piece has rendered.
            float* input[] = { left + done, right + done };
            juce::AudioBuffer<float> view (input, 2, count); // refers to the block: no storage
            dvsBehavior->processBlock (view, midi);
        }
        core->render (nullptr, workBuffer.data(), count);
        slipBehavior->advanceBackground (count);

        if (ExistenceConfirmable::confirm (autoGainAdjuster.get()))
            autoGainAdjuster->process (workBuffer.data(), count);

        for (int i = 0; i < count; ++i)
        {
            const auto& frame = workBuffer[static_cast<std::size_t> (i)];
            if (left != nullptr)
                left[done + i] = frame.left;
            if (right != nullptr)
                right[done + i] = frame.right;
        }
        done += count;
    }
}

} // namespace vqxfrm
