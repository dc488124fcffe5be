#include "Source/streaming/SoundCloud/SoundCloudStream.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

namespace
{
using testkit::LoopbackServer;

std::string patternBytes (std::size_t size)
{
    std::string bytes (size, 0);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = (char) ((i * 7 + i / 251) & 0xff);
    return bytes;
}

struct StreamFixture
{
    explicit StreamFixture (LoopbackServer::ByteResource resource) : bytes (resource.bytes)
    {
        server.serveBytes ("/track.mp3", std::move (resource));
        soundcloud::MediaInfo info;
        info.trackKey = "soundcloud:tracks:1";
        info.streamUrl = server.baseUrl() + "/track.mp3";
        stream = std::make_unique<soundcloud::SoundCloudStream> (info);
    }

    std::vector<std::string> ranges() const
    {
        std::vector<std::string> seen;
        for (const auto& request : server.requestsTo ("/track.mp3"))
            if (request.method == "GET")
                seen.push_back (request.header ("range"));
        return seen;
    }

    std::string read (int bytesWanted)
    {
        std::string out ((size_t) bytesWanted, 0);
        out.resize ((size_t) stream->read (out.data(), bytesWanted));
        return out;
    }

    std::string bytes;
    LoopbackServer server;
    std::unique_ptr<soundcloud::SoundCloudStream> stream;
};

LoopbackServer::ByteResource resourceOf (std::size_t size)
{
    LoopbackServer::ByteResource resource;
    resource.bytes = patternBytes (size);
    return resource;
}

TEST (SoundCloudStream, ReadsInRangedBlocks)
{
    struct Case
    {
        std::size_t size;
        int read;
        std::vector<std::string> ranges;
    };
    const Case cases[] = {
        { 200000, 100, { "bytes=0-98303" } },
        { 200000, 98305, { "bytes=0-98303", "bytes=98304-196607" } },
        { 1000, 1000, { "bytes=0-999" } },
    };
    for (const auto& c : cases)
    {
        StreamFixture f (resourceOf (c.size));
        f.stream->open();
        EXPECT_EQ (f.stream->getTotalLength(), (juce::int64) c.size);
        EXPECT_EQ (f.read (c.read), f.bytes.substr (0, (size_t) c.read));
        EXPECT_EQ (f.ranges(), c.ranges) << c.size << " " << c.read;
    }
}

TEST (SoundCloudStream, ReadsInsideTheBlockMakeNoRequest)
{
    StreamFixture f (resourceOf (200000));
    f.stream->open();
    f.read (100);
    EXPECT_EQ (f.read (100), f.bytes.substr (100, 100));
    EXPECT_EQ (f.ranges().size(), 1u);
}

TEST (SoundCloudStream, ErrorStatusOfABlockIsRaised)
{
    auto resource = resourceOf (200000);
    resource.rangeStatus = 403;
    StreamFixture f (resource);
    f.stream->open();
    try
    {
        f.read (100);
        FAIL() << "no error raised";
    }
    catch (const platform::StreamError& error)
    {
        EXPECT_EQ (error.status, 403);
    }
}

TEST (SoundCloudStream, DroppedBlockIsShortAndTheNextRangeResumesThere)
{
    auto resource = resourceOf (200000);
    resource.dropAfter = 50000;
    StreamFixture f (resource);
    f.stream->open();
    EXPECT_EQ (f.read (60000), f.bytes.substr (0, 60000));
    const std::vector<std::string> expected { "bytes=0-98303", "bytes=50000-148303" };
    EXPECT_EQ (f.ranges(), expected);
}

TEST (SoundCloudStream, NoAnnouncedLengthFailsToOpen)
{
    auto resource = resourceOf (5000);
    resource.announceLength = false;
    StreamFixture f (resource);
    try
    {
        f.stream->open();
        FAIL() << "opened without a length";
    }
    catch (const platform::StreamError& error)
    {
        EXPECT_EQ (error.status, -1);
    }
}

TEST (SoundCloudStream, FailedRefillNeverServesAnOlderBlock)
{
    StreamFixture f (resourceOf (200000));
    f.stream->open();
    ASSERT_TRUE (f.stream->setPosition (50000));
    f.read (10);
    ASSERT_TRUE (f.stream->setPosition (0));

    auto refusing = resourceOf (200000);
    refusing.rangeStatus = 500;
    f.server.serveBytes ("/track.mp3", refusing);
    EXPECT_THROW (f.read (10), platform::StreamError);

    f.server.serveBytes ("/track.mp3", resourceOf (200000));
    EXPECT_EQ (f.read (10), f.bytes.substr (0, 10));
}

TEST (SoundCloudStream, PositionsOutsideTheTrackGoToItsEnd)
{
    StreamFixture f (resourceOf (1000));
    f.stream->open();
    EXPECT_FALSE (f.stream->setPosition (-5));
    EXPECT_EQ (f.stream->getPosition(), 1000);
    EXPECT_FALSE (f.stream->setPosition (1001));
    EXPECT_TRUE (f.stream->setPosition (1000));
    EXPECT_TRUE (f.stream->isExhausted());
}
} // namespace
