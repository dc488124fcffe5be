// Writing the user's layer of a map back into a mapping file: elements that
// agree in name, type and options share one line, one key per deck cell.

#include "MidiMap.h"

#include <algorithm>

namespace djplay
{

namespace
{
// Writes the user's elements of a map as mapping text that readMappingFile can read again.
// writeMappingText copies the rows under tableLock, gathers those that agree into groups with one
// slot per deck, sorts the groups, then joins each input group with at most one output group of
// the same name and options into a line. Groups hold pointers into the copied rows, and lines hold
// pointers to groups, so the row vectors mustn't change once grouping starts, nor the groups once
// lines are built.
struct Group
{
    std::array<const MidiMapRow*, 5> slots {};
    int first = -1;
    // groupingKey keeps common and deck rows apart; pairingKey leaves that out, so a common input
    // and deck outputs can still share a line.
    juce::String groupingKey, pairingKey;
    bool common = false;
    const MidiMapRow& representative() const { return *slots[(size_t) first]; }
};

// Rows that share a line agree in everything but deck and key; the function
// and comment are part of it, so every element reads back with its own.
juce::String optionsKey (const MidiMapRow& row)
{
    // The line breaks keep function and comment apart, as text read from a file's line holds none.
    return row.function + "\n" + row.comment + "\n" + juce::String (row.type) + ":" + (row.readOnly ? "ro" : "normal") + ":" + (row.fast ? "fast" : "normal")
           + ":" + (row.dual ? "dual" : "normal") + ":" + juce::String (row.blinkPeriodMs) + ":"
           + juce::String (row.value) + ":" + juce::String (row.min) + ":" + juce::String (row.max) + ":"
           + juce::String (row.priority);
}

void addToGroups (std::vector<Group>& groups, const MidiMapRow& row)
{
    const auto pairing = row.name + ":" + optionsKey (row);
    const auto grouping = row.name + ":" + (row.deck == 0 ? "0" : "1234") + ":" + optionsKey (row);
    // A second key of the same deck finds its slot filled and opens another group: one name on
    // deck 1 at both 900B and 900C gives two lines.
    for (auto& group : groups)
        if (group.groupingKey == grouping && group.slots[(size_t) row.deck] == nullptr)
        {
            group.slots[(size_t) row.deck] = &row;
            return;
        }
    Group group;
    group.slots[(size_t) row.deck] = &row;
    group.first = row.deck;
    group.groupingKey = grouping;
    group.pairingKey = pairing;
    group.common = row.deck == 0;
    groups.push_back (group);
}

// Bytewise order of UTF-8 texts.
bool bytesBefore (const juce::String& a, const juce::String& b)
{
    return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) < 0;
}

void orderGroups (std::vector<Group>& groups)
{
    // Common first lets a common input group meet a common output group before a deck one, since
    // writeMappingText pairs with the first match. The sort is stable, so equal groups stay in the
    // order found.
    std::stable_sort (groups.begin(), groups.end(), [] (const Group& a, const Group& b) {
        if (a.pairingKey != b.pairingKey)
            return bytesBefore (a.pairingKey, b.pairingKey);
        return a.common && ! b.common;
    });
}

juce::String keyCells (const Group* group)
{
    juce::StringArray cells;
    // Deck keys are written whole and the base cell stays empty, so deckKeys reads them as they
    // stand, not as offsets: ",900B,910B,,". A missing side gives four commas.
    for (size_t deck = 0; deck < 5; ++deck)
        cells.add (group != nullptr && group->slots[deck] != nullptr
                       ? juce::String::toHexString ((int) group->slots[deck]->key).paddedLeft ('0', 4).toUpperCase()
                       : juce::String());
    return cells.joinIntoString (",");
}

} // namespace

juce::String MidiMap::optionText (const MidiMapRow& row)
{
    // Values equal to the row's defaults are left out and come back by their absence. Value=0 is
    // written, since absent is -1.
    juce::String out;
    if (row.readOnly)
        out << "RO;";
    if (row.fast)
        out << "Fast;";
    if (row.blinkPeriodMs != 0)
        out << "Blink=" << row.blinkPeriodMs << ";";
    if (row.value != -1)
        out << "Value=" << row.value << ";";
    if (row.min != -1)
        out << "Min=" << row.min << ";";
    if (row.max != -1)
        out << "Max=" << row.max << ";";
    if (row.priority != 0)
        out << "Priority=" << row.priority << ";";
    if (row.dual)
        out << "Dual;";
    return out;
}

juce::String MidiMap::wordForType (int type)
{
    switch (type)
    {
        case MidiType::slider: return "Slider";
        case MidiType::knob: return "Knob";
        case MidiType::knobSlider: return "KnobSlider";
        case MidiType::variableMsb: return "KnobSliderHiRes";
        case MidiType::difference: return "Difference";
        case MidiType::rotary: return "Rotary";
        case MidiType::value: return "Value";
        case MidiType::indicator: return "Indicator";
        case MidiType::indicatorHiRes: return "IndicatorHiRes";
        case MidiType::jogIndicator: return "JogIndicator";
        case MidiType::jogIndicatorHiRes: return "JogIndicatorHiRes";
        case MidiType::pad: return "Pad";
        case MidiType::jogRotate: return "JogRotate";
        case MidiType::jogTouch: return "JogTouch";
        case MidiType::toggle: return "Toggle";
        case MidiType::parameter: return "Parameter";
        case MidiType::kztPvPad: return "KztPvPad";
        case MidiType::kztPtPad: return "KztPtPad";
        case MidiType::kztLnPad: return "KztLnPad";
        case MidiType::kztLm2Pad: return "KztLm2Pad";
        case MidiType::kztLmPad: return "KztLmPad";
        default: return "Button";
    }
}

juce::String MidiMap::writeMappingText() const
{
    // Copies of the user's rows, so the groups point at stable storage.
    std::vector<MidiMapRow> inputRows, outputRows;
    {
        // The lock covers the copying only; the grouping works on the copies.
        const std::lock_guard<std::mutex> held (tableLock);
        // A low half is left out, because its pair is written by the high half alone.
        for (const auto key : usedInputKeys)
            if (const auto* element = inputElements[key]; element->getRow().userLayer && element->getType() != MidiType::variableLsb
                && element->getType() != MidiType::trimVariableLsb && element->getType() != MidiType::sysEx)
                inputRows.push_back (element->getRow());
        for (const auto& deck : outputElements)
            for (const auto& entry : deck)
                if (entry.second->getRow().userLayer && entry.second->getType() != MidiType::sysEx)
                    outputRows.push_back (entry.second->getRow());
    }

    std::vector<Group> inputs, outputs;
    for (const auto& row : inputRows)
        addToGroups (inputs, row);
    for (const auto& row : outputRows)
        addToGroups (outputs, row);
    orderGroups (inputs);
    orderGroups (outputs);

    struct Line
    {
        const Group* input = nullptr;
        const Group* output = nullptr;
        const MidiMapRow& representative() const { return (input != nullptr ? input : output)->representative(); }
    };
    std::vector<Line> lines;
    // An output group goes on one line only, even if several input groups match it.
    std::vector<bool> outputTaken (outputs.size(), false);
    for (const auto& group : inputs)
    {
        Line line { &group, nullptr };
        for (size_t i = 0; i < outputs.size(); ++i)
            if (! outputTaken[i] && outputs[i].pairingKey == group.pairingKey)
            {
                outputTaken[i] = true;
                line.output = &outputs[i];
                break;
            }
        lines.push_back (line);
    }
    for (size_t i = 0; i < outputs.size(); ++i)
        if (! outputTaken[i])
            lines.push_back ({ nullptr, &outputs[i] });
    // By name alone; within a name, the stable sort keeps lines with an input ahead of output-only
    // ones.
    std::stable_sort (lines.begin(), lines.end(), [] (const Line& a, const Line& b) {
        return bytesBefore (a.representative().name, b.representative().name);
    });

    juce::String text;
    text << "@file,1," << deviceName << "\r\n";
    for (const auto& line : lines)
    {
        const auto& row = line.representative();
        // Input and output agree in all that is printed but the keys, as pairingKey holds it, so
        // either representative serves. Three fields, twice five keys, options and comment make
        // the 15 the reader asks for.
        text << row.name << "," << row.function << "," << wordForType (row.type) << "," << keyCells (line.input) << ","
             << keyCells (line.output) << "," << optionText (row) << "," << row.comment << "\r\n";
    }
    return text;
}

} // namespace djplay
