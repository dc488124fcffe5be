/*
 * Stores cue points as plain or extended records and keeps them in a list that is looked up by id
 * or by index. A new list asks the global factory for its records, so they start as extended
 * records with unset points and ids equal to their indices. Copying a list clones each record
 * through its virtual createCopy. The public checked lookups share two private finders that report
 * a failed check under the caller's name. Sorting reorders the list, after which an id no longer
 * tells a record's index.
 */
#include "ICuePointInfo.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>

namespace vqxfrm
{

//==============================================================================
BasicCueInfo::BasicCueInfo (std::int32_t newId, std::int32_t inMs, std::int32_t outMs) noexcept
    : id (newId), inPointMs (inMs), outPointMs (outMs)
{
}

std::int32_t BasicCueInfo::getExtendedIntInfo (std::int32_t, std::int32_t fallback) const
{
    return fallback;
}

Fraction<unsigned short> BasicCueInfo::getExtendedFractionInfo (std::int32_t, Fraction<unsigned short> fallback) const
{
    return fallback;
}

void BasicCueInfo::setInfo (std::int32_t newId, std::int32_t inMs, std::int32_t outMs)
{
    id = newId;
    // Goes through the virtual setPointsMs, so a subclass that overrides it also sees points set
    // here; the id is already the new one by then.
    setPointsMs (inMs, outMs);
}

void BasicCueInfo::setPointsMs (std::int32_t inMs, std::int32_t outMs)
{
    inPointMs = inMs;
    outPointMs = outMs;
}

bool BasicCueInfo::setExtendedInteger (std::int32_t, std::int32_t)
{
    return false;
}

bool BasicCueInfo::setExtendedFraction (std::int32_t, const Fraction<unsigned short>&)
{
    return false;
}

// ExtendedCueInfo inherits this, so converting an extended record drops its integer and its
// fraction.
BasicCueInfo BasicCueInfo::toBasicCueInfo() const
{
    return { id, inPointMs, outPointMs };
}

std::unique_ptr<ICuePointInfo> BasicCueInfo::createCopy() const
{
    return std::make_unique<BasicCueInfo> (id, inPointMs, outPointMs);
}

//==============================================================================
ExtendedCueInfo::ExtendedCueInfo (std::int32_t newId, std::int32_t inMs, std::int32_t outMs)
    : BasicCueInfo (newId, inMs, outMs), extendedIntegers { 0 }, extendedFractions { Fraction<unsigned short> { 0, 1 } }
{
}

std::int32_t ExtendedCueInfo::getExtendedIntInfo (std::int32_t key, std::int32_t fallback) const
{
    // The vector holds one entry, so only key 0 passes. The sign is tested before the cast to
    // size_t, which would turn -1 into a huge index.
    if (key < 0 || key >= static_cast<std::int32_t> (extendedIntegers.size()))
    {
        VQX_CHECK_FAILED ("getExtendedIntInfo");
        return fallback;
    }
    return extendedIntegers[static_cast<std::size_t> (key)];
}

Fraction<unsigned short> ExtendedCueInfo::getExtendedFractionInfo (std::int32_t key,
                                                                   Fraction<unsigned short> fallback) const
{
    if (key < 0 || key >= static_cast<std::int32_t> (extendedFractions.size()))
    {
        VQX_CHECK_FAILED ("getExtendedFractionInfo");
        return fallback;
    }
    return extendedFractions[static_cast<std::size_t> (key)];
}

bool ExtendedCueInfo::setExtendedInteger (std::int32_t key, std::int32_t value)
{
    if (key < 0 || key >= static_cast<std::int32_t> (extendedIntegers.size()))
    {
        VQX_CHECK_FAILED ("setExtendedInteger");
        return false;
    }
    extendedIntegers[static_cast<std::size_t> (key)] = value;
    return true;
}

bool ExtendedCueInfo::setExtendedFraction (std::int32_t key, const Fraction<unsigned short>& value)
{
    if (key < 0 || key >= static_cast<std::int32_t> (extendedFractions.size()))
    {
        VQX_CHECK_FAILED ("setExtendedFraction");
        return false;
    }
    extendedFractions[static_cast<std::size_t> (key)] = value;
    return true;
}

std::unique_ptr<ICuePointInfo> ExtendedCueInfo::createCopy() const
{
    auto copy = std::make_unique<ExtendedCueInfo> (getID(), getInPointMs(), getOutPointMs());
    if (! ExistenceConfirmable::confirm (copy.get()))
        VQX_CHECK_FAILED ("createCopy");

    // The constructor takes only the id and points, so the extension values are carried over here.
    // A further slot would need its own line, or copies would lose it.
    copy->setExtendedInteger (0, getExtendedIntInfo (0, 0));
    copy->setExtendedFraction (0, getExtendedFractionInfo (0, { 0, 1 }));
    return copy;
}

//==============================================================================
std::unique_ptr<ICuePointInfo> CuePointFactory::createCuePointInfo (std::int32_t id) const
{
    return std::make_unique<ExtendedCueInfo> (id, -1, -1);
}

namespace
{
const CuePointFactory globalCuePointFactory;
}

const CuePointFactory& CuePointFactory::getGlobal() noexcept
{
    return globalCuePointFactory;
}

//==============================================================================
CuePointInfoList::CuePointInfoList (std::int32_t count)
{
    const int made = std::clamp (count, 0, kMaxRecords);
    // Reserves the next multiple of eight above one and a half times the count: for 8, (8 + 4 + 8)
    // / 8 * 8 gives 16.
    if (count > 0)
        records.reserve (static_cast<std::size_t> ((count + count / 2 + 8) / 8 * 8));

    for (int id = 0; id < made; ++id)
        records.push_back (CuePointFactory::getGlobal().createCuePointInfo (id));
}

CuePointInfoList::CuePointInfoList (const CuePointInfoList& other)
    : ExistenceConfirmable(), RefCountedObjEx()
{
    records.reserve (other.records.size());
    for (const auto& record : other.records)
        records.push_back (record->createCopy());
}

CuePointInfoList::~CuePointInfoList()
{
    // Destroys the records from last to first, an order the vector's own destructor does not
    // promise.
    while (! records.empty())
        records.pop_back();
}

ICuePointInfo* CuePointInfoList::getRecord (int index) const noexcept
{
    // Unlike the checked lookups, this reports nothing for a bad index and does not confirm that
    // the record is live.
    if (index < 0 || index >= size())
        return nullptr;
    return records[static_cast<std::size_t> (index)].get();
}

const ICuePointInfo* CuePointInfoList::findByID (std::uint32_t id, const char* method) const
{
    const auto count = records.size();
    if (id >= count)
    {
        VQX_CHECK_FAILED (method);
        return nullptr;
    }

    // Scans instead of indexing by id, because sortByPosition or setInfo can separate the two.
    // With duplicate ids the lowest index wins, and a record that fails the liveness check is
    // reported and passed over.
    for (std::size_t index = 0; index < count; ++index)
    {
        const auto* record = records[index].get();
        if (! ExistenceConfirmable::confirm (record))
        {
            VQX_CHECK_FAILED (method);
            continue;
        }
        if (static_cast<std::uint32_t> (record->getID()) == id)
            return record;
    }

    VQX_CHECK_FAILED (method);
    return nullptr;
}

const ICuePointInfo* CuePointInfoList::findByIndex (std::uint32_t index, const char* method) const
{
    if (index >= records.size())
    {
        VQX_CHECK_FAILED (method);
        return nullptr;
    }

    const auto* record = records[index].get();
    if (! ExistenceConfirmable::confirm (record))
    {
        VQX_CHECK_FAILED (method);
        return nullptr;
    }
    return record;
}

ICuePointInfo* CuePointInfoList::getCuePointByID (std::uint32_t id)
{
    return const_cast<ICuePointInfo*> (findByID (id, "getCuePointByID"));
}

const ICuePointInfo* CuePointInfoList::getConstCuePointByID (std::uint32_t id) const
{
    return findByID (id, "getConstCuePointByID");
}

ICuePointInfo* CuePointInfoList::getCuePointByIndex (std::uint32_t index)
{
    return const_cast<ICuePointInfo*> (findByIndex (index, "getCuePointByIndex"));
}

const ICuePointInfo* CuePointInfoList::getConstCuePointByIndex (std::uint32_t index) const
{
    const auto* record = findByIndex (index, "getConstCuePointByIndex");
    // An in point of 0 counts as set. An unset one gives null without a failed check, unlike a bad
    // index.
    return record != nullptr && record->getInPointMs() >= 0 ? record : nullptr;
}

void CuePointInfoList::sortByPosition()
{
    // The cast turns -1 into 4294967295, so in points 500, -1, 0 end up as 0, 500, -1. Only the
    // owning pointers move, so record pointers obtained earlier stay valid while indices may not.
    std::sort (records.begin(), records.end(), [] (const auto& a, const auto& b) {
        const auto inA = static_cast<std::uint32_t> (a->getInPointMs());
        const auto inB = static_cast<std::uint32_t> (b->getInPointMs());
        if (inA != inB)
            return inA < inB;
        return a->getID() > b->getID();
    });
}

} // namespace vqxfrm
