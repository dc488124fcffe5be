#pragma once

#include "DeviceManager.h"
#include "FWUpdater.h"
#include "FirmwareLink.h"
#include "ModelMap.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace djplay
{

// What tells the two updatable controllers apart.
struct FWModel
{
    juce::String controllerName;    // registry name, also the disconnection test
    juce::String imagePattern;      // latest-image search in the documents folder
    std::uint32_t firstRegionStart; // the second region is 0x1D0000, 0x1000 bytes for both
    int unitBytes;                  // image bytes per data unit
    bool nibbleUnits;               // nibble pairs; otherwise five 7-bit bytes per four
    bool pollSilenceAfterLastByteFails;
    ModelMap::Model mapModel;       // the map a connection must have been made with

    // Payload bytes of a data unit of `count` image bytes, the 03 included.
    int unitPayloadBytes (int count) const;
    // The count byte of the 07 announcement before a last unit of `count`.
    int lastUnitAnnouncement (int count) const;

    static const FWModel& kzt410();
    static const FWModel& tiko4();
    // The model of a registry name, exactly; null for others.
    static const FWModel* forControllerName (const juce::String& name);
};

// Moves a firmware image's two regions to a controller as system-exclusive
// messages, one at a time, each waiting for the controller's answer: begin
// (00), version check (01, "B"), the region command (08), then per block of
// at most 128 KiB a header (02), data units (03), the last-unit announcement
// (07), the last unit, the byte sum (04) and polls (05) while the controller
// verifies ("C"/"D") until it confirms the block ("E"); 06 ends the
// transfer. Reports version, progress and one final status to its
// listeners (see fwUpdateStatus codes in the implementation).
//
// Time-outs: timer 0 bounds each step (10 s, 30 s for a block's
// verification), timer 1 paces the polls (100 ms). Tests fire them through
// timerCallback.
//
// After a transfer ends (success or failure) the controller is reconnected
// through the link (posted, so the link's owner may be destroyed first).
//
// Threads: message thread only (calls, answers, timers, registry notices).
class ModelFWUpdater : public FWUpdater,
                       public FirmwareLink::Receiver,
                       public juce::MultiTimer,
                       private DeviceManager::Listener
{
public:
    static constexpr int kStepTimer = 0, kPollTimer = 1;
    static constexpr int kStepTimeoutMs = 10000, kVerifyTimeoutMs = 30000, kPollIntervalMs = 100;
    static constexpr std::uint8_t kHeader0 = 0x70, kHeader1 = 0x71, kHeader2 = 0x72, kHeader7 = 0x77;

    // `link` is null when no controller with a map for this model is
    // connected: every request is then refused. Not owned: the updater
    // becomes the link's receiver, and a link that goes first tells it
    // (linkClosed).
    ModelFWUpdater (const FWModel& model, FirmwareLink* link);
    ~ModelFWUpdater() override;

    // Makes the updater of a registry model name ("KZT-410", "KZT-Tiko4")
    // with the connection of that name as its link, when the connection's
    // map was made for that model; otherwise without a link. Null for other
    // names.
    static std::unique_ptr<ModelFWUpdater> forConnectedController (const juce::String& modelName);

    const FWModel& getModel() const noexcept { return model; }

    bool requestVersion() override;
    bool startUpdate (const juce::String& imagePath) override;
    bool startUpdateWithLatestImage() override;
    void cancel() override;

    // An answer of the controller to firmware message `command`: the bytes
    // after the command byte, without the closing F7.
    void handleAnswer (std::uint8_t command, const juce::MemoryBlock& answer) override;
    void linkClosed() override { link = nullptr; }

    void timerCallback (int timerId) override;

    int getState() const noexcept { return state; }

    // The documents folder searched by startUpdateWithLatestImage.
    static juce::File documentsFolder();

private:
    struct Region
    {
        std::uint32_t length = 0, start = 0;
        std::uint8_t command = 0;
        std::uint32_t done = 0, blockRemaining = 0, blockSum = 0;
    };

    void deviceDisconnected (const juce::String& name) override;

    void stopTimers();
    void send (std::uint8_t command, std::initializer_list<std::uint8_t> head, const std::uint8_t* tail = nullptr,
               int tailSize = 0);
    void sendAddressed (std::uint8_t command, std::uint8_t code, std::uint32_t address, std::uint32_t length);
    void sendBlockHeader();
    void sendDataUnit();
    void advance();
    void transferDecision (const juce::MemoryBlock& answer);
    void answerOnHeader0 (const juce::MemoryBlock& answer);
    void answerOnRegion (std::uint8_t command, const juce::MemoryBlock& answer);
    void failVersion();
    void finish (int status);
    void reportVersion (int version, int dateStamp);
    void reportProgress (float progress);

    static bool parseVersionAnswer (const juce::MemoryBlock& answer, int& version, std::uint32_t& dateStamp);

    const FWModel& model;
    FirmwareLink* link;
    int state = 0;
    std::unique_ptr<juce::MemoryBlock> image;
    std::uint32_t imageDateStamp = 0;
    int imageVersion = 0;
    std::vector<Region> regions;
    std::uint32_t totalBytes = 0, sentBytes = 0;
    bool pollAnswered = false;
    bool firmwareModeEntered = false;
    // Cleared by the destructor, so a posted reconnection of a gone
    // updater does nothing.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

} // namespace djplay
