/*
 * Writes one property list holding each supported kind of value to a file, reads it back and
 * compares the values and the key order. A second test feeds in broken texts, a missing file and a
 * void value, which must all give an empty optional and not a partial result.
 */
#include "Source/Platform/Foundation/PropertyList.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

using platform::PropertyList;

TEST (PropertyList, EveryKindSurvivesAWriteAndARead)
{
    juce::DynamicObject::Ptr labels (new juce::DynamicObject());
    labels->setProperty ("1/8 beat", (juce::int64) -1);
    // The value does not fit in 32 bits, so any narrowing on the way out or back would change it.
    labels->setProperty ("20 %", (juce::int64) 5000000000LL);
    juce::DynamicObject::Ptr root (new juce::DynamicObject());
    // The time is a whole number of seconds, since a property list date carries no milliseconds
    // that could bring a remainder back.
    root->setProperty ("LASTSENDDATE", PropertyList::date (juce::Time (1765875600000LL)));
    root->setProperty ("ECHO", labels.get());
    // The literal is split because the c of "code" is a hex digit and would otherwise be read as
    // part of the escape before it. The ampersand and angle brackets need escaping in XML.
    const auto title = juce::String (juce::CharPointer_UTF8 ("\xc3\x9cn\xc3\xaf" "code & <tags>"));
    root->setProperty ("title", title);
    root->setProperty ("ratio", 0.125);
    root->setProperty ("on", true);
    root->setProperty ("list", juce::Array<juce::var> { juce::var ((juce::int64) 1), juce::var ("two") });
    root->setProperty ("bytes", juce::var (juce::MemoryBlock ("\x01\x02\x03", 3)));

    testkit::TemporaryFolder folder;
    const auto file = folder.file ("counters.plist");
    ASSERT_TRUE (PropertyList::write (file, juce::var (root.get())));
    const auto back = PropertyList::read (file);
    ASSERT_TRUE (back.has_value());

    auto* dictionary = back->getDynamicObject();
    ASSERT_NE (dictionary, nullptr);
    // Keys keep their file order.
    juce::StringArray keys;
    for (const auto& entry : dictionary->getProperties())
        keys.add (entry.name.toString());
    EXPECT_EQ (keys.joinIntoString (","), "LASTSENDDATE,ECHO,title,ratio,on,list,bytes");
    EXPECT_EQ (PropertyList::dateOf ((*back)["LASTSENDDATE"]), juce::Time (1765875600000LL));
    EXPECT_EQ ((juce::int64) (*back)["ECHO"]["1/8 beat"], -1);
    EXPECT_EQ ((juce::int64) (*back)["ECHO"]["20 %"], 5000000000LL);
    EXPECT_EQ ((*back)["title"].toString(), title);
    EXPECT_EQ ((double) (*back)["ratio"], 0.125);
    EXPECT_TRUE ((bool) (*back)["on"]);
    EXPECT_EQ ((*back)["list"].size(), 2);
    EXPECT_EQ ((*back)["list"][1].toString(), "two");
    EXPECT_EQ (*(*back)["bytes"].getBinaryData(), juce::MemoryBlock ("\x01\x02\x03", 3));
}

TEST (PropertyList, TextThatIsNoPropertyListReadsAsNothing)
{
    // Each text breaks one rule: no content, no plist root, a key without a value, a value without
    // a key, a date that cannot be parsed, and an unknown element.
    for (const char* text : { "", "<dict/>", "<plist><dict><key>a</key></dict></plist>",
                              "<plist><dict><integer>1</integer></dict></plist>", "<plist><date>yesterday</date></plist>",
                              "<plist><dict><key>a</key><unknown/></dict></plist>" })
        EXPECT_FALSE (PropertyList::parse (text).has_value()) << text;
    EXPECT_FALSE (PropertyList::read (juce::File ("/nonexistent/counters.plist")).has_value());
    EXPECT_FALSE (PropertyList::toXml (juce::var()).has_value());
}
