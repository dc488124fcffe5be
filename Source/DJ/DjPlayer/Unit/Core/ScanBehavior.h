#pragma once

#include "DjPlayerCore.h"

namespace vqxfrm
{

// One scan speed: the deck plays normally for `playInterval` seconds, then
// jumps by `forwardJump` (forward scan) or `backwardJump` (backward scan)
// seconds, and so on. The fixed speeds below are compared by address.
struct ScanParam : public ExistenceConfirmable
{
    ScanParam (float interval, float forward, float backward) noexcept
        : playInterval (interval), forwardJump (forward), backwardJump (backward)
    {
    }

    float playInterval;
    float forwardJump;
    float backwardJump;
};

// The deck held at speed 0, then about 5, 10, 20, 40, 60, 80, 120 and 160
// times normal speed.
extern const ScanParam kScanParamZero;
extern const ScanParam kScanParamX5;
extern const ScanParam kScanParamX10;
extern const ScanParam kScanParamX20;
extern const ScanParam kScanParamX40;
extern const ScanParam kScanParamX60;
extern const ScanParam kScanParamX80;
extern const ScanParam kScanParamX120;
extern const ScanParam kScanParamX160;

// The parameter of a scan at 0, 5, 10, 20, 40, 60, 80, 120 or 160 times
// normal speed; null for any other speed.
const ScanParam* scanParamForSpeed (double timesNormal) noexcept;

// Fast scan and millisecond search. A scan plays the deck at speed 1 for
// the parameter's interval, jumps at once by its distance, and repeats: a
// routine task checks at the start of every block whether the play head has
// reached the next jump. A jump past the start or the end parks the deck
// there at speed 0 until the scan is stopped or started anew. Millisecond
// search moves the play head 1/150 s when no scan runs.
//
// Threads: req... from any thread; do..., the routine task and canScan on
// the audio thread. The published state reads the scanning flag, the
// parameter and the direction without a lock.
class ScanBehavior : public DjPlayerCore::Behavior
{
public:
    explicit ScanBehavior (DjPlayerCore& core);
    ~ScanBehavior() override;

    // False when the request buffer was full.
    bool reqStartScan (IControlClient* client, bool forward, const ScanParam* param);
    bool reqStopScan (IControlClient* client);
    bool reqMsSearch (IControlClient* client, bool forward);

    void doStartScan (IControlClient* client, bool forward, const ScanParam* param);
    void doStopScan (IControlClient* client);
    void doMsSearch (IControlClient* client, bool forward);

    virtual bool canScan();

    bool isScanning() const noexcept { return scanning.load (std::memory_order_relaxed); }
    bool isForward() const noexcept { return forward.load (std::memory_order_relaxed); }
    const ScanParam* getParam() const noexcept { return param.load (std::memory_order_relaxed); }
    // Scanning with a parameter other than kScanParamZero (the scan owns the
    // speed and the stretch mode then).
    bool isMoving() const noexcept { return isScanning() && getParam() != &kScanParamZero; }
    // 0 not scanning, 1 held with kScanParamZero, 2 forward, 3 backward.
    int getScanMode() const noexcept;

    int getNextTrigger() const noexcept { return nextTrigger; }

private:
    class ScanTaskOnPreRender;

    void moveScanPosition (int position);
    void setSpeed (float speed);
    float sampleRate() const noexcept;

    std::atomic<bool> scanning { false };
    std::atomic<bool> forward { true };
    std::atomic<const ScanParam*> param { &kScanParamZero };
    int jump = 0;
    int interval = 0;
    int nextTrigger = -1;
    ScanTaskOnPreRender* triggerTask = nullptr; // owned by the core's renderer
};

} // namespace vqxfrm
