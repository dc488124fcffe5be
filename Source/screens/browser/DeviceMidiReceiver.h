#pragma once

namespace browser
{

// What a controller's browse knob and load buttons ask of a part of the
// browser: a turn (a negative step moves up, any other down), a press
// (forward goes deeper, back one level up) and a deck's load button
// (deck 1 or 2). Parts that do nothing with an event keep the default.
//
// Threads: the main thread.
struct DeviceMidiReceiver
{
    virtual ~DeviceMidiReceiver() = default;
    virtual void deviceMidiRotaryValue (int value, int deckNo) { (void) value; (void) deckNo; }
    virtual void deviceMidiRotaryOn (bool on, int deckNo, bool forward) { (void) on; (void) deckNo; (void) forward; }
    virtual void deviceMidiLoadOn (bool on, int deckNo) { (void) on; (void) deckNo; }
};

} // namespace browser
