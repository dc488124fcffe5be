#include "ModelFWUpdater.h"

#include "DeviceMidi.h"
#include "FirmwareImage.h"
#include "Source/Platform/Foundation/AppDirectory.h"

#include <juce_events/juce_events.h>

// Final statuses of a transfer:
//   +1        the last block was confirmed and 06 sent
//   -code     the controller answered "A" with that error code (1..127);
//   -128      "A" with code 0, which would otherwise read as no failure
//   -10       an unusable answer on header 0
//   -11       an answer on a region component that no pending region expects
//   -13       an acknowledgement in a state that waits for none
//   -14       the controller already holds the image's version and date
//   -15       a version answer while no version was asked for
//   -22..-30  no answer in time: -(20 + state), -30 a block's verification
//   -50       a poll went unanswered
//   -80       the controller was disconnected
//   -102..-110 cancelled: -(100 + state)

namespace djplay
{

namespace
{
constexpr std::uint32_t kSecondRegionStart = 0x1D0000, kSecondRegionLength = 0x1000;
constexpr std::uint32_t kFirstRegionLength = 0x80000;
constexpr std::uint32_t kBlockBytes = 0x20000;

const std::uint8_t* bytesOf (const juce::MemoryBlock& block) noexcept
{
    return static_cast<const std::uint8_t*> (block.getData());
}

void appendNibbles (juce::MemoryBlock& out, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const auto nibble = static_cast<std::uint8_t> ((value >> (4 * i)) & 0x0F);
        out.append (&nibble, 1);
    }
}
} // namespace

int FWModel::unitPayloadBytes (int count) const
{
    return 1 + (nibbleUnits ? 2 * count : 5 * ((count + 3) / 4));
}

int FWModel::lastUnitAnnouncement (int count) const
{
    return nibbleUnits ? 2 * count : count + count / 4;
}

const FWModel& FWModel::kzt410()
{
    static const FWModel model { "KZT-410", "kzt410__v*.bin", 0x90000, 64, false, false, ModelMap::Model::kzt410 };
    return model;
}

const FWModel& FWModel::tiko4()
{
    static const FWModel model { "KZT-Tiko4", "kzttiko4__v*.bin", 0xA0000, 18, true, true, ModelMap::Model::kztTiko4 };
    return model;
}

const FWModel* FWModel::forControllerName (const juce::String& name)
{
    if (name == kzt410().controllerName)
        return &kzt410();
    if (name == tiko4().controllerName)
        return &tiko4();
    return nullptr;
}

ModelFWUpdater::ModelFWUpdater (const FWModel& modelIn, FirmwareLink* linkIn) : model (modelIn), link (linkIn)
{
    DeviceManager::getInstance().addListener (this);
    if (link != nullptr)
        link->setReceiver (this);
}

ModelFWUpdater::~ModelFWUpdater()
{
    *alive = false;
    DeviceManager::getInstance().removeListener (this);
    stopTimers();
    if (link != nullptr)
        link->setReceiver (nullptr);
}

std::unique_ptr<ModelFWUpdater> ModelFWUpdater::forConnectedController (const juce::String& modelName)
{
    const auto* model = FWModel::forControllerName (modelName);
    if (model == nullptr)
        return nullptr;
    auto* connection = DeviceManager::getInstance().getDeviceMidi (modelName);
    // A controller whose name merely holds the model's gets a plain map.
    if (connection != nullptr && connection->getController().getModelMap().getModel() != model->mapModel)
        connection = nullptr;
    return std::make_unique<ModelFWUpdater> (*model, connection);
}

juce::File ModelFWUpdater::documentsFolder()
{
    return juce::File (platform::DirectoryPath::directoryPath (platform::appDirDocuments));
}

void ModelFWUpdater::stopTimers()
{
    stopTimer (kStepTimer);
    stopTimer (kPollTimer);
}

bool ModelFWUpdater::requestVersion()
{
    if (state != 0 || link == nullptr)
        return false;
    stopTimers();
    state = 1;
    send (kHeader0, { 0x01 });
    startTimer (kStepTimer, kStepTimeoutMs);
    return true;
}

bool ModelFWUpdater::startUpdate (const juce::String& imagePath)
{
    if (state != 0 || link == nullptr)
        return false;
    const juce::File file (imagePath);
    auto block = std::make_unique<juce::MemoryBlock>();
    if (! file.existsAsFile() || ! file.loadFileAsData (*block))
        return false;
    const auto checked = FirmwareImage::check (*block);
    if (! checked.accepted)
        return false;
    image = std::move (block);
    imageDateStamp = checked.dateStamp;
    imageVersion = checked.version;

    stopTimers();
    link->enterFirmwareMode();
    firmwareModeEntered = true;

    regions.clear();
    totalBytes = sentBytes = 0;
    state = 2;
    send (kHeader0, { 0x00 });
    startTimer (kStepTimer, kStepTimeoutMs);
    return true;
}

bool ModelFWUpdater::startUpdateWithLatestImage()
{
    if (state != 0 || link == nullptr)
        return false;
    juce::File best;
    int bestNumber = 0;
    for (const auto& file : documentsFolder().findChildFiles (juce::File::findFiles, false, model.imagePattern))
    {
        const auto name = file.getFileNameWithoutExtension();
        const int at = name.indexOf ("__v");
        if (at < 0)
            continue;
        const auto digits = name.substring (at + 3).initialSectionContainingOnly ("0123456789");
        const int number = digits.getIntValue();
        if (number > bestNumber)
        {
            bestNumber = number;
            best = file;
        }
    }
    return best.existsAsFile() && startUpdate (best.getFullPathName());
}

void ModelFWUpdater::cancel()
{
    stopTimers();
    const int was = state;
    state = 0;
    if (was == 1)
    {
        reportVersion (-1, 0);
    }
    else if (was >= 2)
    {
        // The registry drops the name before it tells its listeners, so a
        // cancel from a listener heard before this updater still reads as the
        // disconnection it is.
        juce::StringArray connected;
        DeviceManager::getInstance().getConnectedDeviceNames (connected);
        if (connected.contains (model.controllerName))
        {
            finish (-(100 + was));
        }
        else
        {
            firmwareModeEntered = false;
            finish (-80);
        }
    }
}

void ModelFWUpdater::deviceDisconnected (const juce::String& name)
{
    if (name != model.controllerName)
        return;
    stopTimers();
    const int was = state;
    state = 0;
    firmwareModeEntered = false; // the controller is gone: nothing to reconnect
    if (was == 1)
        reportVersion (-1, 0);
    else if (was >= 2)
        finish (-80);
}

void ModelFWUpdater::send (std::uint8_t command, std::initializer_list<std::uint8_t> head, const std::uint8_t* tail,
                           int tailSize)
{
    juce::MemoryBlock payload (head.begin(), head.size());
    if (tail != nullptr)
        payload.append (tail, static_cast<size_t> (tailSize));
    if (link != nullptr)
        link->sendFirmwareMessage (command, payload);
}

void ModelFWUpdater::sendAddressed (std::uint8_t command, std::uint8_t code, std::uint32_t address,
                                    std::uint32_t length)
{
    juce::MemoryBlock payload;
    payload.append (&code, 1);
    appendNibbles (payload, address, 8);
    const std::uint8_t separator = 0x7F;
    payload.append (&separator, 1);
    appendNibbles (payload, length, 5);
    const std::uint8_t trailer[3] = { 0, 0, 0 };
    payload.append (trailer, 3);
    if (link != nullptr)
        link->sendFirmwareMessage (command, payload);
}

void ModelFWUpdater::sendBlockHeader()
{
    auto& region = regions.front();
    const auto length = std::min (region.length - region.done, kBlockBytes);
    region.blockRemaining = length;
    region.blockSum = 0;
    sendAddressed (region.command, 0x02, region.start + region.done, length);
}

void ModelFWUpdater::sendDataUnit()
{
    auto& region = regions.front();
    const int count = static_cast<int> (std::min<std::uint32_t> (region.blockRemaining,
                                                                 static_cast<std::uint32_t> (model.unitBytes)));
    const auto* data = bytesOf (*image) + region.start + region.done;
    std::uint8_t encoded[96];
    int size = 0;
    encoded[size++] = 0x03;
    for (int i = 0; i < count; ++i)
        region.blockSum += data[i];
    if (model.nibbleUnits)
    {
        for (int i = 0; i < count; ++i)
        {
            encoded[size++] = data[i] & 0x0F;
            encoded[size++] = data[i] >> 4;
        }
    }
    else
    {
        for (int group = 0; group < count; group += 4)
        {
            std::uint32_t w = 0;
            for (int i = 0; i < 4 && group + i < count; ++i)
                w |= std::uint32_t (data[group + i]) << (8 * i);
            encoded[size++] = static_cast<std::uint8_t> (w >> 28);
            encoded[size++] = static_cast<std::uint8_t> ((w >> 21) & 0x7F);
            encoded[size++] = static_cast<std::uint8_t> ((w >> 14) & 0x7F);
            encoded[size++] = static_cast<std::uint8_t> ((w >> 7) & 0x7F);
            encoded[size++] = static_cast<std::uint8_t> (w & 0x7F);
        }
    }
    region.done += static_cast<std::uint32_t> (count);
    region.blockRemaining -= static_cast<std::uint32_t> (count);
    sentBytes += static_cast<std::uint32_t> (count);
    if (link != nullptr)
        link->sendFirmwareMessage (region.command, juce::MemoryBlock (encoded, static_cast<size_t> (size)));
    reportProgress (static_cast<float> (double (sentBytes) / double (totalBytes)));
}

void ModelFWUpdater::advance()
{
    switch (state)
    {
        case 2:
            state = 3;
            send (kHeader0, { 0x01 });
            break;
        case 4:
            state = 5;
            sendBlockHeader();
            break;
        case 5:
        case 6:
        {
            auto& region = regions.front();
            if (region.blockRemaining > static_cast<std::uint32_t> (model.unitBytes))
            {
                state = 6;
                sendDataUnit();
            }
            else
            {
                state = 7;
                const auto n = model.lastUnitAnnouncement (static_cast<int> (region.blockRemaining));
                send (region.command, { 0x07, static_cast<std::uint8_t> (n) });
            }
            break;
        }
        case 7:
            state = 8;
            sendDataUnit();
            break;
        case 8:
        {
            state = 9;
            const auto& region = regions.front();
            juce::MemoryBlock payload;
            const std::uint8_t code = 0x04;
            payload.append (&code, 1);
            appendNibbles (payload, region.blockSum, 8);
            if (link != nullptr)
                link->sendFirmwareMessage (region.command, payload);
            break;
        }
        case 9:
            state = 10;
            pollAnswered = false;
            send (regions.front().command, { 0x05 });
            startTimer (kStepTimer, kVerifyTimeoutMs);
            startTimer (kPollTimer, kPollIntervalMs);
            return;
        default:
            finish (-13);
            return;
    }
    startTimer (kStepTimer, kStepTimeoutMs);
}

bool ModelFWUpdater::parseVersionAnswer (const juce::MemoryBlock& answer, int& version, std::uint32_t& dateStamp)
{
    if (answer.getSize() != 10)
        return false;
    const auto* bytes = bytesOf (answer);
    std::uint8_t text[4] = { bytes[6], bytes[7], bytes[8], bytes[9] };
    if (text[0] == 0x7F && text[1] == 0x7F && text[2] == 0x7F && text[3] == 0x7F)
    {
        text[0] = '0';
        text[1] = '.';
        text[2] = '0';
        text[3] = '0';
    }
    if (! FirmwareImage::dateStampInBounds (bytes + 1))
        return false;
    version = FirmwareImage::parseVersionText (text);
    if (version < 0)
        return false;
    dateStamp = FirmwareImage::readDateStamp (bytes + 1);
    return true;
}

void ModelFWUpdater::transferDecision (const juce::MemoryBlock& answer)
{
    int version = 0;
    std::uint32_t dateStamp = 0;
    if (parseVersionAnswer (answer, version, dateStamp) && (dateStamp != imageDateStamp || version != imageVersion))
    {
        regions.clear();
        regions.push_back ({ kFirstRegionLength, model.firstRegionStart, kHeader2, 0, 0, 0 });
        regions.push_back ({ kSecondRegionLength, kSecondRegionStart, kHeader7, 0, 0, 0 });
        totalBytes = kFirstRegionLength + kSecondRegionLength;
    }
    if (regions.empty())
    {
        finish (-14);
        return;
    }
    state = 4;
    sendAddressed (regions.front().command, 0x08, kSecondRegionStart, kSecondRegionLength);
    startTimer (kStepTimer, kStepTimeoutMs);
}

void ModelFWUpdater::handleAnswer (std::uint8_t command, const juce::MemoryBlock& answer)
{
    if (command == kHeader0)
        answerOnHeader0 (answer);
    else if (command == kHeader1 || command == kHeader2 || command == kHeader7)
        answerOnRegion (command, answer);
}

void ModelFWUpdater::failVersion()
{
    state = 0;
    reportVersion (-1, 0);
}

void ModelFWUpdater::answerOnHeader0 (const juce::MemoryBlock& answer)
{
    stopTimers();
    if (answer.isEmpty())
    {
        finish (-10);
        return;
    }
    const auto* bytes = bytesOf (answer);
    if (bytes[0] == '@')
    {
        advance();
    }
    else if (bytes[0] == 'A' && answer.getSize() == 2)
    {
        if (state == 1)
            failVersion();
        else
            finish (bytes[1] == 0 ? -128 : -int (bytes[1]));
    }
    else if (bytes[0] == 'B' && state == 3)
    {
        transferDecision (answer);
    }
    else if (bytes[0] == 'B' && state == 1)
    {
        int version = 0;
        std::uint32_t dateStamp = 0;
        state = 0;
        if (parseVersionAnswer (answer, version, dateStamp))
            reportVersion (version, static_cast<int> (dateStamp));
        else
            reportVersion (-1, 0);
    }
    else if (bytes[0] == 'B')
    {
        finish (-15);
    }
    else
    {
        finish (-10);
    }
}

void ModelFWUpdater::answerOnRegion (std::uint8_t command, const juce::MemoryBlock& answer)
{
    const auto first = answer.isEmpty() ? 0 : bytesOf (answer)[0];
    const bool known = first == '@' || first == 'A' || first == 'C' || first == 'D' || first == 'E';
    if (! known || regions.empty() || regions.front().command != command || (first == 'A' && answer.getSize() != 2))
    {
        stopTimers();
        finish (-11);
        return;
    }
    if (first == 'C' || first == 'D')
    {
        pollAnswered = true;
        return;
    }
    stopTimers();
    if (first == '@')
    {
        advance();
        return;
    }
    if (first == 'A')
    {
        const auto code = bytesOf (answer)[1];
        if (state == 1)
            failVersion();
        else
            finish (code == 0 ? -128 : -int (code));
        return;
    }
    // "E": the block is confirmed.
    auto& region = regions.front();
    if (region.done >= region.length)
    {
        if (regions.size() == 1)
        {
            send (region.command, { 0x06 });
            regions.clear();
            finish (1);
            return;
        }
        regions.erase (regions.begin());
    }
    state = 5;
    sendBlockHeader();
    startTimer (kStepTimer, kStepTimeoutMs);
}

void ModelFWUpdater::timerCallback (int timerId)
{
    stopTimer (timerId);
    if (timerId == kStepTimer)
    {
        const int was = state;
        stopTimer (kPollTimer);
        state = 0;
        if (was == 1)
            reportVersion (-1, 0);
        else if (was >= 2)
            finish (-(20 + was));
        return;
    }
    if (timerId != kPollTimer || state != 10)
        return;
    if (pollAnswered)
    {
        pollAnswered = false;
        send (regions.front().command, { 0x05 });
        startTimer (kPollTimer, kPollIntervalMs);
        return;
    }
    if (! model.pollSilenceAfterLastByteFails && sentBytes == totalBytes)
        return;
    stopTimer (kStepTimer);
    finish (-50);
}

void ModelFWUpdater::finish (int status)
{
    stopTimers();
    state = 0;
    if (firmwareModeEntered)
    {
        // The map stays in firmware mode and the keep-alive off until the
        // controller is connected afresh; posted, because a listener may
        // destroy the updater (and the link's owner) from the status.
        firmwareModeEntered = false;
        juce::MessageManager::callAsync ([this, flag = alive] {
            if (*flag && link != nullptr)
                link->reconnect();
        });
    }
    callListeners ([status] (FWUpdater::Listener& l) { l.fwUpdateStatus (status); });
}

void ModelFWUpdater::reportVersion (int version, int dateStamp)
{
    callListeners ([version, dateStamp] (FWUpdater::Listener& l) { l.fwVersion (version, dateStamp); });
}

void ModelFWUpdater::reportProgress (float progress)
{
    callListeners ([progress] (FWUpdater::Listener& l) { l.fwUpdateProgress (progress); });
}

} // namespace djplay
