#pragma once

#include "Source/partner-client/Json.h"

#include <juce_core/juce_core.h>

namespace beatport::Model
{

// The catalogue's JSON objects as values. Every member is read from the
// JSON member of its name (names compared without regard to case, the first
// of a name wins): a text from a string, an integer from an integer (a real
// such as 127.5 or a string reads 0), a flag from a boolean; a member that is
// missing or of another kind keeps the empty value. Nested models read the
// member of their name whatever its kind; "artists" is appended to when it
// is an array.
//
// Threads: values; one thread at a time per object.
class Model
{
public:
    virtual ~Model() = default;
    // Fills the model from `object`; a null object changes nothing.
    virtual void read (const json* object) = 0;
    virtual juce::String toString() const = 0;

protected:
    static juce::String text (const json* object, const char* name);
    static juce::int64 integer (const json* object, const char* name);
    static bool flag (const json* object, const char* name);
};

class Image : public Model
{
public:
    juce::String uri;
    juce::int64 id = 0;
    void read (const json* object) override;
    juce::String toString() const override;
};

class Key : public Model
{
public:
    juce::String name;
    juce::int64 id = 0;
    juce::String letter;
    bool is_sharp = false, is_flat = false;
    void read (const json* object) override;
    juce::String toString() const override;
};

class Release : public Model
{
public:
    juce::String name;
    juce::int64 id = 0;
    Image image;
    void read (const json* object) override;
    juce::String toString() const override;
};

class Genre : public Model
{
public:
    juce::String name;
    juce::int64 id = 0;
    void read (const json* object) override;
    juce::String toString() const override;
};

class Artist : public Model
{
public:
    juce::String name;
    juce::int64 id = 0;
    Image image;
    void read (const json* object) override;
    juce::String toString() const override;
};

class Track : public Model
{
public:
    juce::String name;
    juce::int64 id = 0;
    juce::String url;
    juce::Array<Artist> artists;
    juce::int64 bpm = 0, length_ms = 0;
    Genre genre;
    Release release;
    Key key;
    juce::String mix_name;
    void read (const json* object) override;
    juce::String toString() const override;
};

class Playlist : public Model
{
public:
    juce::String name;
    juce::int64 id = 0, track_count = 0;
    void read (const json* object) override;
    juce::String toString() const override;
};

class PlaylistTrack : public Model
{
public:
    juce::int64 id = 0, position = 0;
    Track track;
    void read (const json* object) override;
    juce::String toString() const override;
};

} // namespace beatport::Model
