#pragma once

// The languages the application ships texts for, by their numbers.
//
// Threads: any thread except the audio thread.
struct LocaleLanguage
{
    enum Language
    {
        japanese = 1,
        english = 2
    };

    // True when the user's first preferred language begins with the
    // language's code: "ja" for japanese, "en" for any other number.
    static bool isEqual (int language);
};
