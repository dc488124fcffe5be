#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

namespace vqxfrm
{

class BeatGridHolder;
class IBeatGrid;

// What a beat-grid editor tells the deck about the grid of the loaded
// track. A deck hands this face out (IDjPlayerControl::getGridEditListener);
// the editor tests it before every call.
//
// Threads: any thread but the audio thread (the deck queues what the audio
// thread must do).
class IGridEditListener : public virtual ExistenceConfirmable
{
public:
    virtual ~IGridEditListener() = default;

    // The grid was edited: the deck plays on `editedGrid` from now on. Kind
    // 3 also forgets every beat length measured on the old grid; kind 0
    // with `gridData` stores that data in the track record. Other kinds
    // change nothing more.
    virtual void notifyOfGridEdited (const BeatGridHolder& editedGrid, int kind, IBeatGrid* gridData) = 0;

    // The editor settled on a grid without changing it.
    virtual void notifyOfGridDetermined() = 0;
};

} // namespace vqxfrm
