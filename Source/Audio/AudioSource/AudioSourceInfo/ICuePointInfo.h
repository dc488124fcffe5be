#pragma once

#include "Fraction.h"

#include "Source/Common/Tools/ExistenceConfirmable.h"
#include "Source/Common/Tools/RefCountedObjEx.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vqxfrm
{

class BasicCueInfo;

// One cue point as it crosses between the screens and a deck: an id, an in
// point and an out point in milliseconds (-1: unset / no loop), and extension
// slots addressed by key. Records have no thread affinity: built on one
// thread, then only read.
class ICuePointInfo : public virtual ExistenceConfirmable
{
public:
    virtual ~ICuePointInfo() = default;

    virtual std::int32_t getID() const = 0;
    virtual std::int32_t getInPointMs() const = 0;
    virtual std::int32_t getOutPointMs() const = 0;

    virtual std::int32_t getExtendedIntInfo (std::int32_t key, std::int32_t fallback) const = 0;
    // Key 0 is the loop length in beats of a hot loop or loop cue.
    virtual Fraction<unsigned short> getExtendedFractionInfo (std::int32_t key,
                                                              Fraction<unsigned short> fallback) const = 0;

    // Sets the id, then the points.
    virtual void setInfo (std::int32_t id, std::int32_t inMs, std::int32_t outMs) = 0;
    virtual void setPointsMs (std::int32_t inMs, std::int32_t outMs) = 0;

    virtual bool setExtendedInteger (std::int32_t key, std::int32_t value) = 0;
    virtual bool setExtendedFraction (std::int32_t key, const Fraction<unsigned short>& value) = 0;

    virtual BasicCueInfo toBasicCueInfo() const = 0;

    // A new record of the same class and content.
    virtual std::unique_ptr<ICuePointInfo> createCopy() const = 0;
};

// The plain record: no extension slots.
class BasicCueInfo : public ICuePointInfo
{
public:
    // Identifier and loop end -1.
    BasicCueInfo() noexcept = default;
    BasicCueInfo (std::int32_t id, std::int32_t inMs, std::int32_t outMs) noexcept;
    BasicCueInfo (const BasicCueInfo&) noexcept = default;
    BasicCueInfo& operator= (const BasicCueInfo&) noexcept = default;

    std::int32_t getID() const override { return id; }
    std::int32_t getInPointMs() const override { return inPointMs; }
    std::int32_t getOutPointMs() const override { return outPointMs; }

    // The fallback, whatever the key.
    std::int32_t getExtendedIntInfo (std::int32_t key, std::int32_t fallback) const override;
    Fraction<unsigned short> getExtendedFractionInfo (std::int32_t key,
                                                      Fraction<unsigned short> fallback) const override;

    void setInfo (std::int32_t newId, std::int32_t inMs, std::int32_t outMs) override;
    void setPointsMs (std::int32_t inMs, std::int32_t outMs) override;

    // Refused: false, nothing stored.
    bool setExtendedInteger (std::int32_t key, std::int32_t value) override;
    bool setExtendedFraction (std::int32_t key, const Fraction<unsigned short>& value) override;

    BasicCueInfo toBasicCueInfo() const override;
    std::unique_ptr<ICuePointInfo> createCopy() const override;

private:
    std::int32_t id = -1;
    std::int32_t inPointMs = 0;
    std::int32_t outPointMs = -1;
};

// The record with one extended integer and one extended beat fraction (key 0
// each). Setters only replace existing entries, so the record keeps exactly
// one of each for its whole life.
class ExtendedCueInfo : public BasicCueInfo
{
public:
    ExtendedCueInfo (std::int32_t id, std::int32_t inMs, std::int32_t outMs);

    std::int32_t getExtendedIntInfo (std::int32_t key, std::int32_t fallback) const override;
    Fraction<unsigned short> getExtendedFractionInfo (std::int32_t key,
                                                      Fraction<unsigned short> fallback) const override;
    bool setExtendedInteger (std::int32_t key, std::int32_t value) override;
    bool setExtendedFraction (std::int32_t key, const Fraction<unsigned short>& value) override;

    std::unique_ptr<ICuePointInfo> createCopy() const override;

private:
    std::vector<std::int32_t> extendedIntegers;
    std::vector<Fraction<unsigned short>> extendedFractions;
};

// Creates the records of new lists.
class CuePointFactory
{
public:
    virtual ~CuePointFactory() = default;

    // An ExtendedCueInfo with the id, points unset, extension 0 = 0 and 0/1.
    virtual std::unique_ptr<ICuePointInfo> createCuePointInfo (std::int32_t id) const;

    // The process-wide factory the list constructor uses.
    static const CuePointFactory& getGlobal() noexcept;
};

// A counted list of at most 100 cue records. Built on one thread, handed over
// by counted reference, then only read.
class CuePointInfoList : public virtual ExistenceConfirmable, public RefCountedObjEx
{
public:
    static constexpr int kMaxRecords = 100;

    // min (count, 100) records from the global factory, ids 0, 1, 2, ...; a
    // count of 0 or less gives an empty list.
    explicit CuePointInfoList (std::int32_t count);

    // Copies of every record, in order (no record limit); a new count.
    CuePointInfoList (const CuePointInfoList& other);
    CuePointInfoList& operator= (const CuePointInfoList&) = delete;

    ~CuePointInfoList() override;

    int size() const noexcept { return static_cast<int> (records.size()); }

    // The record at the index, or null outside the list.
    ICuePointInfo* getRecord (int index) const noexcept;

    // The first live record whose id matches; null with a failed check when
    // the id is not below the count or nothing matches.
    ICuePointInfo* getCuePointByID (std::uint32_t id);
    const ICuePointInfo* getConstCuePointByID (std::uint32_t id) const;

    ICuePointInfo* getCuePointByIndex (std::uint32_t index);

    // As getCuePointByIndex, and only when the record's in point is set.
    const ICuePointInfo* getConstCuePointByIndex (std::uint32_t index) const;

    // By in point as unsigned (unset points last); equal in points put the
    // larger id first.
    void sortByPosition();

private:
    const ICuePointInfo* findByID (std::uint32_t id, const char* method) const;
    const ICuePointInfo* findByIndex (std::uint32_t index, const char* method) const;

    std::vector<std::unique_ptr<ICuePointInfo>> records;
};

} // namespace vqxfrm
