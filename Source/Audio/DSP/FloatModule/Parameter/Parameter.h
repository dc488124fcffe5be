#pragma once

#include <atomic>
#include <string>
#include <vector>

namespace vqxfrm
{

// An effect knob: a named value of integer or real kind with an absolute
// range [minimum, maximum], a usable range [lower, upper] inside it and a
// centre. The base answers 3 (not supported) to every operation; the
// working implementation is LinearParameter.
//
// Results: 0 done, 3 not supported or a kind other than integer and real;
// the limit getters answer 1 for an unknown kind. Arguments out of range are
// clamped, never refused.
//
// Threads: built and given listeners on the message thread. The value is one
// relaxed atomic word, so the effects' owners may set it from the message
// thread while the audio thread reads it at its next block; listeners are
// called inside the setter, on the setting thread.
class Parameter
{
public:
    enum Kind : int
    {
        integerKind = 0,
        realKind = 1
    };

    // Told about changes, in the order the listeners were added.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void parameterChanged (int id) = 0;
        virtual void parameterRangeChanged (int id) = 0;
    };

    Parameter (const char* name, const char* minLabel, const char* maxLabel, int id, int kind);
    virtual ~Parameter() = 0;

    void addListener (Listener* l);
    void removeListener (Listener* l);

    virtual bool hasChanged() noexcept { return false; }
    virtual int setValue (float) noexcept { return 3; }
    virtual int setValue (int) noexcept { return 3; }
    virtual int getValue (float*) const noexcept { return 3; }
    virtual int getValue (int*) const noexcept { return 3; }
    virtual float getCentre() const noexcept { return 0.0f; }
    virtual int setUpperLimit (float) noexcept { return 3; }
    virtual int setLowerLimit (float) noexcept { return 3; }
    virtual int setUpperLimit (int) noexcept { return 3; }
    virtual int setLowerLimit (int) noexcept { return 3; }
    virtual int getUpperLimit (float*) const noexcept { return 3; }
    virtual int getLowerLimit (float*) const noexcept { return 3; }
    virtual int getUpperLimit (int*) const noexcept { return 3; }
    virtual int getLowerLimit (int*) const noexcept { return 3; }

    const std::string& getName() const noexcept { return name; }
    const std::string& getMinLabel() const noexcept { return minLabel; }
    const std::string& getMaxLabel() const noexcept { return maxLabel; }
    int getId() const noexcept { return id; }
    int getKind() const noexcept { return kind; }

    // Filled in by the creating effect: the whole range is usable at first.
    void initialiseReal (float minimum, float maximum, float value, float centre) noexcept;
    void initialiseInteger (int minimum, int maximum, int value, int centre) noexcept;

protected:
    // A value written by one thread and read by another: relaxed, since each
    // reader needs only some recent value of the single word, nothing else.
    template <typename T>
    struct SharedWord
    {
        SharedWord (T x = T {}) noexcept : word (x) {}
        SharedWord (const SharedWord& other) noexcept : word (other.load()) {}
        SharedWord& operator= (const SharedWord& other) noexcept
        {
            word.store (other.load(), std::memory_order_relaxed);
            return *this;
        }
        SharedWord& operator= (T x) noexcept
        {
            word.store (x, std::memory_order_relaxed);
            return *this;
        }
        operator T() const noexcept { return load(); }
        T load() const noexcept { return word.load (std::memory_order_relaxed); }

        std::atomic<T> word;
    };

    template <typename T>
    struct Values
    {
        T previous {};
        SharedWord<T> value {};
        T minimum {}, maximum {}, lower {}, upper {}, centre {};
    };

    void notifyChanged() noexcept;
    void notifyRangeChanged() noexcept;

    std::vector<Listener*> listeners;
    int kind;
    std::string name, minLabel, maxLabel;
    int id;
    Values<float> real;
    Values<int> integer { -1, -1, -1, -1, -1, -1, -1 };
};

} // namespace vqxfrm
