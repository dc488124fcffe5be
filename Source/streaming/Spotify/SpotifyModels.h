#pragma once

#include <juce_core/juce_core.h>

namespace spotify::model
{

// The JSON answers of the Spotify accounts service and web API. A model
// keeps the whole JSON value it was read from (`json`), so saving it writes
// back exactly what the service sent, and reads its own keys into fields
// (keys match exactly, case included; a missing or null value reads as ""
// or 0).
//
// Threads: plain values, one thread at a time.
class Model
{
public:
    static constexpr const char* kInvalidJson = "Invalid JSON object.";

    virtual ~Model() = default;

    // Empties the model's own fields; `json` stays.
    virtual void clear() {}
    // Fills the fields from `json`: the empty text, or kInvalidJson (and
    // cleared fields) when `json` is not an object.
    virtual juce::String parse() = 0;

    // The file text of `json`: empty for a void value, else multi-line JSON
    // with CR LF line ends.
    juce::String toFileText() const;
    // Takes a file text: nothing happens for an empty text; otherwise `json`
    // becomes the parsed text (void when it is not JSON) and is parsed.
    void loadFromText (const juce::String& text);

    // Writes toFileText() to the file, creating missing folders; the file is
    // replaced atomically and is readable by its owner only (0600), since
    // the models hold tokens and personal data. Failures leave the old file.
    void saveToFile (const juce::File& file) const;
    // A missing, empty or unreadable file leaves the model as it was.
    void loadFromFile (const juce::File& file);

    juce::var json;

protected:
    // Calls `match` for every property of an object `json`, in stored order;
    // false (and the fields cleared) when `json` is not an object.
    template <typename Match>
    bool visit (Match&& match)
    {
        clear();
        auto* object = json.getDynamicObject();
        if (object == nullptr || json.isArray())
        {
            clear();
            return false;
        }
        for (const auto& property : object->getProperties())
            match (property.name.toString(), property.value);
        return true;
    }

    static juce::String text (const juce::var& value);
    static int integer (const juce::var& value);
};

class Token : public Model
{
public:
    Token() { clear(); }
    explicit Token (const juce::var& value) { json = value; parse(); }

    void clear() override;
    juce::String parse() override;

    juce::String access_token, refresh_token, token_type, scope;
    int expires_in = 0;
};

class Image : public Model
{
public:
    Image() { clear(); }
    explicit Image (const juce::var& value) { json = value; parse(); }

    void clear() override;
    juce::String parse() override;

    int width = 0, height = 0;
    juce::String url;
};

class Followers : public Model
{
public:
    Followers() { clear(); }
    explicit Followers (const juce::var& value) { json = value; parse(); }

    void clear() override;
    juce::String parse() override;

    juce::String href;
    int total = 0;
};

class UserPublic : public Model
{
public:
    UserPublic() { clear(); }
    explicit UserPublic (const juce::var& value) { json = value; UserPublic::parse(); }

    void clear() override;
    juce::String parse() override;

    juce::String display_name;
    juce::StringPairArray external_urls { true }; // names compared ignoring case
    Followers followers;
    juce::String href, id;
    juce::Array<Image> images;
    juce::String type, uri;

protected:
    void matchPublic (const juce::String& name, const juce::var& value);
};

class UserPrivate : public UserPublic
{
public:
    UserPrivate() { clear(); }
    explicit UserPrivate (const juce::var& value) { json = value; UserPrivate::parse(); }

    void clear() override;
    juce::String parse() override;

    juce::String birthdate, country, email, product;
};

// The web API's error body: {"error": {"status": ..., "message": ...}}.
class Error : public Model
{
public:
    Error() { clear(); }
    explicit Error (const juce::var& value) { json = value; parse(); }

    void clear() override;
    juce::String parse() override;

    int status = 0;
    juce::String message;
};

// The accounts service's error body: {"error": ..., "error_description": ...}.
class AuthenticationError : public Model
{
public:
    AuthenticationError() { clear(); }
    explicit AuthenticationError (const juce::var& value) { json = value; parse(); }

    void clear() override;
    juce::String parse() override;

    juce::String error, error_description;
};

} // namespace spotify::model
