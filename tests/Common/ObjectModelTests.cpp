#include "Source/Common/SIMD/Float2.h"
#include "Source/Common/SIMD/Float4.h"
#include "Source/Common/Tools/ConfirmablePointer.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"
#include "Source/Common/Tools/RefCountedObjEx.h"
#include "Source/Common/Tools/SerialNumbered.h"
#include "support/CheckLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using namespace vqxfrm;

namespace
{
struct Counted : public virtual ExistenceConfirmable, public RefCountedObjEx
{
    explicit Counted (std::atomic<int>* destroyedCounter = nullptr) : destroyed (destroyedCounter) {}
    ~Counted() override
    {
        if (destroyed != nullptr)
            ++*destroyed;
    }
    std::atomic<int>* destroyed;
};
} // namespace

TEST (ObjectModel, LivenessWordIsClearedByTheDestructor)
{
    alignas (Counted) unsigned char storage[sizeof (Counted)];
    auto* object = new (storage) Counted();
    const ExistenceConfirmable* base = object;
    EXPECT_TRUE (ExistenceConfirmable::confirm (object));
    object->~Counted();
    // The storage is still ours, so reading the cleared word is defined here.
    EXPECT_FALSE (ExistenceConfirmable::confirmExistence (base));
    EXPECT_FALSE (ExistenceConfirmable::confirm<Counted> (nullptr));
}

TEST (ObjectModel, ADestroyedObjectFailsTheCheckWithItsWordLeftIntact)
{
    // An optimising compiler may drop the destructor's clearing of the word
    // (a store into an object whose lifetime ends); the check must not need it.
    alignas (Counted) unsigned char storage[sizeof (Counted)];
    auto* object = new (storage) Counted();
    const ExistenceConfirmable* base = object;
    const auto wordOffset = reinterpret_cast<const unsigned char*> (base) - storage;
    object->~Counted();
    const auto alive = ExistenceConfirmable::kAliveWord;
    std::memcpy (storage + wordOffset, &alive, sizeof (alive));
    EXPECT_FALSE (ExistenceConfirmable::confirmExistence (base));

    // A new object in the same storage is live again.
    object = new (storage) Counted();
    EXPECT_TRUE (ExistenceConfirmable::confirm (object));
    object->~Counted();
}

TEST (ObjectModel, ForeignAndMisalignedPointersFailTheCheck)
{
    // A word that reads alive is not enough: it must belong to a live object.
    alignas (8) std::uint32_t words[4] = { 0, ExistenceConfirmable::kAliveWord, 0x12345678u, 0 };
    EXPECT_FALSE (ExistenceConfirmable::confirmExistence (reinterpret_cast<const ExistenceConfirmable*> (&words[1])));
    EXPECT_FALSE (ExistenceConfirmable::confirmExistence (reinterpret_cast<const ExistenceConfirmable*> (&words[2])));
    Counted live;
    auto* misaligned = reinterpret_cast<const ExistenceConfirmable*> (
        reinterpret_cast<const char*> (static_cast<const ExistenceConfirmable*> (&live)) + 2);
    EXPECT_TRUE (ExistenceConfirmable::confirm (&live));
    EXPECT_FALSE (ExistenceConfirmable::confirmExistence (misaligned));
}

TEST (ObjectModel, AKeptPointerTellsItsObjectIsGoneWithoutReadingIt)
{
    // A listener list keeps the liveness base taken at registration, so a
    // listener destroyed without unregistering is found dead; the storage is
    // then filled with a pattern no object could hold.
    alignas (Counted) unsigned char storage[sizeof (Counted)];
    auto* object = new (storage) Counted();
    const ConfirmablePointer<Counted> kept (object);
    EXPECT_TRUE (kept.isLive());
    EXPECT_TRUE (kept == object);
    object->~Counted();
    std::memset (storage, 0xA5, sizeof (storage));
    EXPECT_FALSE (kept.isLive());
    EXPECT_FALSE (ConfirmablePointer<Counted>().isLive());
}

TEST (ObjectModel, LivenessWordMemberLivesFromConstructionToKill)
{
    alignas (LivenessWord) unsigned char storage[sizeof (LivenessWord)];
    auto* word = new (storage) LivenessWord();
    EXPECT_TRUE (word->isAlive());
    word->kill();
    EXPECT_FALSE (word->isAlive());
    word->~LivenessWord();

    word = new (storage) LivenessWord();
    word->~LivenessWord();
    const auto alive = ExistenceConfirmable::kAliveWord;
    std::memcpy (storage, &alive, sizeof (alive));
    EXPECT_FALSE (reinterpret_cast<const LivenessWord*> (storage)->isAlive());
}

TEST (ObjectModel, TheRegistryHoldsManyObjectsFromManyThreads)
{
    // Objects made and destroyed at once on four threads: each is live from
    // its construction to its destruction, and none is left entered.
    const int before = LivenessRegistry::countEntered();
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&failures] {
            std::vector<Counted> batch (2000);
            for (int round = 0; round < 5; ++round)
            {
                for (auto& object : batch)
                    if (! ExistenceConfirmable::confirm (&object))
                        ++failures;
                batch = std::vector<Counted> (2000);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ (failures.load(), 0);
    EXPECT_EQ (LivenessRegistry::countEntered(), before);
    EXPECT_FALSE (LivenessRegistry::hasOverflowed());
}

TEST (ObjectModel, AnObjectDestroyedOnAnotherThreadFailsTheCheckOfAThreadThatFoundItLive)
{
    // A thread that tested the same objects before must not answer from what
    // it saw then: each object here is destroyed on another thread between
    // two of its tests (its word restored), the others around it staying
    // live, and a new object made in the same storage is live again.
    constexpr int kObjects = 64;
    alignas (Counted) unsigned char storage[kObjects][sizeof (Counted)];
    std::vector<Counted*> objects;
    // The liveness bases, taken while the objects are live (converting the
    // pointer of a destroyed object would read it).
    std::vector<const ExistenceConfirmable*> bases;
    for (auto& place : storage)
    {
        objects.push_back (new (place) Counted());
        bases.push_back (objects.back());
    }
    for (const auto* base : bases)
        EXPECT_TRUE (ExistenceConfirmable::confirmExistence (base));

    for (int k = 0; k < kObjects; ++k)
    {
        std::thread ([object = objects[std::size_t (k)]] { object->~Counted(); }).join();
        // The word left as a live one reads: only the registry can tell.
        const auto alive = ExistenceConfirmable::kAliveWord;
        std::memcpy (const_cast<unsigned char*> (reinterpret_cast<const unsigned char*> (bases[std::size_t (k)])), &alive,
                     sizeof (alive));
        for (int other = 0; other < kObjects; ++other)
            EXPECT_EQ (ExistenceConfirmable::confirmExistence (bases[std::size_t (other)]), other != k) << k << " " << other;
        objects[std::size_t (k)] = new (storage[k]) Counted();
        EXPECT_TRUE (ExistenceConfirmable::confirmExistence (bases[std::size_t (k)]));
    }
    for (auto* object : objects)
        object->~Counted();
}

TEST (ObjectModel, HolderOwnsOneCountAndDestroysOnLastRelease)
{
    std::atomic<int> destroyed { 0 };
    auto* object = new Counted (&destroyed);
    {
        RefCountedObjExPtr<Counted> first (object);
        EXPECT_EQ (object->getReferenceCount(), 1);
        {
            RefCountedObjExPtr<Counted> second (first);
            EXPECT_EQ (object->getReferenceCount(), 2);
            first = object; // its own pointer: no change
            EXPECT_EQ (object->getReferenceCount(), 2);
        }
        EXPECT_EQ (object->getReferenceCount(), 1);
        EXPECT_EQ (destroyed.load(), 0);
    }
    EXPECT_EQ (destroyed.load(), 1);
}

TEST (ObjectModel, DamagedTagRefusesRelease)
{
    testkit::CheckLog log;
    struct Damaged : public RefCountedObjEx
    {
    };
    alignas (Damaged) unsigned char storage[sizeof (Damaged)];
    auto* object = new (storage) Damaged();
    object->incReferenceCount();
    // Overwrite the tag word (the last 4 bytes of the count block).
    auto* words = reinterpret_cast<std::uint32_t*> (storage + sizeof (void*));
    words[1] = 0xdeadbeefu;
    EXPECT_FALSE (object->decReferenceCountWithoutDeleting());
    EXPECT_EQ (object->getReferenceCount(), 1);
    EXPECT_TRUE (log.contains ("RefCountedObjEx - decReferenceCountWithoutDeleting"));
    object->~Damaged();
    EXPECT_TRUE (log.contains ("RefCountedObjEx - ~RefCountedObjEx"));
}

TEST (ObjectModel, SafeTakeFromDeadCountYieldsEmptyHolder)
{
    Counted object;
    std::atomic<Counted*> slot { &object }; // count 0: nobody owns it
    RefCountedObjExPtr<Counted> holder;
    holder.takeFrom (slot);
    EXPECT_FALSE (holder);
    EXPECT_EQ (object.getReferenceCount(), 0);
}

TEST (ObjectModel, SafeTakeRacingWithLastReleaseNeverHoldsADeadObject)
{
    // The holder's deleter only marks the object as released, so the race can
    // be judged without touching a destroyed object: a take that wins must
    // hold an object whose last count was never released, and a take that
    // loses must leave an empty holder.
    struct Releasable : Counted
    {
        std::atomic<bool> released { false };
    };
    struct MarkReleased
    {
        void operator() (Releasable* object) const noexcept { object->released.store (true); }
    };

    constexpr int kRounds = 2000;
    int taken = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        Releasable object;
        auto owner = std::make_unique<RefCountedObjExPtr<Releasable, MarkReleased>> (&object);
        std::atomic<Releasable*> slot { &object };
        RefCountedObjExPtr<Releasable, MarkReleased> thief;

        std::thread releaser ([&] { owner.reset(); });
        thief.takeFrom (slot);
        releaser.join();

        if (thief)
        {
            ++taken;
            EXPECT_FALSE (object.released.load());
            EXPECT_EQ (object.getReferenceCount(), 1);
            thief.reset();
        }
        EXPECT_TRUE (object.released.load());
        EXPECT_EQ (object.getReferenceCount(), 0);
    }
    SUCCEED() << taken << " takes won the race";
}


TEST (ObjectModel, TakeFromAHolderThatDeletesItsObjectNeverTouchesFreedMemory)
{
    // The owner really deletes its object when it lets go. A reader between
    // loading the owner's pointer and counting it holds the owner back, so
    // the reader either counts a live object or finds the holder empty; under
    // AddressSanitizer a read of the freed object would fail the test.
    constexpr int kRounds = 2000;
    std::atomic<int> destroyed { 0 };
    for (int round = 0; round < kRounds; ++round)
    {
        RefCountedObjExPtr<Counted> owner (new Counted (&destroyed));
        RefCountedObjExPtr<Counted> thief;

        std::thread releaser ([&] { owner.reset(); });
        thief.takeFrom (owner);
        releaser.join();

        if (thief)
        {
            EXPECT_EQ (thief->getReferenceCount(), 1);
        }
        thief.reset();
    }
    EXPECT_EQ (destroyed.load(), kRounds);
}

TEST (ObjectModel, SerialNumbersStartAtOnePerTag)
{
    struct A : SerialNumbered<fourCharCode ("tsta")>
    {
    };
    struct B : SerialNumbered<fourCharCode ("tstb"), AtomicSerialCounter>
    {
    };
    static_assert (fourCharCode ("toat") == 0x746F6174u);
    A a1, a2;
    B b1;
    EXPECT_EQ (a1.getSerialNumber(), 1u);
    EXPECT_EQ (a2.getSerialNumber(), 2u);
    EXPECT_EQ (b1.getSerialNumber(), 1u);
}

TEST (ObjectModel, FrameConstructors)
{
    Float2 zero, both (0.5f), pair (0.25f, -0.75f);
    EXPECT_EQ (zero, Float2 (0.0f, 0.0f));
    EXPECT_EQ (both.left, 0.5f);
    EXPECT_EQ (both.right, 0.5f);
    EXPECT_EQ (pair.right, -0.75f);
    Float4 four (1.0f, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ ((four + Float4 (1.0f))[3], 5.0f);
}
