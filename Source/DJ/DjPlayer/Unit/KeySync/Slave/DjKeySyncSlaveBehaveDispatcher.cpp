/*
 * Runs a small state machine for key sync on a deck. Each doKeySync picks one of three behaviours
 * from the manager's answers, the master head and the nomination, runs it if it differs from the
 * current one, then derives the public state from the behaviour now in place. Nominations arrive
 * separately through a message thread task and only set a flag that the next doKeySync reads. The
 * fields shared between these paths are atomics, and without a live manager nothing is switched.
 */
#include "DjKeySyncSlaveBehaveDispatcher.h"

#include "KeySyncBehavior.h"

#include "Source/Audio/Messaging/MessageThreadExecutor.h"
#include "Source/Common/Tools/CheckMessage.h"

namespace vqxfrm
{

DjKeySyncSlaveBehaveDispatcher::DjKeySyncSlaveBehaveDispatcher (DjPlayerCore& coreIn) : Behavior (coreIn)
{
    // Do-nothing comes first and becomes current, which matches the initial off state. It has the
    // same class as the default unsyncable behaviour, so the two are told apart by pointer alone.
    doNothingBehavior = std::make_unique<KeyUnsyncableBehavior> (core);
    current.store (doNothingBehavior.get());
    syncBehavior = createKeySyncBehavior();
    unsyncableBehavior = createKeyUnsyncableBehavior();
}

DjKeySyncSlaveBehaveDispatcher::~DjKeySyncSlaveBehaveDispatcher()
{
    // Cleared first so that current never points at a destroyed behaviour.
    current.store (nullptr);
    unsyncableBehavior.reset();
    syncBehavior.reset();
    doNothingBehavior.reset();
}

std::unique_ptr<DjKeySyncSlaveBehavior> DjKeySyncSlaveBehaveDispatcher::createKeySyncBehavior()
{
    return std::make_unique<KeySyncBehavior> (core);
}

std::unique_ptr<DjKeySyncSlaveBehavior> DjKeySyncSlaveBehaveDispatcher::createKeyUnsyncableBehavior()
{
    return std::make_unique<KeyUnsyncableBehavior> (core);
}

void DjKeySyncSlaveBehaveDispatcher::setKeySyncSlaveManager (IKeySyncSlaveManager* m)
{
    if (m != nullptr && ! ExistenceConfirmable::confirm (m))
    {
        VQX_CHECK_FAILED ("setKeySyncSlaveManager");
        return;
    }
    manager.store (m);
}

bool DjKeySyncSlaveBehaveDispatcher::canRunAsKeySyncSlave()
{
    auto* m = manager.load();
    if (! ExistenceConfirmable::confirm (m))
    {
        VQX_CHECK_FAILED ("canRunAsKeySyncSlave");
        return false;
    }
    if (! ExistenceConfirmable::confirm (&playerState) || ! playerState.hasAudioSource())
        return false;
    const std::uint16_t own = KeyWheel::toWord (playerState.orientedKeyCode.load (std::memory_order_relaxed));
    if (! KeyWheel::isKeyNumber (KeyWheel::numberOf (own)))
        return false;
    if (! m->isSlaveKeySyncOn (this))
        return false;

    // Two targets in one mode: only a deck in that mode can aim at them.
    const auto targets = m->getTargetKeyList (this);
    if (targets.codes != nullptr && targets.count >= 2)
    {
        if (targets.count > 2)
            VQX_CHECK_FAILED ("canRunAsKeySyncSlave");
        // With targets 8A and 9A a deck in 8B is turned down, while 8A and 8B suit either mode. A
        // single target is not tested for mode, and entries past the second are ignored.
        const int mode = KeyWheel::modeOf (targets.codes[0]);
        if (mode == KeyWheel::modeOf (targets.codes[1]) && mode != KeyWheel::modeOf (own))
            return false;
    }
    return true;
}

void DjKeySyncSlaveBehaveDispatcher::nominateAsKeySyncSlave (bool nominate)
{
    class NominateTask : public AudioThreadCallbackTask
    {
    public:
        NominateTask (DjKeySyncSlaveBehaveDispatcher* d, bool n) noexcept : dispatcher (d), nominate (n) {}
        void execute() override
        {
            if (ExistenceConfirmable::confirm (dispatcher))
                dispatcher->applyNomination (nominate);
            else
                VQX_CHECK_FAILED ("nominateAsKeySyncSlave");
        }

    private:
        DjKeySyncSlaveBehaveDispatcher* dispatcher;
        bool nominate;
    };

    if (! MessageThreadExecutor::post<NominateTask> (core.getAudioThreadCallbacker(), this, nominate))
        VQX_CHECK_FAILED ("nominateAsKeySyncSlave");
}

void DjKeySyncSlaveBehaveDispatcher::applyNomination (bool nominate)
{
    auto* m = manager.load();
    if (! ExistenceConfirmable::confirm (m))
    {
        VQX_CHECK_FAILED ("nominateAsKeySyncSlave");
        return;
    }
    // Only a nomination has to qualify; a withdrawal skips the test so that a deck which can no
    // longer follow can still stop.
    if (nominate && ! canRunAsKeySyncSlave())
        return;
    // Stored before the manager is told, so isNominated already gives the new answer inside
    // nominateSlave.
    nominated.store (nominate);
    m->nominateSlave (this, nominate);
}

DjKeySyncSlaveBehavior* DjKeySyncSlaveBehaveDispatcher::chooseBehavior (IKeySyncSlaveManager* m)
{
    if (m->decidesForSlave (this))
    {
        // While the manager decides, the deck's own nomination is dropped, so an old one does not
        // take effect when the manager hands the choice back.
        nominated.store (false);
        if (! m->isSlaveKeySyncOn (this))
            return doNothingBehavior.get();
        return m->canSlaveFollow (this) ? syncBehavior.get() : unsyncableBehavior.get();
    }

    const auto* head = masterHead.load();
    // Losing the source, the key or a leading master also cancels the nomination; following again
    // later takes a new one.
    if (! canRunAsKeySyncSlave() || head == nullptr || ! head->master)
    {
        nominated.store (false);
        return doNothingBehavior.get();
    }
    // A deck that could follow but is not nominated gets the unsyncable behaviour, which
    // checkCurrentState reports as waiting or unsyncable.
    return nominated.load() ? syncBehavior.get() : unsyncableBehavior.get();
}

void DjKeySyncSlaveBehaveDispatcher::changeBehaviorIfNeeded (DjKeySyncSlaveBehavior* chosen, IKeySyncSlaveManager* m)
{
    if (! ExistenceConfirmable::confirm (chosen))
    {
        VQX_CHECK_FAILED ("changeBehaviorIfNeeded");
        return;
    }
    // An unchanged choice ends here, so repeated doKeySync calls do not ask for the same shift
    // again and again.
    if (chosen == current.load())
        return;

    current.store (chosen);
    const std::uint16_t code = chosen->doKeySync (masterHead.load(), m->getTargetKeyList (this));
    if (code != syncedKeyCode.load())
    {
        syncedKeyCode.store (code);
        // At this point getKeySyncState still gives the previous state, because doKeySync stores
        // the new one only after this method returns.
        m->onSyncedKeyChanged (this);
    }
}

std::int32_t DjKeySyncSlaveBehaveDispatcher::checkCurrentState (IKeySyncSlaveManager* m)
{
    auto* now = current.load();
    if (now == doNothingBehavior.get())
        return kStateOff;
    if (now == syncBehavior.get())
        return kStateSynced;
    if (! ExistenceConfirmable::confirm (m))
    {
        VQX_CHECK_FAILED ("checkCurrentState");
        return kStateOff;
    }
    return m->isSlaveWaiting (this, masterHead.load()) ? kStateWaiting : kStateUnsyncable;
}

void DjKeySyncSlaveBehaveDispatcher::doKeySync()
{
    auto* m = manager.load();
    if (! ExistenceConfirmable::confirm (m))
    {
        VQX_CHECK_FAILED ("doKeySync");
        return;
    }

    changeBehaviorIfNeeded (chooseBehavior (m), m);

    // Worked out on every call, even without a switch, since the manager's waiting answer can move
    // the state between 0 and 2 under the same behaviour.
    const std::int32_t now = checkCurrentState (m);
    if (now == state.load())
        return;
    // Stored before the notification so that listeners read the new state.
    state.store (now);
    core.notifyDeck<&IDjPlayerCoreListener::onKeySyncStateChanged> (nullptr);
}

void DjKeySyncSlaveBehaveDispatcher::forward (IControlClient* client, IDjPlayerState* s)
{
    // A missing manager is passed over quietly here, as deck changes may arrive while none is
    // wired.
    if (auto* m = manager.load(); ExistenceConfirmable::confirm (m))
        m->onSlaveStatChanged (this, client, s);
}

void DjKeySyncSlaveBehaveDispatcher::onHotCueLaunched (IControlClient* client, IDjPlayerState* s, int hotCue,
                                                       int keyChanged)
{
    // Launches that left the key alone are not passed on.
    if (keyChanged == 0)
        return;
    if (auto* m = manager.load(); ExistenceConfirmable::confirm (m))
        m->onSlaveFlagChanged (this, client, s, hotCue);
}

} // namespace vqxfrm
