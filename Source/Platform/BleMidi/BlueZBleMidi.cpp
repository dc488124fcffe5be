/*
 * Asks BlueZ afresh for its whole object tree whenever an adapter or device is needed, and picks
 * out the first adapter and the devices that list the MIDI service. Queries and scan commands
 * block the calling thread; a connect or disconnect is checked there too, then waits for its reply
 * on a thread of its own and posts the outcome to the main queue. A scan polls the list on a timer
 * and announces differences. All share one bus connection, closed only after those threads are
 * joined.
 */
#include "BlueZBleMidi.h"

#include "Source/Platform/Foundation/MainQueue.h"

#include <dbus/dbus.h>

#include <algorithm>

namespace platform
{
namespace
{
constexpr const char* kService = "org.bluez";
constexpr int kQueryTimeoutMs = 2000;
// Connecting an LE device and reading its services takes BlueZ seconds.
constexpr int kConnectTimeoutMs = 30000;
constexpr int kScanRefreshMs = 1000;

struct ReplyDeleter
{
    void operator() (DBusMessage* m) const { dbus_message_unref (m); }
};
using Message = std::unique_ptr<DBusMessage, ReplyDeleter>;

// Blocks until the reply or the timeout, and uses up the caller's reference to the request on
// every path. An error reply comes back as null, just like a timeout or a missing bus.
Message send (DBusConnection* bus, DBusMessage* request, int timeoutMs)
{
    if (bus == nullptr || request == nullptr)
    {
        if (request != nullptr)
            dbus_message_unref (request);
        return nullptr;
    }
    DBusError error;
    dbus_error_init (&error);
    Message reply (dbus_connection_send_with_reply_and_block (bus, request, timeoutMs, &error));
    dbus_message_unref (request);
    dbus_error_free (&error);
    return reply;
}

// Reads a string or object path without moving the iterator; another type gives empty text. The
// characters belong to the message, so they are copied into the result.
juce::String stringOf (DBusMessageIter& it)
{
    const int type = dbus_message_iter_get_arg_type (&it);
    if (type != DBUS_TYPE_STRING && type != DBUS_TYPE_OBJECT_PATH)
        return {};
    const char* text = nullptr;
    dbus_message_iter_get_basic (&it, &text);
    return juce::String::fromUTF8 (text != nullptr ? text : "");
}

// One Device1's properties (a{sv}).
void readDevice (DBusMessageIter& properties, BleMidiDevice& device, bool& offersMidi)
{
    juce::String name, alias;
    for (; dbus_message_iter_get_arg_type (&properties) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next (&properties))
    {
        DBusMessageIter entry, value;
        dbus_message_iter_recurse (&properties, &entry);
        const auto key = stringOf (entry);
        dbus_message_iter_next (&entry);
        if (dbus_message_iter_get_arg_type (&entry) != DBUS_TYPE_VARIANT)
            continue;
        dbus_message_iter_recurse (&entry, &value);
        if (key == "Name")
            name = stringOf (value);
        else if (key == "Alias")
            alias = stringOf (value);
        else if (key == "Connected" && dbus_message_iter_get_arg_type (&value) == DBUS_TYPE_BOOLEAN)
        {
            dbus_bool_t on = false;
            dbus_message_iter_get_basic (&value, &on);
            device.connected = on != 0;
        }
        else if (key == "UUIDs" && dbus_message_iter_get_arg_type (&value) == DBUS_TYPE_ARRAY)
        {
            // One match is enough. The flag is only ever raised here, so the caller must start it
            // at false.
            DBusMessageIter uuids;
            dbus_message_iter_recurse (&value, &uuids);
            for (; dbus_message_iter_get_arg_type (&uuids) == DBUS_TYPE_STRING; dbus_message_iter_next (&uuids))
                offersMidi = offersMidi || stringOf (uuids).equalsIgnoreCase (BleMidiCentral::kMidiServiceUuid);
        }
    }
    // A non-empty alias wins: Name "Keys" with Alias "Stage" gives "Stage", and without an alias
    // "Keys".
    device.name = alias.isNotEmpty() ? alias : name;
}
} // namespace

BlueZBleMidi::BlueZBleMidi (std::string busAddress) : address (std::move (busAddress))
{
    // libdbus must have its locking set up before the connection is shared with the threads that
    // call() starts.
    dbus_threads_init_default();
}

BlueZBleMidi::~BlueZBleMidi()
{
    stopTimer();
    *alive = false;
    // The threads use this object and its connection, so they must end before either goes; that
    // can take as long as a pending reply's timeout. Outcomes already posted run later, find the
    // flag false and touch nothing.
    for (auto& thread : calls)
        if (thread.joinable())
            thread.join();
    if (connection != nullptr)
    {
        dbus_connection_close (connection);
        dbus_connection_unref (connection);
    }
}

DBusConnection* BlueZBleMidi::sharedBus()
{
    // Held while opening too, so two threads arriving together make one connection. Once set, the
    // pointer stays the same until the destructor, so callers may use it after the lock is
    // released.
    const std::lock_guard<std::mutex> held (lock);
    if (connection != nullptr || connectFailed)
        return connection;
    DBusError error;
    dbus_error_init (&error);
    // dbus_bus_get_private registers with the bus by itself; a connection opened by address has to
    // be registered separately, and is given up when that fails.
    if (address.empty())
        connection = dbus_bus_get_private (DBUS_BUS_SYSTEM, &error);
    else if ((connection = dbus_connection_open_private (address.c_str(), &error)) != nullptr
             && ! dbus_bus_register (connection, &error))
    {
        dbus_connection_close (connection);
        dbus_connection_unref (connection);
        connection = nullptr;
    }
    dbus_error_free (&error);
    // Without this, libdbus ends the whole process when a registered bus connection is lost.
    if (connection != nullptr)
        dbus_connection_set_exit_on_disconnect (connection, false);
    // Not tried again in this run: a machine without a bus keeps none.
    connectFailed = connection == nullptr;
    return connection;
}

BlueZBleMidi::Objects BlueZBleMidi::readObjects()
{
    Objects found;
    const auto reply = send (sharedBus(), dbus_message_new_method_call (kService, "/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects"),
                             kQueryTimeoutMs);
    DBusMessageIter root, objects;
    if (reply == nullptr || dbus_message_get_type (reply.get()) != DBUS_MESSAGE_TYPE_METHOD_RETURN || ! dbus_message_iter_init (reply.get(), &root)
        || dbus_message_iter_get_arg_type (&root) != DBUS_TYPE_ARRAY)
        return found;
    found.reached = true;
    // The reply nests three dictionaries: object path to interfaces, interface name to properties,
    // property name to variant. Entries of another shape are skipped.
    dbus_message_iter_recurse (&root, &objects);
    for (; dbus_message_iter_get_arg_type (&objects) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next (&objects))
    {
        DBusMessageIter object, interfaces;
        dbus_message_iter_recurse (&objects, &object);
        const auto path = stringOf (object);
        dbus_message_iter_next (&object);
        if (dbus_message_iter_get_arg_type (&object) != DBUS_TYPE_ARRAY)
            continue;
        dbus_message_iter_recurse (&object, &interfaces);
        for (; dbus_message_iter_get_arg_type (&interfaces) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next (&interfaces))
        {
            DBusMessageIter entry, properties;
            dbus_message_iter_recurse (&interfaces, &entry);
            const auto name = stringOf (entry);
            dbus_message_iter_next (&entry);
            if (dbus_message_iter_get_arg_type (&entry) != DBUS_TYPE_ARRAY)
                continue;
            dbus_message_iter_recurse (&entry, &properties);
            if (name == "org.bluez.Adapter1" && found.adapter.empty())
                found.adapter = path.toStdString();
            else if (name == "org.bluez.Device1")
            {
                BleMidiDevice device;
                device.identifier = path;
                bool offersMidi = false;
                readDevice (properties, device, offersMidi);
                if (offersMidi)
                    found.devices.push_back (device);
            }
        }
    }
    return found;
}

bool BlueZBleMidi::hasAdapter()
{
    return ! readObjects().adapter.empty();
}

std::vector<BleMidiDevice> BlueZBleMidi::devices()
{
    auto objects = readObjects();
    // Devices that BlueZ still lists without an adapter are withheld, in line with call(), which
    // refuses them with noAdapter.
    return objects.adapter.empty() ? std::vector<BleMidiDevice>() : objects.devices;
}

// Runs an argument-less method on the first adapter, looked up anew each time. True only when a
// normal method reply arrives.
bool BlueZBleMidi::callAdapter (const char* method, bool withFilter)
{
    const auto adapter = readObjects().adapter;
    if (adapter.empty())
        return false;
    auto* const connectionNow = sharedBus();
    if (withFilter)
    {
        // {"UUIDs": <["<midi>"]>, "Transport": <"le">}
        auto* request = dbus_message_new_method_call (kService, adapter.c_str(), "org.bluez.Adapter1", "SetDiscoveryFilter");
        if (request == nullptr)
            return false;
        DBusMessageIter it, dict, entry, variant, array;
        dbus_message_iter_init_append (request, &it);
        // Containers close in the reverse order of opening, each into its parent. Appending takes
        // the address of the value, so a string goes in as the address of its char pointer.
        dbus_message_iter_open_container (&it, DBUS_TYPE_ARRAY, "{sv}", &dict);
        const char* uuidsKey = "UUIDs";
        const char* uuid = kMidiServiceUuid;
        dbus_message_iter_open_container (&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic (&entry, DBUS_TYPE_STRING, &uuidsKey);
        dbus_message_iter_open_container (&entry, DBUS_TYPE_VARIANT, "as", &variant);
        dbus_message_iter_open_container (&variant, DBUS_TYPE_ARRAY, "s", &array);
        dbus_message_iter_append_basic (&array, DBUS_TYPE_STRING, &uuid);
        dbus_message_iter_close_container (&variant, &array);
        dbus_message_iter_close_container (&entry, &variant);
        dbus_message_iter_close_container (&dict, &entry);
        const char* transportKey = "Transport";
        const char* le = "le";
        dbus_message_iter_open_container (&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic (&entry, DBUS_TYPE_STRING, &transportKey);
        dbus_message_iter_open_container (&entry, DBUS_TYPE_VARIANT, "s", &variant);
        dbus_message_iter_append_basic (&variant, DBUS_TYPE_STRING, &le);
        dbus_message_iter_close_container (&entry, &variant);
        dbus_message_iter_close_container (&dict, &entry);
        dbus_message_iter_close_container (&it, &dict);
        // The reply is dropped, so a refused filter does not keep the method below from being
        // called.
        send (connectionNow, request, kQueryTimeoutMs);
    }
    const auto reply = send (connectionNow, dbus_message_new_method_call (kService, adapter.c_str(), "org.bluez.Adapter1", method), kQueryTimeoutMs);
    return reply != nullptr && dbus_message_get_type (reply.get()) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
}

void BlueZBleMidi::startScan()
{
    callAdapter ("StartDiscovery", true);
    // The baseline for the timer: devices already listed at this point are not announced, only
    // later differences. The result of StartDiscovery is not looked at, so polling starts even
    // without an adapter.
    lastSeen = devices();
    startTimer (kScanRefreshMs);
}

void BlueZBleMidi::stopScan()
{
    stopTimer();
    callAdapter ("StopDiscovery", false);
}

void BlueZBleMidi::timerCallback()
{
    auto now = devices();
    if (now == lastSeen)
        return;
    lastSeen = std::move (now);
    announceChange();
}

void BlueZBleMidi::call (const juce::String& identifier, const char* method, Done done)
{
    const auto objects = readObjects();
    const auto known = std::find_if (objects.devices.begin(), objects.devices.end(),
                                     [&] (const BleMidiDevice& d) { return d.identifier == identifier; });
    if (objects.adapter.empty() || known == objects.devices.end())
    {
        // A missing adapter takes precedence over an unknown device. Either is answered before
        // call() returns, so callers must be ready for done to run inside connect() or
        // disconnect().
        if (done)
            done (objects.adapter.empty() ? Result::noAdapter : Result::unknownDevice);
        return;
    }
    // The thread keeps its own copy of the path, as the identifier belongs to the caller, and its
    // own share of the flag, which must outlive this object. The method name can stay a pointer
    // because connect() and disconnect() pass literals.
    calls.emplace_back ([this, path = identifier.toStdString(), method, done = std::move (done), alive = alive] {
        const auto reply = send (sharedBus(), dbus_message_new_method_call (kService, path.c_str(), "org.bluez.Device1", method), kConnectTimeoutMs);
        const auto result = reply != nullptr && dbus_message_get_type (reply.get()) == DBUS_MESSAGE_TYPE_METHOD_RETURN ? Result::done
                                                                                                                      : Result::failed;
        MainQueue::dispatchAsync ([this, done, result, alive] {
            // Tested before anything is reached through this, which may be gone by the time the
            // block runs.
            if (! *alive)
                return;
            if (done)
                done (result);
            announceChange();
        });
    });
}

} // namespace platform
