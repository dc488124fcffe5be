#pragma once

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace vqxfrm
{

// The listener list through which an engine unit tells its state listeners
// about changes. Listeners are called with the unit's OwnerState (the object
// they read the new state from); the unit is also kept as its Owner face.
// While recording is switched on, notifications are recorded (each distinct
// one once) instead of delivered, for the owner to deliver later; one whose
// arguments are not plain values of 24 bytes at most is refused then.
//
// A notification is a listener member function whose parameters are the
// owner state, preceded or followed by at most a few more (a client, a slot
// number, ...): notifyToListeners takes the member function and those other
// arguments, and the broadcaster puts the owner state in its place.
//
// Threads: everything on the message thread. Notifications raised on the
// audio thread arrive here as callback tasks (AudioThreadCallbacker).
// Listeners that register remove themselves (removeListener) before they go.
template <typename Listener, typename Owner, typename OwnerState>
class StatBroadcaster : public virtual ExistenceConfirmable
{
public:
    // One recorded notification: which member function (and so which
    // signature) and its arguments other than the owner state, packed one
    // after the other (plain values only, kArgumentBytes at most).
    struct CallRecord
    {
        using Deliverer = void (*) (StatBroadcaster&, const CallRecord&);
        static constexpr std::size_t kMethodBytes = sizeof (void (Listener::*)());
        static constexpr std::size_t kArgumentBytes = 3 * sizeof (std::uint64_t);

        Deliverer deliverer = nullptr; // one per notification signature
        std::array<unsigned char, kMethodBytes> method {};
        std::array<unsigned char, kArgumentBytes> arguments {};

        bool operator== (const CallRecord&) const = default;
    };

    static constexpr int kListenerRoom = 8;
    static constexpr int kRecordRoom = 16;

    // `unit` is both the owner and the owner state; a unit failing the
    // liveness check is reported ("StatBroadcaster") and every later
    // notification is then refused.
    template <typename Unit>
    explicit StatBroadcaster (Unit* unit) : owner (unit), ownerState (unit)
    {
        if (! ExistenceConfirmable::confirm (unit))
            VQX_CHECK_FAILED ("StatBroadcaster");

        recordedCalls.reserve (kRecordRoom);
        listeners.reserve (kListenerRoom);
    }

    virtual ~StatBroadcaster() = default;

    StatBroadcaster (const StatBroadcaster&) = delete;
    StatBroadcaster& operator= (const StatBroadcaster&) = delete;

    // Appends a live listener that is not registered yet.
    void addListener (Listener* listener)
    {
        if (! ExistenceConfirmable::confirm (listener))
        {
            VQX_CHECK_FAILED ("addListener");
            return;
        }

        if (std::find_if (listeners.begin(), listeners.end(), [&] (const Entry& e) { return e.listener == listener; })
            == listeners.end())
            listeners.push_back ({ listener, static_cast<const ExistenceConfirmable*> (listener) });
    }

    // Removes the listener, keeping the order of the others.
    void removeListener (Listener* listener)
    {
        if (auto found = std::find_if (listeners.begin(), listeners.end(),
                                       [&] (const Entry& e) { return e.listener == listener; });
            found != listeners.end())
            listeners.erase (found);
    }

    // Delivers (or, while recording, records) one notification: `method` is
    // called on every live listener, in registration order, with `args` and
    // the owner state in its place. Listeners that fail the liveness check
    // are dropped on the way; a dead owner state stops the notification.
    template <typename... Params, typename... Args>
    void notifyToListeners (void (Listener::*method) (Params...), Args... args)
    {
        static_assert (sizeof...(Params) == sizeof...(Args) + 1, "the broadcaster supplies the owner state");

        if (recording)
        {
            // While recording nothing is delivered: a notification whose
            // arguments have no record form is refused, never delivered early.
            if constexpr (isRecordable<Params...>())
                record (makeRecord<Params...> (method, args...));
            else
                VQX_CHECK_FAILED ("notifyToListeners");
            return;
        }

        deliver (method, args...);
    }

    // Recording: while on, notifications are recorded instead of delivered.
    void setRecording (bool shouldRecord) noexcept { recording = shouldRecord; }
    bool isRecording() const noexcept { return recording; }

    // The distinct notifications recorded so far, in order of first arrival.
    const std::vector<CallRecord>& getRecordedCalls() const noexcept { return recordedCalls; }
    void clearRecordedCalls() noexcept { recordedCalls.clear(); }

    // Delivers one recorded notification now.
    void deliverRecordedCall (const CallRecord& call)
    {
        if (call.deliverer != nullptr)
            call.deliverer (*this, call);
    }

    int getNumListeners() const noexcept { return int (listeners.size()); }
    Owner* getOwner() const noexcept { return owner; }
    OwnerState* getOwnerState() const noexcept { return ownerState; }

private:
    template <std::size_t Index, typename... Types>
    using TypeAt = std::tuple_element_t<Index, std::tuple<Types...>>;

    // Where the owner state goes: first, or after one leading argument.
    template <typename... Params>
    static constexpr std::size_t statePosition()
    {
        if constexpr (std::is_convertible_v<OwnerState*, TypeAt<0, Params...>>)
            return 0;
        else
        {
            static_assert (sizeof...(Params) > 1 && std::is_convertible_v<OwnerState*, TypeAt<1, Params...>>,
                           "a notification takes the owner state first or second");
            return 1;
        }
    }

    // The notification's parameters other than the owner state, as values.
    template <std::size_t StatePosition, typename... Params, std::size_t... Index>
    static auto otherArguments (std::index_sequence<Index...>)
        -> std::tuple<std::decay_t<TypeAt<(Index < StatePosition ? Index : Index + 1), Params...>>...>;

    template <typename... Params>
    using RecordedArguments =
        decltype (otherArguments<statePosition<Params...>(), Params...> (std::make_index_sequence<sizeof...(Params) - 1>()));

    template <typename Tuple, std::size_t... Index>
    static constexpr bool fitsRecord (std::index_sequence<Index...>)
    {
        return (std::is_trivially_copyable_v<std::tuple_element_t<Index, Tuple>> && ... && true)
            && (sizeof (std::tuple_element_t<Index, Tuple>) + ... + 0) <= CallRecord::kArgumentBytes;
    }

    template <typename... Params>
    static constexpr bool isRecordable()
    {
        using Tuple = RecordedArguments<Params...>;
        return fitsRecord<Tuple> (std::make_index_sequence<std::tuple_size_v<Tuple>>());
    }

    template <typename Tuple, std::size_t... Index>
    static void pack (const Tuple& values, CallRecord& call, std::index_sequence<Index...>)
    {
        std::size_t offset = 0;
        ((std::memcpy (call.arguments.data() + offset, &std::get<Index> (values), sizeof (std::get<Index> (values))),
          offset += sizeof (std::get<Index> (values))),
         ...);
    }

    template <typename Tuple, std::size_t... Index>
    static void unpack (Tuple& values, const CallRecord& call, std::index_sequence<Index...>)
    {
        std::size_t offset = 0;
        ((std::memcpy (&std::get<Index> (values), call.arguments.data() + offset, sizeof (std::get<Index> (values))),
          offset += sizeof (std::get<Index> (values))),
         ...);
    }

    template <typename... Params, typename... Args>
    static CallRecord makeRecord (void (Listener::*method) (Params...), Args... args)
    {
        static_assert (sizeof (method) == CallRecord::kMethodBytes);
        using Tuple = RecordedArguments<Params...>;

        CallRecord call;
        call.deliverer = &deliverRecorded<Params...>;
        std::memcpy (call.method.data(), &method, sizeof (method));
        const Tuple values (args...);
        pack (values, call, std::make_index_sequence<std::tuple_size_v<Tuple>>());
        return call;
    }

    template <typename... Params>
    static void deliverRecorded (StatBroadcaster& broadcaster, const CallRecord& call)
    {
        void (Listener::*method) (Params...) = nullptr;
        std::memcpy (&method, call.method.data(), sizeof (method));

        using Tuple = RecordedArguments<Params...>;
        Tuple values {};
        unpack (values, call, std::make_index_sequence<std::tuple_size_v<Tuple>>());
        std::apply ([&] (auto&... arguments) { broadcaster.deliver (method, arguments...); }, values);
    }

    void record (const CallRecord& call)
    {
        if (std::find (recordedCalls.begin(), recordedCalls.end(), call) == recordedCalls.end())
            recordedCalls.push_back (call);
    }

    template <typename... Params, typename... Args>
    void deliver (void (Listener::*method) (Params...), Args&... args)
    {
        if (! ExistenceConfirmable::confirm (ownerState))
        {
            VQX_CHECK_FAILED ("notifyToListeners");
            return;
        }

        // The size is read again after every call: a listener added during a
        // round is reached in the same round.
        for (std::size_t index = 0; index < listeners.size();)
        {
            auto* const listener = listeners[index].listener;

            // The liveness word is read through the address taken when the
            // listener was added: a listener that has gone is never converted
            // through its own (destroyed) type information.
            if (! ExistenceConfirmable::confirmExistence (listeners[index].liveness))
            {
                VQX_CHECK_FAILED ("notifyToListeners");
                listeners.erase (listeners.begin() + std::ptrdiff_t (index));
                continue;
            }

            if constexpr (statePosition<Params...>() == 0)
                (listener->*method) (ownerState, args...);
            else
                callWithStateSecond (listener, method, args...);

            // A listener that removed itself during the call leaves its
            // successor at this index.
            if (index < listeners.size() && listeners[index].listener == listener)
                ++index;
        }
    }

    template <typename Method, typename First, typename... Rest>
    void callWithStateSecond (Listener* listener, Method method, First& first, Rest&... rest)
    {
        (listener->*method) (first, ownerState, rest...);
    }

    std::vector<CallRecord> recordedCalls;
    Owner* owner;
    OwnerState* ownerState;
    // A listener and its liveness word's object, found while it was alive.
    struct Entry
    {
        Listener* listener;
        const ExistenceConfirmable* liveness;
    };
    std::vector<Entry> listeners;
    bool recording = false;
};

} // namespace vqxfrm
