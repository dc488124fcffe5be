#include "ModelMap.h"

#include "DeviceManager.h"
#include "MidiMap.h"
#include "jog/JogClock.h"

namespace djplay
{

namespace
{
// The maker's system-exclusive ids (this system's own choice of values).
constexpr std::uint8_t kMaker[3] = { 0x00, 0x4B, 0x5A };
constexpr std::uint8_t kCompactMaker[3] = { 0x00, 0x4B, 0x33 };
constexpr std::uint8_t kKzt410Model[2] = { 0x01, 0x10 };
constexpr std::uint8_t kKztTiko4Model[2] = { 0x01, 0x14 };

constexpr std::uint8_t kActivateCommand = 0x50, kDumpCommand = 0x03;
constexpr std::uint8_t kFirmwareCommands[4] = { 0x70, 0x71, 0x72, 0x77 };
constexpr const char* kFirmwareNames[4] = { "@FWUPDATE_HEADER0", "@FWUPDATE_HEADER1", "@FWUPDATE_HEADER2",
                                            "@FWUPDATE_HEADER7" };

juce::MemoryBlock modelMessage (const std::uint8_t (&modelId)[2], std::uint8_t command, int withData)
{
    std::uint8_t bytes[12] = { 0xF0, kMaker[0], kMaker[1], kMaker[2], 0x00, 0x00, modelId[0], modelId[1], 0x00, command, 0x01, 0xF7 };
    return juce::MemoryBlock (bytes, withData != 0 ? 12u : 10u);
}

class MidiMapKZT410Family : public ModelMap
{
public:
    MidiMapKZT410Family (Model m, MidiElementOwner* t) : ModelMap (m, t)
    {
        buildJogDecks (2, m == Model::kzt410);
        addNamedMessage ("@Activate", facts.activate);
        addNamedMessage ("@Dump", facts.dump);
        addSysExElement (1, "@Dump", static_cast<const std::uint8_t*> (facts.dump.getData()), (int) facts.dump.getSize());
        addFirmwareHeader (0);
    }

    void enterFirmwareUpdateMode (MidiMap& map) override
    {
        map.removeMappedElements();
        clearSysEx();
        for (int i = 0; i < 4; ++i)
            addFirmwareHeader (i);
        firmwareMode.store (true, std::memory_order_relaxed);
    }

    int channelLevelValue (int deck, int levelDb) override { return sendOnce (deck, levelToLed (levelDb)); }

    juce::MemoryBlock getFirmwareMessageHeader (std::uint8_t command) const override
    {
        for (const auto firmwareCommand : kFirmwareCommands)
            if (command == firmwareCommand)
                return modelMessage (modelId(), command, 0);
        return {};
    }

private:
    const std::uint8_t (&modelId() const)[2] { return model == Model::kzt410 ? kKzt410Model : kKztTiko4Model; }

    void addFirmwareHeader (int index)
    {
        const auto prefix = modelMessage (modelId(), kFirmwareCommands[index], 0);
        addSysExElement (kFirmwareCommands[index], kFirmwareNames[index], static_cast<const std::uint8_t*> (prefix.getData()),
                         (int) prefix.getSize());
    }
};

class MidiMapKZT410 final : public MidiMapKZT410Family
{
public:
    explicit MidiMapKZT410 (MidiElementOwner* t) : MidiMapKZT410Family (Model::kzt410, t) {}
    int getElementLevel (const MidiData& element, bool on) const override
    {
        if (element.getType() == MidiType::kztLmPad)
            return on ? 36 : 100;
        return ModelMap::getElementLevel (element, on);
    }
};

class MidiMapKZTTIKO4 final : public MidiMapKZT410Family
{
public:
    explicit MidiMapKZTTIKO4 (MidiElementOwner* t) : MidiMapKZT410Family (Model::kztTiko4, t) {}

    int isolatorModeOnReady (bool colourEffectOn) const override { return colourEffectOn ? 0 : 127; }
};

class MidiMapTIKO3 final : public ModelMap
{
public:
    static constexpr int kDeckCount = 2;

    explicit MidiMapTIKO3 (MidiElementOwner* t) : ModelMap (Model::kztTiko3, t)
    {
        buildJogDecks (kDeckCount, false);
        addNamedMessage ("@Dump", facts.dump);
    }
};

// "@JogPause" of a deck with chains: switched on or off, it pauses the
// deck's scratch chain or lets it go again. Registered once whole, so the
// switch a component gave before the controller came reaches it, and gone
// from the registry before it is destroyed.
class JogPauseUnit final : public DeviceUnit
{
public:
    explicit JogPauseUnit (JogProcessor& scratchJog)
        : DeviceUnit (scratchJog.getDeviceNumber(), "@JogPause", (ConnectSystem*) nullptr), jog (scratchJog)
    {
        registerWith (DeviceManager::getInstance());
    }

    ~JogPauseUnit() override { unregister(); }

    void outputOnOff (int, const juce::String&, bool on) override
    {
        jog.getChain().setJogPause (on, DjController::JogClock::nowMs());
    }

private:
    JogProcessor& jog;
};

} // namespace

juce::String normalizeDeviceName (const juce::String& name)
{
    static const juce::String model ("KZT-410");
    for (int at = name.indexOf (model); at >= 0; at = name.indexOf (at + 1, model))
    {
        const int end = at + model.length();
        if (end == name.length() || name[end] == ' ')
            return name.substring (0, end);
    }
    return name;
}

namespace
{
const ModelMap::Facts& factsOf (ModelMap::Model model)
{
    using Model = ModelMap::Model;
    static const std::array<ModelMap::Facts, 4> table = [] {
        std::array<ModelMap::Facts, 4> made;
        made[(std::size_t) Model::plain].model = Model::plain;
        for (const auto model : { Model::kzt410, Model::kztTiko4 })
        {
            auto& facts = made[(std::size_t) model];
            const auto& id = model == Model::kzt410 ? kKzt410Model : kKztTiko4Model;
            facts.model = model;
            facts.activate = modelMessage (id, kActivateCommand, 1);
            facts.dump = modelMessage (id, kDumpCommand, 1);
            facts.skipQueueAfterKeepAlive = true;
            facts.keepAlivePeriodMs = model == Model::kzt410 ? 250 : 200;
            facts.maxSysExPacketSize = 48;
        }
        auto& tiko3 = made[(std::size_t) Model::kztTiko3];
        tiko3.model = Model::kztTiko3;
        const std::uint8_t dump[7] = { 0xF0, kCompactMaker[0], kCompactMaker[1], kCompactMaker[2], kDumpCommand, 0x01, 0xF7 };
        tiko3.dump = juce::MemoryBlock (dump, sizeof (dump));
        return made;
    }();
    return table[(std::size_t) model];
}
} // namespace

const ModelMap::Facts& ModelMap::factsFor (const juce::String& deviceName)
{
    const auto name = normalizeDeviceName (deviceName);
    if (name.equalsIgnoreCase ("BRENMAR KZT-Tiko3"))
        return factsOf (Model::kztTiko3);
    if (name.equalsIgnoreCase ("KZT-Tiko4"))
        return factsOf (Model::kztTiko4);
    if (name.equalsIgnoreCase ("KZT-410"))
        return factsOf (Model::kzt410);
    return factsOf (Model::plain);
}

std::unique_ptr<ModelMap> ModelMap::createForDevice (juce::String& name, MidiElementOwner* target)
{
    name = normalizeDeviceName (name);
    switch (factsFor (name).model)
    {
        case Model::kztTiko3: return std::make_unique<MidiMapTIKO3> (target);
        case Model::kztTiko4: return std::make_unique<MidiMapKZTTIKO4> (target);
        case Model::kzt410: return std::make_unique<MidiMapKZT410> (target);
        case Model::plain: break;
    }
    return std::unique_ptr<ModelMap> (new ModelMap (Model::plain, target));
}

ModelMap::ModelMap (Model m, MidiElementOwner* t) : model (m), facts (factsOf (m)), target (t)
{
    for (auto& level : lastLevels)
        level.store (-1, std::memory_order_relaxed);
}

ModelMap::~ModelMap() = default;

int ModelMap::getElementLevel (const MidiData& element, bool on) const
{
    return on ? element.getOnLevel() : element.getOffLevel();
}

void ModelMap::enterFirmwareUpdateMode (MidiMap&)
{
}

juce::MemoryBlock ModelMap::getFirmwareMessageHeader (std::uint8_t) const
{
    return {};
}

int ModelMap::firmwareCommandOf (const juce::String& elementName)
{
    for (int i = 0; i < 4; ++i)
        if (elementName == kFirmwareNames[i])
            return kFirmwareCommands[i];
    return -1;
}

void ModelMap::addNamedMessage (const juce::String& name, const juce::MemoryBlock& message)
{
    namedMessages.emplace (name, message); // an existing name keeps its first message
}

const juce::MemoryBlock* ModelMap::getNamedMessage (const juce::String& name) const
{
    if (firmwareMode.load (std::memory_order_relaxed))
        return nullptr;
    const auto found = namedMessages.find (name);
    return found != namedMessages.end() ? &found->second : nullptr;
}

void ModelMap::addSysExElement (int index, const juce::String& name, const std::uint8_t* prefix, int prefixSize)
{
    MidiMapRow row;
    row.deck = 0;
    row.name = name;
    row.type = MidiType::sysEx;
    row.priority = 200;
    auto element = MidiData::create (row, target);
    const std::lock_guard<std::mutex> held (sysExLock);
    sysExElements[(std::size_t) index] = { element, juce::MemoryBlock (prefix, (std::size_t) prefixSize) };
}

void ModelMap::clearSysEx()
{
    std::array<SysExSlot, 255> released;
    {
        const std::lock_guard<std::mutex> held (sysExLock);
        std::swap (released, sysExElements);
        namedMessages.clear();
    }
}

MidiData::Ptr ModelMap::findSysEx (const std::uint8_t* data, int size) const
{
    if (size < 10 || data[0] != 0xF0 || data[9] >= 255)
        return nullptr;
    const std::lock_guard<std::mutex> held (sysExLock);
    const auto& slot = sysExElements[data[9]];
    if (slot.element == nullptr || (int) slot.prefix.getSize() > size
        || std::memcmp (slot.prefix.getData(), data, slot.prefix.getSize()) != 0)
        return nullptr;
    return slot.element;
}

//==============================================================================
void ModelMap::buildJogDecks (int decks, bool bluetooth)
{
    for (int deck = 1; deck <= decks; ++deck)
    {
        auto scratch = bluetooth ? DjController::createScratchChain (deck, -1, 5.0) : DjController::createScratchChain (deck, 2, 2.0);
        scratch->setCountPerRotate (kCountsPerRotation);
        scratchJogUnits[(std::size_t) deck] = std::make_unique<JogProcessor> (deck, "@JogScratch", std::move (scratch));
        auto search = bluetooth ? DjController::createSearchChain (deck, 5, -1) : DjController::createSearchChain (deck, 2, 0);
        search->setCountPerRotate (kCountsPerRotation);
        searchJogUnits[(std::size_t) deck] = std::make_unique<JogProcessor> (deck, "@JogSearch", std::move (search));

        jogPauseUnits.push_back (std::make_unique<JogPauseUnit> (*scratchJogUnits[(std::size_t) deck]));

        // The bridge's components of these names learn that a controller
        // with vinyl control and deck state has come.
        auto& registry = DeviceManager::getInstance();
        registry.deliverButton (deck, "VinylState", 1);
        registry.deliverButton (deck, "DeckState", 1);
    }
}

JogProcessor* ModelMap::getJogProcessor (int deck, bool search) const
{
    if (deck < 0 || deck > 4)
        return nullptr;
    return (search ? searchJogUnits : scratchJogUnits)[(std::size_t) deck].get();
}

bool ModelMap::jogCount (int deck, bool search, double count, double timeMs)
{
    auto* jog = getJogProcessor (deck, search);
    if (jog != nullptr)
        jog->jogCount (count, timeMs);
    return jog != nullptr;
}

bool ModelMap::jogTouch (int deck, bool touched, double timeMs)
{
    auto* jog = getJogProcessor (deck, false);
    if (jog != nullptr)
        jog->jogTouch (touched, timeMs);
    return jog != nullptr;
}

int ModelMap::channelLevelValue (int, int levelDb)
{
    return levelDb;
}

int ModelMap::sendOnce (int deck, int value)
{
    if (deck < 0 || deck > 4)
        return -1;
    return lastLevels[(std::size_t) deck].exchange (value, std::memory_order_relaxed) == value ? -1 : value;
}

void ModelMap::forgetChannelLevels() noexcept
{
    for (auto& level : lastLevels)
        level.store (-1, std::memory_order_relaxed);
}

int ModelMap::levelToLed (int db) noexcept
{
    if (db >= -6)
        return 127;
    if (db < -40)
        return 0;
    struct Step
    {
        int fromDb, led;
    };
    static constexpr Step steps[] = { { -10, 118 }, { -12, 107 }, { -14, 100 }, { -15, 95 }, { -16, 90 }, { -17, 86 },
                                      { -19, 82 },  { -22, 75 },  { -25, 66 },  { -31, 53 }, { -40, 42 } };
    for (const auto& step : steps)
        if (db >= step.fromDb)
            return step.led;
    return 0;
}

} // namespace djplay
