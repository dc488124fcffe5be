#include "SpotifyModels.h"

#include "Source/Platform/Foundation/AtomicFileWriter.h"

namespace spotify::model
{

juce::String Model::text (const juce::var& value)
{
    return value.isVoid() || value.isUndefined() ? juce::String() : value.toString();
}

int Model::integer (const juce::var& value)
{
    return value.isVoid() || value.isUndefined() || value.isObject() || value.isArray() ? 0 : (int) value;
}

juce::String Model::toFileText() const
{
    if (json.isVoid())
        return {};
    const auto written = juce::JSON::toString (json, false);
    juce::String crlf;
    crlf.preallocateBytes (written.getNumBytesAsUTF8() + 64);
    juce::juce_wchar previous = 0;
    for (auto p = written.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '\n' && previous != '\r')
            crlf << '\r';
        crlf << juce::String::charToString (c);
        previous = c;
    }
    return crlf;
}

void Model::loadFromText (const juce::String& fileText)
{
    if (fileText.isEmpty())
        return;
    juce::var parsed;
    json = juce::JSON::parse (fileText, parsed).wasOk() ? parsed : juce::var();
    parse();
}

void Model::saveToFile (const juce::File& file) const
{
    const auto folder = file.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory())
        return;
    const auto bytes = toFileText().toStdString();
    platform::AtomicFileWriter::write (file, bytes.data(), bytes.size(), platform::AtomicFileWriter::kSecretMode);
}

void Model::loadFromFile (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return;
    loadFromText (file.loadFileAsString());
}

void Token::clear()
{
    access_token = refresh_token = token_type = scope = {};
    expires_in = 0;
}

juce::String Token::parse()
{
    const bool ok = visit ([this] (const juce::String& name, const juce::var& value)
    {
        if (name == "access_token") access_token = text (value);
        else if (name == "refresh_token") refresh_token = text (value);
        else if (name == "token_type") token_type = text (value);
        else if (name == "scope") scope = text (value);
        else if (name == "expires_in") expires_in = integer (value);
    });
    return ok ? juce::String() : juce::String (kInvalidJson);
}

void Image::clear()
{
    width = height = 0;
    url = {};
}

juce::String Image::parse()
{
    const bool ok = visit ([this] (const juce::String& name, const juce::var& value)
    {
        if (name == "width") width = integer (value);
        else if (name == "height") height = integer (value);
        else if (name == "url") url = text (value);
    });
    return ok ? juce::String() : juce::String (kInvalidJson);
}

void Followers::clear()
{
    href = {};
    total = 0;
}

juce::String Followers::parse()
{
    const bool ok = visit ([this] (const juce::String& name, const juce::var& value)
    {
        if (name == "href") href = text (value);
        else if (name == "total") total = integer (value);
    });
    return ok ? juce::String() : juce::String (kInvalidJson);
}

void UserPublic::clear()
{
    display_name = href = id = type = uri = {};
    external_urls.clear();
    followers = Followers();
    images.clear();
}

void UserPublic::matchPublic (const juce::String& name, const juce::var& value)
{
    if (name == "display_name") display_name = text (value);
    else if (name == "href") href = text (value);
    else if (name == "id") id = text (value);
    else if (name == "type") type = text (value);
    else if (name == "uri") uri = text (value);
    else if (name == "followers") followers = Followers (value);
    else if (name == "images")
    {
        images.clear();
        if (const auto* elements = value.getArray())
            for (const auto& element : *elements)
                images.add (Image (element));
    }
    else if (name == "external_urls")
    {
        if (auto* object = value.getDynamicObject())
            for (const auto& property : object->getProperties())
                external_urls.set (property.name.toString(), text (property.value));
    }
}

juce::String UserPublic::parse()
{
    const bool ok = visit ([this] (const juce::String& name, const juce::var& value) { matchPublic (name, value); });
    return ok ? juce::String() : juce::String (kInvalidJson);
}

void UserPrivate::clear()
{
    UserPublic::clear();
    birthdate = country = email = product = {};
}

juce::String UserPrivate::parse()
{
    const bool ok = visit ([this] (const juce::String& name, const juce::var& value)
    {
        matchPublic (name, value);
        if (name == "birthdate") birthdate = text (value);
        else if (name == "country") country = text (value);
        else if (name == "email") email = text (value);
        else if (name == "product") product = text (value);
    });
    return ok ? juce::String() : juce::String (kInvalidJson);
}

void Error::clear()
{
    status = 0;
    message = {};
}

juce::String Error::parse()
{
    bool errorIsObject = true;
    const bool ok = visit ([this, &errorIsObject] (const juce::String& name, const juce::var& value)
    {
        if (name != "error")
            return;
        auto* inner = value.getDynamicObject();
        if (inner == nullptr || value.isArray())
        {
            errorIsObject = false;
            return;
        }
        for (const auto& property : inner->getProperties())
        {
            if (property.name.toString() == "status") status = integer (property.value);
            else if (property.name.toString() == "message") message = text (property.value);
        }
    });
    if (ok && errorIsObject)
        return {};
    clear();
    return kInvalidJson;
}

void AuthenticationError::clear()
{
    error = error_description = {};
}

juce::String AuthenticationError::parse()
{
    const bool ok = visit ([this] (const juce::String& name, const juce::var& value)
    {
        if (name == "error") error = text (value);
        else if (name == "error_description") error_description = text (value);
    });
    return ok ? juce::String() : juce::String (kInvalidJson);
}

} // namespace spotify::model
