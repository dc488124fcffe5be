#pragma once

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/ConfirmablePointer.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

namespace vqxfrm::synclists
{

// The registration lists of the sync parties (masters, slaves, followers,
// listeners): vectors of pointers reserved up front, so that removing an
// entry on the audio thread never reallocates. Each entry keeps its liveness
// base from when it was added, so a party gone without unregistering is
// found dead without being read.

template <typename Entry>
using List = std::vector<ConfirmablePointer<Entry>>;

// Appends a live `entry` once, under `lock`; a dead one is refused with a
// failed check named `method` of `file`. True when the entry is in the list.
template <typename Entry>
bool appendLive (List<Entry>& list, Entry* entry, const juce::SpinLock& lock, const char* file,
                 const char* method)
{
    if (! ExistenceConfirmable::confirm (entry))
    {
        CheckMessage::report (file, method);
        return false;
    }

    const juce::SpinLock::ScopedLockType scopedLock (lock);
    if (std::find (list.begin(), list.end(), entry) == list.end())
        list.push_back (entry);
    return true;
}

// Removes `entry`, keeping the order of the others. The caller holds the
// list's lock.
template <typename Entry>
bool removeFrom (List<Entry>& list, const Entry* entry) noexcept
{
    const auto found = std::find (list.begin(), list.end(), entry);
    if (found == list.end())
        return false;
    list.erase (found);
    return true;
}

// Removes entries failing the liveness check, reporting `method` of `file`,
// and calls `visit` on the live ones in order; `visit` answers whether to go
// on and may not change the list. The caller holds the list's lock.
template <typename Entry, typename Visit>
void visitLive (List<Entry>& list, const char* file, const char* method, Visit&& visit)
{
    for (std::size_t index = 0; index < list.size();)
    {
        const ConfirmablePointer<Entry> entry = list[index];
        if (! entry.isLive())
        {
            CheckMessage::report (file, method);
            list.erase (list.begin() + std::ptrdiff_t (index));
            continue;
        }
        if (! visit (*entry))
            return;
        ++index;
    }
}

} // namespace vqxfrm::synclists
