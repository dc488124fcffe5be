/*
 * Exercises a key and value store kept in a JSON file. Most tests change values through one store
 * and read them through a fresh one over the same file, so that the answer has to come from disk.
 * Further tests cover refused keys and values, unreadable files that are set aside, and the
 * switchable standard store. The last ones let several threads and several stores change one file
 * and expect no change to be lost.
 */
#include "Source/Platform/Foundation/UserDefaults.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <thread>
#include <vector>

using platform::UserDefaults;

namespace
{
// Every write goes through to the file: a second store over the same file
// sees exactly what the first one wrote.
juce::var readBack (const juce::File& file, const juce::String& key)
{
    UserDefaults fresh (file);
    return fresh.objectForKey (key);
}

// Collects juce::Logger lines while alive.
struct LoggedLines : juce::Logger
{
    // The object installs itself as the one global logger, so two of these must not be alive at
    // once.
    LoggedLines() { juce::Logger::setCurrentLogger (this); }
    // juce::Logger keeps a plain pointer, so it has to be cleared before this object goes away.
    ~LoggedLines() override { juce::Logger::setCurrentLogger (nullptr); }
    void logMessage (const juce::String& message) override { lines.add (message); }
    juce::StringArray lines;
};
} // namespace

TEST (UserDefaults, EveryKindOfValueIsWrittenAtOnceAndReadsBackTheSame)
{
    testkit::TemporaryFolder folder;
    const auto file = folder.file ("config/UserDefaults.json"); // the folder is made on the first write
    UserDefaults defaults (file);

    juce::var list;
    list.append (1);
    list.append ("two");
    list.append (0.1);
    auto* object = new juce::DynamicObject();
    object->setProperty ("inner", 2.5);
    // The var takes a reference to the new object, which is then deleted with the last var that
    // holds it.
    const juce::var nested (object);

    struct Case { const char* key; juce::var value; };
    // The values sit where a JSON round trip easily loses something. For int64, 2^53 + 1 =
    // 9007199254740993 is an integer a double cannot hold, so a detour through double would give
    // 9007199254740992. The 2.0 has to come back as a double and not as an integer, and the text
    // holds quotes, a backslash, a two-byte character and a newline.
    const Case cases[] = {
        { "text", juce::String::fromUTF8 ("Deck A \"quoted\" \\ \xc3\xa9\n") },
        { "int", 42 },
        { "int64", juce::int64 (1) << 53 | 1 },
        { "negative", -7 },
        { "double", 0.1 },
        { "wholeDouble", 2.0 },
        { "large", 1.0e300 },
        { "tiny", 1.0e-300 },
        { "third", 1.0 / 3.0 },
        { "pi", -3.141592653589793 },
        { "true", true },
        { "false", false },
        { "list", list },
        { "nested", nested },
    };

    for (auto& c : cases)
        EXPECT_TRUE (defaults.setObject (c.value, c.key)) << c.key;

    for (auto& c : cases)
    {
        const auto stored = readBack (file, c.key);
        // An int may come back as int64, as JSON does not tell integer widths apart; the other
        // kinds must keep their type.
        EXPECT_TRUE (stored.hasSameTypeAs (c.value) || (c.value.isInt() && stored.isInt64())) << c.key;
        // The direct comparison fails for an int that returns as int64 and for the nested object,
        // which juce::var compares by identity. The JSON text decides in those cases.
        EXPECT_TRUE (stored.equalsWithSameType (c.value) || juce::JSON::toString (stored) == juce::JSON::toString (c.value))
            << c.key << ": " << juce::JSON::toString (stored);
    }
    // The check above also passes on equal JSON text, which could hide lost digits, so the doubles
    // are compared once more as exact numbers.
    EXPECT_EQ ((double) readBack (file, "large"), 1.0e300);
    EXPECT_EQ ((double) readBack (file, "tiny"), 1.0e-300);
    EXPECT_EQ ((double) readBack (file, "third"), 1.0 / 3.0);
    EXPECT_EQ ((double) readBack (file, "pi"), -3.141592653589793);
    EXPECT_EQ ((juce::int64) readBack (file, "int64"), (juce::int64 (1) << 53) + 1);
}

TEST (UserDefaults, TypedSettersAndGetters)
{
    testkit::TemporaryFolder folder;
    const auto file = folder.file ("UserDefaults.json");
    UserDefaults defaults (file);

    // This is -1099511627776, far outside 32 bits, so a setter or getter that went through int
    // would be caught.
    EXPECT_TRUE (defaults.setInteger (-(juce::int64 (1) << 40), "i"));
    EXPECT_TRUE (defaults.setFloat (0.3f, "f"));
    EXPECT_TRUE (defaults.setDouble (1.0 / 3.0, "d"));
    EXPECT_TRUE (defaults.setBool (true, "b"));
    EXPECT_TRUE (defaults.setObject ("hello", "s"));

    UserDefaults fresh (file);
    EXPECT_EQ (fresh.integerForKey ("i"), -(juce::int64 (1) << 40));
    EXPECT_EQ (fresh.floatForKey ("f"), 0.3f);
    EXPECT_EQ (fresh.doubleForKey ("d"), 1.0 / 3.0);
    EXPECT_TRUE (fresh.boolForKey ("b"));
    EXPECT_EQ (fresh.stringForKey ("s"), "hello");

    // Missing keys read as the neutral values.
    EXPECT_EQ (fresh.integerForKey ("none"), 0);
    EXPECT_EQ (fresh.doubleForKey ("none"), 0.0);
    EXPECT_FALSE (fresh.boolForKey ("none"));
    EXPECT_EQ (fresh.stringForKey ("none"), juce::String());
    EXPECT_TRUE (fresh.objectForKey ("none").isVoid());
}

TEST (UserDefaults, ObjectForKeyWithADefaultStoresTheFirstDefault)
{
    testkit::TemporaryFolder folder;
    const auto file = folder.file ("UserDefaults.json");
    UserDefaults defaults (file);

    // The first call finds no value, so it stores 0.75 and returns it. The second finds 0.75 and
    // ignores its own default of 0.25.
    EXPECT_EQ (defaults.objectForKey ("volume", 0.75), juce::var (0.75));
    EXPECT_EQ (defaults.objectForKey ("volume", 0.25), juce::var (0.75));
    EXPECT_EQ ((double) readBack (file, "volume"), 0.75);

    // A void default stores nothing and reads back as no value.
    EXPECT_TRUE (defaults.objectForKey ("nothing", juce::var()).isVoid());
    EXPECT_TRUE (readBack (file, "nothing").isVoid());

    // An existing value is returned as it is.
    defaults.setBool (false, "flag");
    // A stored false counts as a value; a lookup that tested for truth would wrongly replace it
    // with the default.
    EXPECT_EQ (defaults.objectForKey ("flag", true), juce::var (false));
}

TEST (UserDefaults, EmptyKeyAndVoidValue)
{
    testkit::TemporaryFolder folder;
    const auto file = folder.file ("UserDefaults.json");
    UserDefaults defaults (file);

    // An empty key stores nothing and touches no file.
    EXPECT_TRUE (defaults.objectForKey ("", 5).isVoid());
    EXPECT_FALSE (defaults.setObject (1, ""));
    EXPECT_FALSE (defaults.setInteger (1, ""));
    EXPECT_FALSE (defaults.setBool (true, ""));
    EXPECT_TRUE (defaults.objectForKey ("").isVoid());
    EXPECT_FALSE (file.exists());

    // A void value removes the key, in the file too.
    defaults.setInteger (3, "gone");
    EXPECT_EQ (readBack (file, "gone"), juce::var (3));
    EXPECT_TRUE (defaults.setObject (juce::var(), "gone"));
    EXPECT_TRUE (readBack (file, "gone").isVoid());

    // Values the file cannot hold are refused and leave the key as it was.
    defaults.setDouble (1.5, "keep");
    // JSON has no form for NaN or for raw bytes. The refusal has to come before the old value is
    // touched, so 1.5 is still in the file afterwards.
    EXPECT_FALSE (defaults.setDouble (std::numeric_limits<double>::quiet_NaN(), "keep"));
    EXPECT_FALSE (defaults.setObject (juce::var (juce::MemoryBlock (4, true)), "keep"));
    EXPECT_EQ (readBack (file, "keep"), juce::var (1.5));
}

TEST (UserDefaults, AMissingOrCorruptFileReadsAsEmptyAndIsReportedOnce)
{
    testkit::TemporaryFolder folder;

    struct Case { const char* name; const char* contents; bool reported; };
    // A missing file is the normal first start and is not reported. The other files exist but hold
    // no JSON object at the top, and that includes the array and the number, which are valid JSON
    // in themselves.
    const Case cases[] = {
        { "missing", nullptr, false },
        { "empty", "", true },
        { "truncated", "{ \"a\": 1, \"b\": ", true },
        { "binary", "\x01\x02\xff\xfe", true },
        { "array", "[1, 2, 3]", true },
        { "number", "12", true },
    };

    for (auto& c : cases)
    {
        const auto file = folder.file (juce::String (c.name) + ".json");
        // Null contents leave the file missing, while opening the stream creates the file before
        // any byte is written.
        if (c.contents != nullptr)
        {
            juce::FileOutputStream out (file);
            out.write (c.contents, std::strlen (c.contents));
        }

        // The logger is in place before the store is made, so a report is caught whether the file
        // is loaded by the constructor or by the first read. It is also destroyed after the store.
        LoggedLines log;
        UserDefaults defaults (file);
        EXPECT_TRUE (defaults.objectForKey ("a").isVoid()) << c.name;
        EXPECT_TRUE (defaults.objectForKey ("b").isVoid()) << c.name;
        EXPECT_EQ (defaults.loadProblem().isNotEmpty(), c.reported) << c.name;
        // Two keys have been read by now, and the problem must still have been logged just once.
        EXPECT_EQ (log.lines.size(), c.reported ? 1 : 0) << c.name;

        // The unreadable file is kept aside, byte for byte; the next change
        // writes a new file beside it.
        const auto aside = defaults.setAsideFile();
        EXPECT_EQ (aside.existsAsFile(), c.reported) << c.name;
        if (c.reported)
        {
            juce::MemoryBlock kept;
            ASSERT_TRUE (aside.loadFileAsData (kept)) << c.name;
            EXPECT_EQ (kept, juce::MemoryBlock (c.contents, std::strlen (c.contents))) << c.name;
            EXPECT_EQ (aside.getFileName(), file.getFileName() + ".unreadable") << c.name;
        }
        EXPECT_TRUE (defaults.setInteger (9, "a")) << c.name;
        EXPECT_EQ (readBack (file, "a"), juce::var (9)) << c.name;
        // The successful write and the reading back by a second store must not add another line.
        EXPECT_EQ (log.lines.size(), c.reported ? 1 : 0) << c.name;
    }
}

TEST (UserDefaults, ASecondUnreadableFileNeverReplacesTheFirstOneSetAside)
{
    testkit::TemporaryFolder folder;
    const auto file = folder.file ("UserDefaults.json");
    // Each round damages the file anew and opens a new store on it. The first round moves the file
    // aside, so the second finds that name taken and has to use one with a number.
    for (const char* contents : { "{ \"first\": ", "{ \"second\": " })
    {
        file.replaceWithText (contents);
        UserDefaults defaults (file);
        EXPECT_TRUE (defaults.objectForKey ("first").isVoid());
    }
    EXPECT_EQ (folder.file ("UserDefaults.json.unreadable").loadFileAsString(), "{ \"first\": ");
    EXPECT_EQ (folder.file ("UserDefaults.json.unreadable-2").loadFileAsString(), "{ \"second\": ");
    EXPECT_FALSE (file.exists()) << "nothing was written yet";
}

TEST (UserDefaults, TheStandardStoreFollowsTheChosenFile)
{
    testkit::TemporaryFolder folder;
    UserDefaults::setStandardFile (folder.file ("one.json"));
    UserDefaults::standard().setObject ("first", "k");
    // The value stored in one.json must not show through here; going back to that file afterwards
    // has to bring it back.
    UserDefaults::setStandardFile (folder.file ("two.json"));
    EXPECT_TRUE (UserDefaults::standard().objectForKey ("k").isVoid());
    UserDefaults::setStandardFile (folder.file ("one.json"));
    EXPECT_EQ (UserDefaults::standard().stringForKey ("k"), "first");

    // An empty file drops the choice and returns to the default location, so that later tests do
    // not stay tied to a file in this test's folder.
    UserDefaults::setStandardFile ({});
    EXPECT_TRUE (UserDefaults::standardFile().getFullPathName().endsWith ("/BrenmarDJ/UserDefaults.json"));
}

TEST (UserDefaults, ChangesFromManyThreadsAllReachTheFile)
{
    testkit::TemporaryFolder folder;
    const auto file = folder.file ("UserDefaults.json");
    UserDefaults defaults (file);

    constexpr int threads = 4, keysPerThread = 10;
    std::vector<std::thread> writers;
    // t is captured by value because the loop goes on changing it while the threads run; the store
    // is shared by reference on purpose.
    for (int t = 0; t < threads; ++t)
        writers.emplace_back ([&defaults, t]
        {
            for (int k = 0; k < keysPerThread; ++k)
            {
                const auto key = "t" + juce::String (t) + "k" + juce::String (k);
                // Thread and step can be told from the value: t = 2 and k = 7 store 2007 under
                // "t2k7", so a mixed-up write would be noticed.
                defaults.setInteger (t * 1000 + k, key);
                // All threads race to store the first default, and only one of them can win.
                defaults.objectForKey ("shared", t);
                defaults.setInteger (k, "last" + juce::String (t));
            }
        });
    for (auto& writer : writers)
        writer.join();

    UserDefaults fresh (file);
    for (int t = 0; t < threads; ++t)
    {
        for (int k = 0; k < keysPerThread; ++k)
            EXPECT_EQ (fresh.integerForKey ("t" + juce::String (t) + "k" + juce::String (k)), t * 1000 + k);
        // Each thread overwrites its own key in ascending order, so the last value, 9, has to be
        // the one that stays.
        EXPECT_EQ (fresh.integerForKey ("last" + juce::String (t)), keysPerThread - 1);
    }
    // Any thread number from 0 to 3 may have won the race, so only the kind of the value can be
    // checked.
    EXPECT_TRUE (fresh.objectForKey ("shared").isInt());
    EXPECT_TRUE (fresh.loadProblem().isEmpty());
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1)
        << "no temporary file is left";
}

TEST (UserDefaults, TwoStoresOverOneFileKeepEachOthersChanges)
{
    // As the window's process and a command run beside it: each store read
    // the file before the other one changed it.
    testkit::TemporaryFolder folder;
    const auto file = folder.file ("UserDefaults.json");
    UserDefaults window (file), command (file);
    EXPECT_EQ (window.objectForKey ("Auto Gain", true), juce::var (true));
    EXPECT_EQ (command.objectForKey ("Auto Gain", true), juce::var (true));

    ASSERT_TRUE (command.setBool (false, "Auto Gain"));
    EXPECT_EQ (window.objectForKey ("Auto Gain"), juce::var (false)) << "a read sees the other store's change";
    // The two stores change different keys, and the file must end up with both changes: Auto Gain
    // from one store and Quantize Size from the other.
    ASSERT_TRUE (window.setInteger (3, "Quantize Size"));
    EXPECT_EQ (readBack (file, "Auto Gain"), juce::var (false)) << "a change never writes stale values back";
    EXPECT_EQ (readBack (file, "Quantize Size"), juce::var (3));
    EXPECT_EQ (command.integerForKey ("Quantize Size"), 3);

    // A removal has to reach the other store as well, which must not answer with the value it read
    // earlier.
    ASSERT_TRUE (window.removeObjectForKey ("Auto Gain"));
    EXPECT_TRUE (command.objectForKey ("Auto Gain").isVoid());
}

TEST (UserDefaults, StoresOverOneFileChangingAtOnceLoseNothing)
{
    testkit::TemporaryFolder folder;
    const auto file = folder.file ("UserDefaults.json");
    constexpr int stores = 3, keysPerStore = 15;
    std::vector<std::thread> writers;
    for (int s = 0; s < stores; ++s)
        writers.emplace_back ([&file, s]
        {
            // Every thread has a store of its own, so a lock inside one store cannot keep the
            // writers apart. Reading the file, changing it and writing it back has to exclude the
            // other stores too, or some of the 3 * 15 = 45 keys would be overwritten by an older
            // copy.
            UserDefaults own (file);
            for (int k = 0; k < keysPerStore; ++k)
                own.setInteger (s * 100 + k, "s" + juce::String (s) + "k" + juce::String (k));
        });
    for (auto& writer : writers)
        writer.join();

    UserDefaults fresh (file);
    for (int s = 0; s < stores; ++s)
        for (int k = 0; k < keysPerStore; ++k)
            EXPECT_EQ (fresh.integerForKey ("s" + juce::String (s) + "k" + juce::String (k)), s * 100 + k) << s << " " << k;
    // The one entry is the settings file itself; anything else the stores create beside it while
    // writing has to be gone.
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}
