#include "BeatportModels.h"

namespace beatport::Model
{

namespace
{
const juce::String kOpen { "{ " }, kClose { " }" }, kSeparator { " , " };

juce::String described (const char* name, std::initializer_list<juce::String> members)
{
    return juce::String (name) + kOpen + juce::StringArray (members).joinIntoString (kSeparator) + kClose;
}

juce::String number (juce::int64 value)
{
    return juce::String (value);
}

const json* member (const json* object, const char* name)
{
    return object != nullptr ? json_get (object, name) : nullptr;
}
} // namespace

juce::String Model::text (const json* object, const char* name)
{
    const auto* m = member (object, name);
    return m != nullptr && m->type == json::string && m->stringValue != nullptr ? juce::String::fromUTF8 (m->stringValue) : juce::String();
}

juce::int64 Model::integer (const json* object, const char* name)
{
    const auto* m = member (object, name);
    return m != nullptr && m->type == json::integer ? (juce::int64) m->intValue : 0;
}

bool Model::flag (const json* object, const char* name)
{
    const auto* m = member (object, name);
    return m != nullptr && m->type == json::boolean && m->boolValue != 0;
}

void Image::read (const json* o)
{
    if (o == nullptr)
        return;
    uri = text (o, "uri");
    id = integer (o, "id");
}

juce::String Image::toString() const { return described (" Image ", { uri, number (id) }); }

void Key::read (const json* o)
{
    if (o == nullptr)
        return;
    name = text (o, "name");
    id = integer (o, "id");
    letter = text (o, "letter");
    is_sharp = flag (o, "is_sharp");
    is_flat = flag (o, "is_flat");
}

juce::String Key::toString() const
{
    return described (" Key ", { name, number (id), letter, number (is_sharp ? 1 : 0), number (is_flat ? 1 : 0) });
}

void Release::read (const json* o)
{
    if (o == nullptr)
        return;
    name = text (o, "name");
    id = integer (o, "id");
    image.read (member (o, "image"));
}

juce::String Release::toString() const { return described (" Release ", { name, number (id) + image.toString() }); }

void Genre::read (const json* o)
{
    if (o == nullptr)
        return;
    name = text (o, "name");
    id = integer (o, "id");
}

juce::String Genre::toString() const { return described (" Genre ", { name, number (id) }); }

void Artist::read (const json* o)
{
    if (o == nullptr)
        return;
    name = text (o, "name");
    id = integer (o, "id");
    image.read (member (o, "image"));
}

juce::String Artist::toString() const { return described (" Artist ", { name, number (id) + image.toString() }); }

void Track::read (const json* o)
{
    if (o == nullptr)
        return;
    name = text (o, "name");
    id = integer (o, "id");
    url = text (o, "url");
    if (const auto* list = member (o, "artists"); list != nullptr && list->type == json::array)
        for (const auto* e = list->child; e != nullptr; e = e->next)
        {
            Artist artist;
            artist.read (e);
            artists.add (artist);
        }
    bpm = integer (o, "bpm");
    length_ms = integer (o, "length_ms");
    genre.read (member (o, "genre"));
    release.read (member (o, "release"));
    key.read (member (o, "key"));
    mix_name = text (o, "mix_name");
}

juce::String Track::toString() const
{
    juce::String nested;
    for (const auto& a : artists)
        nested << a.toString();
    nested << genre.toString() << release.toString() << key.toString();
    return described (" Track ", { name, number (id), number (bpm), number (length_ms) + nested });
}

void Playlist::read (const json* o)
{
    if (o == nullptr)
        return;
    name = text (o, "name");
    id = integer (o, "id");
    track_count = integer (o, "track_count");
}

juce::String Playlist::toString() const { return described (" Playlist ", { name, number (id), number (track_count) }); }

void PlaylistTrack::read (const json* o)
{
    if (o == nullptr)
        return;
    id = integer (o, "id");
    position = integer (o, "position");
    track.read (member (o, "track"));
}

juce::String PlaylistTrack::toString() const
{
    return described (" PlaylistTrack ", { number (id), number (position) + track.toString() });
}

} // namespace beatport::Model
