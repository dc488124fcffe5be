#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace platform
{

// Secrets (log-in tokens, keys), one file each, mode 0600, in a folder of
// mode 0700 beside the settings file; written atomically. Secrets never go
// into the settings file, the log or a URL.
//
// Names are letters, digits, '-', '_' and '.', not beginning with '.'.
//
// Threads: any thread except the audio thread (blocking file I/O); each call
// replaces or reads one file whole.
class SecretStore
{
public:
    explicit SecretStore (juce::File folder) : folder (std::move (folder)) {}

    const juce::File& getFolder() const noexcept { return folder; }

    // True when the secret now holds `value`.
    bool write (const std::string& name, const std::string& value) const;
    // The secret, or empty when there is none.
    std::string read (const std::string& name) const;
    // True when the secret is gone (also when there was none).
    bool remove (const std::string& name) const;

    static bool isValidName (const std::string& name);

    // The application's secrets folder for a settings file: beside it, named
    // as it without its extension, plus ".secrets".
    static juce::File folderBeside (const juce::File& settingsFile);

    // Creates `folder` (and its parents) or takes the one there, with mode
    // 0700; false when it cannot, or when what is there is a link, not a
    // folder, or another user's.
    static bool makePrivateFolder (const juce::File& folder);

private:
    juce::File folder;
};

} // namespace platform
