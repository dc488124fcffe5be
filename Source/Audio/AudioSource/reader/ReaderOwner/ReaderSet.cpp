/*
 * Keeps the locked list of a track's owners, each entered once, and tells whoever removes the last
 * one to delete the set.
 */
#include "ReaderSet.h"

#include <algorithm>

namespace vqxfrm
{

void ReaderSet::addOwner (const void* owner)
{
    const std::lock_guard<std::mutex> lock (ownersLock);
    if (std::find (owners.begin(), owners.end(), owner) == owners.end())
        owners.push_back (owner);
}

bool ReaderSet::removeOwner (const void* owner)
{
    const std::lock_guard<std::mutex> lock (ownersLock);
    owners.erase (std::remove (owners.begin(), owners.end(), owner), owners.end());
    return owners.empty();
}

ReaderSet::~ReaderSet()
{
    // The converter's destructor clears its callback on the reader, so the converter goes first.
    converter.reset();
    reader.reset();
}

} // namespace vqxfrm
