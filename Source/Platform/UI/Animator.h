#pragma once

#include "View.h"

#include <array>
#include <map>

namespace ui
{

// Runs the property animations of every view on the clock's frames. View
// setters ask it whether an animation block is open and hand it the change;
// drawing asks it for the values shown now.
//
// Threads: the main thread only.
class Animator
{
public:
    enum class Property { frame, alpha, background, transform };
    using Values = std::array<double, 6>;

    static Animator& shared();

    Animator() = default;
    ~Animator();
    Animator (const Animator&) = delete;
    Animator& operator= (const Animator&) = delete;

    // True inside View::animate's block (the setters then record animations).
    bool isCollecting() const { return collecting != nullptr; }

    // Called by the setters inside the block: the property goes from `from`
    // (the value shown now) to `to`.
    void add (View& view, Property property, const Values& from, const Values& to);

    // The value shown now, or nothing when the property is not animating.
    bool current (const View& view, Property property, Values& value) const;

    void removeAll (View& view, bool finished);
    bool has (const View& view) const;

    void run (double duration, double delay, View::Curve curve, const std::function<void()>& animations,
              std::function<void (bool)> completion);

private:
    struct Group
    {
        std::function<void (bool)> completion;
        int remaining = 0;
        bool allFinished = true;
        bool started = false;
    };
    struct Running
    {
        Property property;
        Values from, to;
        double start, duration;
        View::Curve curve;
        std::shared_ptr<Group> group;
    };
    struct Collecting
    {
        double duration, delay;
        View::Curve curve;
        std::shared_ptr<Group> group;
    };

    void tick (double now);
    void finish (Running& running, bool finished);
    void updateListener();

    std::multimap<const View*, Running> running;
    Collecting* collecting = nullptr;
    int listenerId = 0;
};

} // namespace ui
