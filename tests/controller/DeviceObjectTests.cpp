/*
 * Checks how application components and controller units that share a deck and a name meet at one
 * connector in a registry. Commands go from the component to the units and events from the units
 * to the component, while the connector keeps the last ones to replay to a late unit and to answer
 * property queries. The recorders turn each call into a line of text, and the tests compare whole
 * lists of lines. Most tests own their registry and declare it before the objects registered in
 * it, so those objects leave before it is cleared. Counts, and events of a DeviceUnit2 raised on
 * other threads, arrive only when the message thread is pumped.
 */
#include "Source/controller/ConnectSystem.h"
#include "Source/controller/DeviceComponent.h"
#include "Source/controller/DeviceComponentEventDelegate.h"
#include "Source/controller/DeviceConnector.h"
#include "Source/controller/DeviceUnit2.h"

#include "support/MessageThread.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace djplay;

namespace deviceobjecttest
{
using ObjectLines = std::vector<juce::String>;

// Puts type and value into one text, so a value of the wrong type fails as well. Types without a
// case of their own show their number, so a block reads "type 8".
juce::String describeVariant (const DeviceVariant& v)
{
    switch (v.getType())
    {
        case DeviceVariant::kEmpty: return "empty";
        case DeviceVariant::kBool: return v.asBool() ? "bool true" : "bool false";
        case DeviceVariant::kInt: return "int " + juce::String (v.asInt());
        case DeviceVariant::kDouble: return "double " + juce::String (v.asDouble());
        default: return "type " + juce::String (v.getType());
    }
}

// A controller-side unit joined to a registry after it is made (so that the
// command replayed at once reaches its own recording), recording the
// commands it receives.
struct CommandRecordingUnit : DeviceUnit
{
    // Passes no registry to the base, so the unit stays unregistered until join is called.
    CommandRecordingUnit (int deck, const juce::String& name) : DeviceUnit (deck, name, nullptr) {}
    ~CommandRecordingUnit() override
    {
        // Still joined at the end means it has to leave here, or the connector would keep a
        // pointer to a destroyed unit. After leave there is nothing to undo.
        if (system != nullptr)
            system->unregisterObject (getDeviceNumber(), getName(), this, false);
    }
    void join (ConnectSystem& registry)
    {
        system = &registry;
        // The connector replays its last command from inside this call, so lines may already be
        // filled when it returns.
        registry.registerObject (getDeviceNumber(), getName(), this, false);
    }
    void leave()
    {
        system->unregisterObject (getDeviceNumber(), getName(), this, false);
        system = nullptr;
    }

    void outputOnOff (int, const juce::String&, bool on) override { lines.push_back (on ? "on" : "off"); }
    void outputBlink (int, const juce::String&, bool on, int period, int repeat, int start, int end) override
    {
        lines.push_back ("blink " + juce::String (on ? 1 : 0) + " " + juce::String (period) + " " + juce::String (repeat)
                   + " " + juce::String (start) + " " + juce::String (end));
    }
    void outputValue (int, const juce::String&, std::uint8_t value) override { lines.push_back ("value " + juce::String (value)); }
    void outputLongValue (int, const juce::String&, std::int64_t value) override
    {
        lines.push_back ("long " + juce::String (value));
    }
    void setProperty (int, const juce::String&, const juce::String& key, const DeviceVariant& value) override
    {
        lines.push_back ("property " + key + " " + describeVariant (value));
    }
    void getProperty (int, const juce::String&, const juce::String& key, DeviceVariant& value) override
    {
        // Other keys leave the value untouched, so the asker sees it as empty.
        if (key == "isMonochromePad")
            value = DeviceVariant::ofBool (true);
    }

    ObjectLines lines;
    ConnectSystem* system = nullptr;
};

// An application-side component recording the events it receives.
struct EventRecordingComponent : DeviceComponent
{
    EventRecordingComponent (const juce::String& name, ConnectSystem& registry) : DeviceComponent (name, &registry) {}
    void eventBool (DeviceObject& source, bool value) override { add (source, "bool " + juce::String (value ? 1 : 0)); }
    void eventInt (DeviceObject& source, int value) override { add (source, "int " + juce::String (value)); }
    void eventDelta (DeviceObject& source, int value) override { add (source, "delta " + juce::String (value)); }
    void eventDouble (DeviceObject& source, double value) override { add (source, "double " + juce::String (value)); }
    void eventVariant (DeviceObject& source, const juce::String& key, const DeviceVariant& value) override
    {
        add (source, "variant " + key + " " + describeVariant (value));
    }
    void eventCount (DeviceObject& source, int value) override { add (source, "count " + juce::String (value)); }

    void add (DeviceObject& source, const juce::String& line)
    {
        // The source an application sees is the component itself, not the unit that raised the
        // event.
        EXPECT_EQ (&source, this);
        // Latches: one event on another thread leaves it false.
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        lines.push_back (line);
    }

    ObjectLines lines;
    bool onMessageThread = true;
};

// The registry of a test, cleared at its end as an owner does.
struct OwnedRegistry : ConnectSystem
{
    ~OwnedRegistry() override { clear(); }
};

DeviceConnector& connectorOfObject (const DeviceObject& object)
{
    auto* connector = dynamic_cast<DeviceConnector*> (object.getConnector());
    EXPECT_NE (connector, nullptr);
    return *connector;
}
} // namespace deviceobjecttest

using namespace deviceobjecttest;

TEST (NameRegistry, ALateUnitReceivesTheLastCommandAsTheTableReplaysIt)
{
    // Each case: the commands a component gives before any unit joins, then
    // what the first unit to join receives.
    struct Case
    {
        const char* what;
        std::function<void (DeviceComponent&)> commands;
        ObjectLines replayed;
        // The connector's state after the commands, read before a unit joins.
        int state;
    };
    // The state and the replay are separate: a value of 90 counts as on but is replayed as "value
    // 90". A value of 0 and a blink switched off are both replayed as a plain "off", the blink
    // without its period.
    const Case cases[] = {
        { "nothing given", [] (DeviceComponent&) {}, {}, DeviceConnector::kNoCommand },
        { "on", [] (DeviceComponent& c) { c.outputOnOff (true); }, { "on" }, DeviceConnector::kOn },
        { "value 0 is off", [] (DeviceComponent& c) { c.outputValue (0, "Pad", (std::uint8_t) 0); }, { "off" },
          DeviceConnector::kOff },
        { "value", [] (DeviceComponent& c) { c.outputValue (0, "Pad", (std::uint8_t) 90); }, { "value 90" },
          DeviceConnector::kOn },
        { "long value", [] (DeviceComponent& c) { c.outputLongValue (0, "Pad", 5000); }, { "long 5000" },
          DeviceConnector::kOn },
        { "on after a long value",
          [] (DeviceComponent& c) {
              c.outputLongValue (0, "Pad", 5000);
              // The later command replaces the recorded long value; otherwise the unit would be
              // sent "long 5000" here.
              c.outputOnOff (true);
          },
          { "on" }, DeviceConnector::kOn },
        { "blink", [] (DeviceComponent& c) { c.outputBlink (true, 250, -1, 1, 0); }, { "blink 1 250 -1 1 0" },
          DeviceConnector::kBlinking },
        { "blink off", [] (DeviceComponent& c) { c.outputBlink (false, 250, 3); }, { "off" }, DeviceConnector::kOff },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new registry for each case, since a connector keeps its last command and would replay
        // that of the case before.
        OwnedRegistry registry;
        DeviceComponent pad ("Pad", &registry);
        c.commands (pad);
        EXPECT_EQ (connectorOfObject (pad).getCommandState(), c.state);
        CommandRecordingUnit unit (0, "Pad");
        unit.join (registry);
        EXPECT_EQ (unit.lines, c.replayed);
    }
}

TEST (NameRegistry, ASecondUnitJoiningGivesTheReplayToEveryUnit)
{
    OwnedRegistry registry;
    DeviceComponent pad ("Pad", &registry);
    CommandRecordingUnit first (0, "Pad"), second (0, "Pad");
    first.join (registry);
    pad.outputValue (0, "Pad", (std::uint8_t) 36);
    second.join (registry);
    // Once when the command was given and once more when the second unit joined, since the replay
    // goes to the connector's units and not just to the newcomer.
    EXPECT_EQ (first.lines, (ObjectLines { "value 36", "value 36" }));
    EXPECT_EQ (second.lines, (ObjectLines { "value 36" }));
}

TEST (NameRegistry, TheConnectorAnswersWhatItRecorded)
{
    OwnedRegistry registry;
    DeviceComponent knob ("Knob", &registry);
    // Starts from an empty variant, so "empty" means that nobody answered.
    const auto ask = [&] (const char* key) {
        DeviceVariant v;
        knob.getProperty (0, "Knob", key, v);
        return describeVariant (v);
    };
    EXPECT_EQ (ask ("connectedUnitCount"), "int 0");
    EXPECT_EQ (ask ("eventIntValue"), "empty");
    EXPECT_EQ (ask ("eventBoolValue"), "empty");
    EXPECT_EQ (ask ("eventDoubleValue"), "empty");
    {
        CommandRecordingUnit unit (0, "Knob");
        unit.join (registry);
        EXPECT_EQ (ask ("connectedUnitCount"), "int 1");
        // Deltas and ints share one record: this -3 is what eventIntValue gives until the eventInt
        // below replaces it with 8000.
        unit.eventDelta (unit, -3);
        unit.eventBool (unit, true);
        unit.eventDouble (unit, 0.25);
        EXPECT_EQ (ask ("eventIntValue"), "int -3");
        EXPECT_EQ (ask ("eventBoolValue"), "bool true");
        EXPECT_EQ (ask ("eventDoubleValue"), "double 0.25");
        EXPECT_EQ (ask ("isMonochromePad"), "bool true"); // asked of the units
        unit.eventInt (unit, 8000);
        EXPECT_EQ (ask ("eventIntValue"), "int 8000");
    }
    // The unit left at the end of the block, so the count is back to 0 and there is no unit to
    // answer for isMonochromePad.
    EXPECT_EQ (ask ("connectedUnitCount"), "int 0");
    EXPECT_EQ (ask ("isMonochromePad"), "empty");
    // Levels: 127 and 0 until set; a unit reads its connector's.
    std::uint8_t on = 1, off = 1;
    knob.getOutputLevel (0, "Knob", true, on);
    knob.getOutputLevel (0, "Knob", false, off);
    EXPECT_EQ (on, 127);
    EXPECT_EQ (off, 0);
    // Set through the component and read back through a unit that joins afterwards: the level
    // belongs to the connector they share.
    knob.setOutputLevel (true, 36);
    CommandRecordingUnit unit (0, "Knob");
    unit.join (registry);
    unit.getOutputLevel (0, "Knob", true, on);
    EXPECT_EQ (on, 36);
}

TEST (NameRegistry, VariantsAndPropertiesFollowTheirKeys)
{
    OwnedRegistry registry;
    EventRecordingComponent jog ("Jog", registry);
    CommandRecordingUnit unit (0, "Jog");
    unit.join (registry);
    EXPECT_FALSE (jog.isTakeOver());
    // This key does two things: it switches the component's take-over flag and is still passed on
    // as an ordinary event.
    unit.eventVariant (unit, "TakeOver", DeviceVariant::ofBool (true));
    EXPECT_TRUE (jog.isTakeOver());
    const std::uint8_t sysex[] = { 0xF0, 0x7E, 0xF7 };
    unit.eventVariant (unit, "SysEx", DeviceVariant::ofBlock (sysex, sizeof (sysex)));
    unit.eventVariant (unit, "Rpm", DeviceVariant::ofInt (45));
    EXPECT_EQ (jog.lines, (ObjectLines { "variant TakeOver bool true", "variant SysEx type 8", "variant Rpm int 45" }));

    const auto ask = [&] (const char* key) {
        DeviceVariant v;
        jog.getProperty (0, "Jog", key, v);
        return describeVariant (v);
    };
    // The block was delivered but is not kept, while the Rpm value is kept and can be asked for
    // afterwards.
    EXPECT_EQ (ask ("SysEx"), "empty");
    EXPECT_EQ (ask ("Rpm"), "int 45");
    jog.setProperty ("Vinyl", DeviceVariant::ofBool (false));
    // The connector answers this key from the events it recorded, and there has been no bool
    // event. Setting it therefore changes nothing and is not sent to the unit, unlike Vinyl, which
    // is both kept and sent.
    jog.setProperty ("eventBoolValue", DeviceVariant::ofBool (true));
    EXPECT_EQ (ask ("Vinyl"), "bool false");
    EXPECT_EQ (ask ("eventBoolValue"), "empty");
    EXPECT_EQ (unit.lines, (ObjectLines { "property Vinyl bool false" }));
}

TEST (NameRegistry, CountsAreSummedIntoOneDeliveryOnTheMessageThread)
{
    OwnedRegistry registry;
    EventRecordingComponent wheel ("Wheel", registry);
    CommandRecordingUnit unit (0, "Wheel");
    unit.join (registry);
    // The sums are 5 and 0: counts that cancel out still give one delivery, with the value 0.
    for (const auto& counts : { std::vector<int> { 2, 3 }, std::vector<int> { 4, -4 } })
    {
        wheel.lines.clear();
        std::thread input ([&] {
            for (const int c : counts)
                unit.eventCount (unit, c);
        });
        // Both counts are in before the message thread gets to run, so they have to come out as a
        // single sum.
        input.join();
        // Nothing is delivered on the thread that raised the counts.
        EXPECT_TRUE (wheel.lines.empty());
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return ! wheel.lines.empty(); }));
        // The wait ends with the first line; pumping on would show a second delivery if there were
        // one.
        testkit::pumpMessages (10);
        EXPECT_EQ (wheel.lines, (ObjectLines { "count " + juce::String (counts[0] + counts[1]) }));
    }
    EXPECT_TRUE (wheel.onMessageThread);
}

TEST (NameRegistry, OnlyRegistrationMakesAConnectorAndOnlyForDecksZeroToFour)
{
    OwnedRegistry registry;
    CommandRecordingUnit unit (1, "Play");
    // Leaving a name that was never joined must not make a connector for it.
    registry.unregisterObject (1, "Play", &unit, false);
    EXPECT_EQ (registry.findConnector (1, "Play"), nullptr);
    unit.join (registry);
    ASSERT_NE (registry.findConnector (1, "Play"), nullptr);
    EXPECT_EQ (registry.findConnector (1, "Play")->getCommandState(), DeviceConnector::kNoCommand);
    unit.leave();
    EXPECT_EQ (unit.getConnector(), nullptr);
    EXPECT_NE (registry.findConnector (1, "Play"), nullptr); // kept with what it recorded

    CommandRecordingUnit outside (5, "Play");
    // Deck 5 is past the last deck, so the registration is ignored and the unit stays without a
    // connector.
    outside.join (registry);
    EXPECT_EQ (outside.getConnector(), nullptr);
    EXPECT_EQ (registry.findConnector (5, "Play"), nullptr);
    int made = 0;
    for (int deck = 0; deck < ConnectSystem::kDecks; ++deck)
        registry.forEachConnector (deck, [&] (DeviceConnector&) { ++made; });
    // Only the unit's join on deck 1 made one: the lookups, the early unregistering and the
    // attempt on deck 5 added none.
    EXPECT_EQ (made, 1);
}

// A unit made as the most-derived class leaves its connector before its
// own destructor runs, so no command from another thread reaches a unit
// whose parts are going.
TEST (NameRegistry, AUnitLeavesItsConnectorBeforeItsOwnDestructorRuns)
{
    struct CountingUnit : DeviceUnit
    {
        CountingUnit (ConnectSystem& r, int& seen) : DeviceUnit (0, "Lamp", &r), registry (r), unitsSeen (seen) {}
        ~CountingUnit() override
        {
            DeviceVariant units;
            // Asks the connector from inside the destructor body how many units it still has; -1
            // is noted if this unit is itself still registered.
            registry.findConnector (0, "Lamp")->getProperty (0, "Lamp", "connectedUnitCount", units);
            unitsSeen = isRegistered() ? -1 : units.asInt();
        }
        ConnectSystem& registry;
        int& unitsSeen;
    };
    OwnedRegistry registry;
    // Stays joined throughout, so the expected answer is 1 and not 0, which an unanswered query
    // could give as well.
    CommandRecordingUnit other (0, "Lamp");
    other.join (registry);
    // Neither outcome of the destructor gives -2, so the value also shows whether the destructor
    // ran at all.
    int unitsSeen = -2;
    // The wrapper is the most derived class, so its destructor runs first and can take the unit
    // out while CountingUnit is still whole.
    auto unit = std::make_unique<LeavesRegistryFirst<CountingUnit>> (registry, unitsSeen);
    ASSERT_TRUE (unit->isRegistered());
    unit.reset();
    EXPECT_EQ (unitsSeen, 1);
}

TEST (DeviceObjects, AnUnregisteredObjectSendsNothingAndIsNoTakeOver)
{
    DeviceComponent component ("Alone", nullptr);
    DeviceUnit unit (0, "Alone", nullptr);
    EXPECT_EQ (component.getConnector(), nullptr);
    EXPECT_EQ (unit.getConnector(), nullptr);
    // Without a connector these calls have nowhere to go and simply return.
    unit.eventBool (unit, true);
    unit.eventCount (unit, 3);
    std::uint8_t level = 9;
    unit.getOutputLevel (0, "Alone", true, level);
    component.getOutputLevel (0, "Alone", true, level);
    // The level is left as it was, not set to a default: the defaults 127 and 0 come from a
    // connector.
    EXPECT_EQ (level, 9);
    EXPECT_FALSE (component.isTakeOver());
    // No unit answers: a value leaves nothing recorded only with a connector.
    component.outputValue (0, "Alone", (std::uint8_t) 7);
    EXPECT_EQ (component.getIndicatorState(), DeviceComponent::kLit);
}

TEST (DeviceObjects, TheComponentStateFollowsItsCommands)
{
    OwnedRegistry registry;
    DeviceComponent lamp ("Lamp", &registry);
    struct Case
    {
        const char* what;
        std::function<void()> command;
        int state;
    };
    // The cases run in order on one lamp, and its state carries over. The first two come before
    // anything has been recorded; from value 0 on, each command leaves a state although no unit is
    // there.
    const Case withoutUnit[] = {
        { "value without a unit", [&] { lamp.outputValue (0, "Lamp", (std::uint8_t) 5); }, DeviceComponent::kNothingRecorded },
        { "long value without a unit", [&] { lamp.outputLongValue (0, "Lamp", 300); }, DeviceComponent::kNothingRecorded },
        { "value 0", [&] { lamp.outputValue (0, "Lamp", (std::uint8_t) 0); }, DeviceComponent::kUnlit },
        { "on", [&] { lamp.outputOnOff (true); }, DeviceComponent::kLit },
        { "blink on", [&] { lamp.outputBlink (true, 200, 2); }, DeviceComponent::kBlinking },
        { "blink off", [&] { lamp.outputBlink (false, 200, 2); }, DeviceComponent::kUnlit },
    };
    for (const auto& c : withoutUnit)
    {
        SCOPED_TRACE (c.what);
        c.command();
        EXPECT_EQ (lamp.getIndicatorState(), c.state);
    }
    CommandRecordingUnit unit (0, "Lamp");
    unit.join (registry);
    // The same value that left nothing recorded above now counts as lit, because a unit is there
    // to take it.
    lamp.outputValue (0, "Lamp", (std::uint8_t) 5);
    EXPECT_EQ (lamp.getIndicatorState(), DeviceComponent::kLit);
    EXPECT_NE (lamp.getLastCommandTime(), 0u);
}

TEST (DeviceObjects, ADelegateTakesTheEventsInPlaceOfTheParent)
{
    struct Parent : DeviceObject
    {
        Parent() : DeviceObject (0, "Parent") {}
        void eventBool (DeviceObject& source, bool) override { sources.push_back (&source); }
        void eventCount (DeviceObject& source, int) override { sources.push_back (&source); }
        std::vector<DeviceObject*> sources;
    } parent;
    // Overrides nothing, so events handed to it end there.
    struct Ignoring : DeviceComponentEventDelegate
    {
    } ignoring;
    OwnedRegistry registry;
    DeviceComponent button ("Button", &registry);
    parent.addChild (&button);
    CommandRecordingUnit unit (0, "Button");
    unit.join (registry);
    unit.eventBool (unit, true);
    // The parent gets the child as the source, which is how it can tell its children apart.
    EXPECT_EQ (parent.sources, (std::vector<DeviceObject*> { &button }));
    button.setDelegate (&ignoring);
    unit.eventBool (unit, false);
    button.eventCount (button, 1);
    // Still the one event from before: neither the bool nor the count after setDelegate went on to
    // the parent.
    EXPECT_EQ (parent.sources.size(), 1u);
}

TEST (DeviceObjects, AParentDeletesOnlyTheChildrenItOwns)
{
    // Static because a local class cannot use the automatic variables of its function. It is set
    // back below so that a repeated run of the test starts at 0.
    static int deleted = 0;
    struct Counted : DeviceObject
    {
        explicit Counted (const char* name) : DeviceObject (0, name) {}
        ~Counted() override { ++deleted; }
    };
    deleted = 0;
    auto parent = std::make_unique<DeviceObject> (0, "Map");
    Counted kept ("Kept");
    // The second argument hands over ownership, so the parent deletes this child; the two added
    // without it belong to this test.
    parent->addChild (new Counted ("Owned"), true);
    parent->addChild (&kept);
    {
        Counted gone ("Gone");
        parent->addChild (&gone);
        EXPECT_EQ (parent->getChildren().size(), 3u);
    }
    EXPECT_EQ (parent->getChildren().size(), 2u); // a child going leaves its parent
    parent.reset();
    EXPECT_EQ (deleted, 2); // "Gone" and "Owned"
    // The parent went first and cleared the child's pointer to it, so the child's own destructor
    // does not reach for a parent that is gone.
    EXPECT_EQ (kept.getParent(), nullptr);
}

TEST (DeviceObjects, AMessageThreadUnitPostsFromOtherThreadsAndDropsWhatItCanNoLongerDeliver)
{
    OwnedRegistry registry;
    EventRecordingComponent screen ("@JogValue", registry);
    DeviceUnit2 unit (0, "@JogValue", &registry);
    // Three kinds of event from one thread, to check that they come out in the order they were
    // raised.
    std::thread ([&] {
        unit.eventDouble (unit, 0.5);
        unit.eventBool (unit, true);
        unit.eventVariant (unit, "Rpm", DeviceVariant::ofInt (45));
    }).join();
    // The thread has finished, yet nothing has arrived: the events wait for the message thread.
    EXPECT_TRUE (screen.lines.empty());
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return screen.lines.size() == 3; }));
    EXPECT_EQ (screen.lines, (ObjectLines { "double 0.5", "bool 1", "variant Rpm int 45" }));
    EXPECT_TRUE (screen.onMessageThread);

    // Posted while joined, left before the message thread runs: nothing.
    screen.lines.clear();
    std::thread ([&] { unit.eventInt (unit, 7); }).join();
    // The event was accepted while the unit was joined, but by the time the message thread gets to
    // it there is no connector left to deliver it to.
    registry.unregisterObject (0, "@JogValue", &unit, false);
    testkit::pumpMessages (30);
    EXPECT_TRUE (screen.lines.empty());
    // On the message thread it hands on at once.
    registry.registerObject (0, "@JogValue", &unit, false);
    unit.eventDelta (unit, -2);
    // There without pumping, and alone: the dropped 7 does not come back when the unit joins
    // again.
    EXPECT_EQ (screen.lines, (ObjectLines { "delta -2" }));
}

TEST (DeviceObjects, VariantsCopyTheirTypeAndPayload)
{
    const std::uint8_t bytes[] = { 1, 2, 3, 4 };
    auto block = DeviceVariant::ofBlock (bytes, sizeof (bytes));
    DeviceVariant copy = block;
    ASSERT_EQ (copy.getSize(), 4u);
    // The copy has a buffer of its own, so either variant can go without affecting the other.
    EXPECT_NE (copy.getData(), block.getData());
    EXPECT_EQ (std::memcmp (copy.getData(), bytes, 4), 0);
    const auto& same = copy;
    // Assigning a variant to itself must not free the payload before copying it; the size stays 4.
    copy = same;
    EXPECT_EQ (copy.getSize(), 4u);
    // A block of no bytes replaces the old payload and holds no buffer.
    copy = DeviceVariant::ofBlock (bytes, 0);
    EXPECT_EQ (copy.getSize(), 0u);
    EXPECT_EQ (copy.getData(), nullptr);
    // Each row gives the variant, its type number and its value as an int. Type 1 keeps a single
    // byte, so 300 comes back as 300 - 256 = 44; type 9 is not accepted and gives an empty
    // variant, type 0 with value 0.
    for (const auto& [v, type, asInt] : { std::tuple { DeviceVariant::ofInt (-3), 3, -3 },
                                          std::tuple { DeviceVariant::ofBool (true), 7, 1 },
                                          std::tuple { DeviceVariant::ofType (1, 300), 1, 44 },
                                          std::tuple { DeviceVariant::ofType (9, 5), 0, 0 } })
    {
        // The checks read a copy, so a type or value lost in copying would fail here.
        const DeviceVariant c = v;
        EXPECT_EQ (c.getType(), type);
        EXPECT_EQ (c.asInt(), asInt);
    }
}
