// The BlueZ back-end of the Bluetooth LE MIDI central against a BlueZ of
// the test's own: a private D-Bus daemon on which the test's thread owns
// "org.bluez" and answers the object list (an adapter, a BLE-MIDI device and
// a device without the MIDI service), discovery and Connect. Without a bus
// or without BlueZ on it, the central has no adapter.

#include "Source/Platform/BleMidi/BlueZBleMidi.h"

#include "support/MessageThread.h"
#include "support/TemporaryFolder.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace
{
using platform::BleMidiCentral;
using platform::BlueZBleMidi;

// A private bus: a session dbus-daemon listening in a folder of the test's own.
struct PrivateBus
{
    // The daemon picks a socket name inside the folder and prints the resulting address on its
    // standard output. If it does not start, `address` stays empty, and the tests check for that.
    PrivateBus()
    {
        if (! daemon.start (juce::StringArray { "dbus-daemon", "--session", "--nofork", "--print-address=1",
                                                "--address=unix:dir=" + folder.get().getFullPathName() },
                            juce::ChildProcess::wantStdOut))
            return;
        char c = 0;
        // Reads one byte at a time and stops at the line end. The daemon keeps running with its
        // output open, so asking for more could block for good.
        while (daemon.readProcessOutput (&c, 1) == 1 && c != '\n')
            address += c;
    }
    // With --nofork the daemon stays the child process itself, so killing the child ends the bus.
    ~PrivateBus() { daemon.kill(); }
    // Declared before the daemon so that the folder is removed after it, not while the bus still
    // has its socket there.
    testkit::TemporaryFolder folder;
    juce::ChildProcess daemon;
    std::string address;
};

// Appends one entry of a string-to-variant dictionary. `value` points to the value itself, so for
// a string it is the address of the char pointer. Containers are closed in the reverse order of
// opening, as libdbus requires.
void appendVariant (DBusMessageIter& dict, const char* key, int type, const void* value)
{
    DBusMessageIter entry, variant;
    // The variant's signature is a single type character, which covers basic types only;
    // fillObjects builds its string array by hand for that reason.
    const char signature[2] = { (char) type, 0 };
    dbus_message_iter_open_container (&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic (&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container (&entry, DBUS_TYPE_VARIANT, signature, &variant);
    dbus_message_iter_append_basic (&variant, type, value);
    dbus_message_iter_close_container (&entry, &variant);
    dbus_message_iter_close_container (&dict, &entry);
}

// BlueZ as the back-end sees it: one adapter and two devices.
struct FakeBlueZ
{
    explicit FakeBlueZ (const std::string& address)
    {
        // Called before any connection is made, because libdbus is used here from the serving
        // thread as well as from the test's.
        dbus_threads_init_default();
        DBusError error;
        dbus_error_init (&error);
        // A private connection is not shared with other users of the same address, such as the
        // central under test, and may therefore be closed in the destructor.
        connection = dbus_connection_open_private (address.c_str(), &error);
        // A connection has to register with the bus before it can ask for a name. The name counts
        // as owned only if it is granted at once, as queueing is turned off.
        if (connection != nullptr && dbus_bus_register (connection, &error))
            owned = dbus_bus_request_name (connection, "org.bluez", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error) == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
        dbus_error_free (&error);
        // The thread starts last, when the name is held. From then on it alone uses the connection
        // until the destructor has joined it.
        if (owned)
            thread = std::thread ([this] { serve(); });
    }
    ~FakeBlueZ()
    {
        // The order matters: serve() must have ended before the connection it reads from is
        // closed. A private connection needs both the close and the release of its reference.
        stop = true;
        if (thread.joinable())
            thread.join();
        if (connection != nullptr)
        {
            dbus_connection_close (connection);
            dbus_connection_unref (connection);
        }
    }
    std::vector<std::string> calls()
    {
        // Returns a copy made under the lock, since the serving thread may append at the same
        // time.
        const std::lock_guard<std::mutex> held (lock);
        return heard;
    }

    void serve()
    {
        while (! stop)
        {
            // Waits at most 20 ms for traffic, so a request to stop is noticed soon even on a
            // quiet bus.
            dbus_connection_read_write (connection, 20);
            // One read can bring in several messages, so the queue is emptied before waiting
            // again.
            while (auto* message = dbus_connection_pop_message (connection))
            {
                // Signals, such as the bus telling this connection about its new name, need no
                // answer and are dropped.
                if (dbus_message_get_type (message) == DBUS_MESSAGE_TYPE_METHOD_CALL)
                    answer (message);
                // Popping a message hands over a reference, which has to be released whether or
                // not the message was answered.
                dbus_message_unref (message);
            }
        }
    }

    void answer (DBusMessage* call)
    {
        const std::string member = dbus_message_get_member (call), path = dbus_message_get_path (call);
        {
            // Recorded before the reply goes out, so a caller that has received its reply can rely
            // on finding the call in calls().
            const std::lock_guard<std::mutex> held (lock);
            heard.push_back (member + " " + path);
        }
        // Starts as an empty success reply, which is all that the discovery calls and Connect get.
        // Only GetManagedObjects adds content, and a Connect to the MIDI device also sets the flag
        // that the next object list shows.
        auto* reply = dbus_message_new_method_return (call);
        if (member == "GetManagedObjects")
            fillObjects (reply);
        else if (member == "Connect" && path == midiDevice)
            connected = true;
        dbus_connection_send (connection, reply, nullptr);
        dbus_connection_flush (connection);
        dbus_message_unref (reply);
    }

    // Builds nested dictionaries: object path to interface name, interface name to property name,
    // and property name to variant. The signature given at each level describes one element of
    // that array.
    void fillObjects (DBusMessage* reply)
    {
        DBusMessageIter it, objects;
        dbus_message_iter_init_append (reply, &it);
        dbus_message_iter_open_container (&it, DBUS_TYPE_ARRAY, "{oa{sa{sv}}}", &objects);
        const auto object = [&] (const char* path, const char* interface, const char* alias, const char* uuid) {
            DBusMessageIter entry, interfaces, named, properties;
            dbus_message_iter_open_container (&objects, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
            dbus_message_iter_append_basic (&entry, DBUS_TYPE_OBJECT_PATH, &path);
            dbus_message_iter_open_container (&entry, DBUS_TYPE_ARRAY, "{sa{sv}}", &interfaces);
            dbus_message_iter_open_container (&interfaces, DBUS_TYPE_DICT_ENTRY, nullptr, &named);
            dbus_message_iter_append_basic (&named, DBUS_TYPE_STRING, &interface);
            dbus_message_iter_open_container (&named, DBUS_TYPE_ARRAY, "{sv}", &properties);
            // The adapter is passed without an alias and gets an empty property dictionary; the
            // devices get all three properties.
            if (alias != nullptr)
            {
                appendVariant (properties, "Alias", DBUS_TYPE_STRING, &alias);
                // `midiDevice` is a std::string, so this compares the text of the paths and not
                // their addresses.
                const dbus_bool_t on = connected && path == midiDevice;
                appendVariant (properties, "Connected", DBUS_TYPE_BOOLEAN, &on);
                // UUIDs is a variant that holds an array of strings, one level deeper than
                // appendVariant can build.
                DBusMessageIter entry2, variant, array;
                const char* key = "UUIDs";
                dbus_message_iter_open_container (&properties, DBUS_TYPE_DICT_ENTRY, nullptr, &entry2);
                dbus_message_iter_append_basic (&entry2, DBUS_TYPE_STRING, &key);
                dbus_message_iter_open_container (&entry2, DBUS_TYPE_VARIANT, "as", &variant);
                dbus_message_iter_open_container (&variant, DBUS_TYPE_ARRAY, "s", &array);
                dbus_message_iter_append_basic (&array, DBUS_TYPE_STRING, &uuid);
                dbus_message_iter_close_container (&variant, &array);
                dbus_message_iter_close_container (&entry2, &variant);
                dbus_message_iter_close_container (&properties, &entry2);
            }
            dbus_message_iter_close_container (&named, &properties);
            dbus_message_iter_close_container (&interfaces, &named);
            dbus_message_iter_close_container (&entry, &interfaces);
            dbus_message_iter_close_container (&objects, &entry);
        };
        object ("/org/bluez/hci0", "org.bluez.Adapter1", nullptr, nullptr);
        object (midiDevice.c_str(), "org.bluez.Device1", "KZT-410", "03B80E5A-EDE8-4B33-A751-6CE34EC4C700");
        // Has a name and a UUID like the other device but not the MIDI service, so the central
        // must leave it out of its list.
        object ("/org/bluez/hci0/dev_B", "org.bluez.Device1", "Headphones", "0000110b-0000-1000-8000-00805f9b34fb");
        dbus_message_iter_close_container (&it, &objects);
    }

    const std::string midiDevice = "/org/bluez/hci0/dev_A";
    DBusConnection* connection = nullptr;
    bool owned = false;
    std::atomic<bool> stop { false }, connected { false };
    std::mutex lock;
    std::vector<std::string> heard;
    std::thread thread;
};
} // namespace

TEST (BlueZBleMidi, FindsConnectsAndScansForMidiDevicesOnly)
{
    PrivateBus bus;
    // A machine where dbus-daemon cannot run skips the test instead of failing it.
    if (bus.address.empty())
        GTEST_SKIP() << "dbus-daemon did not start";
    FakeBlueZ bluez (bus.address);
    ASSERT_TRUE (bluez.owned);
    // Declared after the bus and the fake, so it is destroyed first, while both can still answer
    // it.
    BlueZBleMidi central (bus.address);
    EXPECT_EQ (central.getKind(), "bluez");
    EXPECT_TRUE (central.hasAdapter());
    auto devices = central.devices();
    // Three objects are on the bus, but only the device with the MIDI service may be listed.
    ASSERT_EQ (devices.size(), 1u);
    EXPECT_EQ (devices[0].identifier, "/org/bluez/hci0/dev_A");
    EXPECT_EQ (devices[0].name, "KZT-410");
    EXPECT_FALSE (devices[0].connected);

    std::vector<BleMidiCentral::Result> results;
    int changes = 0;
    central.setChangeCallback ([&] { ++changes; });
    // The results are collected in order of arrival, and the comparison below expects the refusal
    // of this device before the success of the next.
    central.connect ("/org/bluez/hci0/dev_B", [&] (BleMidiCentral::Result r) { results.push_back (r); }); // no MIDI service
    central.connect ("/org/bluez/hci0/dev_A", [&] (BleMidiCentral::Result r) { results.push_back (r); });
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return results.size() == 2; }));
    EXPECT_EQ (results, (std::vector<BleMidiCentral::Result> { BleMidiCentral::Result::unknownDevice, BleMidiCentral::Result::done }));
    EXPECT_GE (changes, 1);
    EXPECT_TRUE (central.devices()[0].connected);

    central.startScan();
    central.stopScan();
    juce::StringArray adapterCalls;
    // Matching the end of the text, with the space before the path, keeps calls on the adapter
    // itself and drops those on /org/bluez/hci0/dev_A below it. The list is read without pumping,
    // so the calls must have reached the fake by the time stopScan() returns. The filter has to
    // come before discovery starts.
    for (const auto& call : bluez.calls())
        if (juce::String (call).endsWith (" /org/bluez/hci0"))
            adapterCalls.add (call);
    EXPECT_EQ (adapterCalls, juce::StringArray ({ "SetDiscoveryFilter /org/bluez/hci0", "StartDiscovery /org/bluez/hci0", "StopDiscovery /org/bluez/hci0" }));
}

TEST (BlueZBleMidi, NoBusOrNoBlueZMeansNoAdapter)
{
    PrivateBus bus; // a bus where nobody owns "org.bluez"
    testkit::TemporaryFolder folder;
    // Two ways of having no BlueZ: a socket path where nothing listens, and a working bus where
    // the name has no owner.
    for (const auto& address : { "unix:path=" + folder.file ("no-bus").getFullPathName().toStdString(), bus.address })
    {
        // If the daemon did not start there is no second case, but the first is still checked.
        if (address.empty())
            continue;
        BlueZBleMidi central (address);
        EXPECT_FALSE (central.hasAdapter()) << address;
        EXPECT_TRUE (central.devices().empty()) << address;
        std::vector<BleMidiCentral::Result> results;
        central.connect ("/org/bluez/hci0/dev_A", [&] (BleMidiCentral::Result r) { results.push_back (r); });
        // No messages are pumped before this check, so without an adapter the callback has to run
        // before connect() returns.
        EXPECT_EQ (results, std::vector<BleMidiCentral::Result> { BleMidiCentral::Result::noAdapter }) << address;
    }
}
