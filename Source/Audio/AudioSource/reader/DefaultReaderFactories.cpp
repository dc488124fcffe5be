// The fixed order in which the process-wide reader factory tries its
// individual factories. The first reader that opens wins, so a location that
// several factories accept goes to the one listed first. To add a reader
// kind, include its factory and add it at its place in the list.

#include "AudioReaderFactory.h"

#include "FileReader/FileReadAiff.h"
#include "FileReader/FileReadFlac.h"
#include "FileReader/FileReadWav.h"

namespace vqxfrm
{

void AudioReaderFactory::registerDefaultFactories()
{
    //  1  music-library locations ("ipod-library://")          iPodReaderFactory
    //  2  Beatport tracks (the streaming registry's service 1)  BeatportReaderFactory
    //  3  SoundCloud tracks (the streaming registry's service 0) SoundCloudReaderFactory
    addFactory (new FileReadWavFactory());        //  4  ".WAV"
    addFactory (new FileReadAiffFactory());       //  5  ".AIF", ".AIFF"
    //  6  ".MP3"                                                FileReadMp3Factory
    //  7  ".M4A", ".MP4" (AAC)                                  FileReadMp4Factory
    //  8  ".AAC": accepts nothing                               FileReadAacFactory
    addFactory (new FileReadFlacFactory());       //  9  ".FLAC", ".FLA"
    // 10  ".M4A", ".MP4" (Apple Lossless)                       FileReadAlacFactory
    // 11  any extension the framework's formats know             JuceAudioReaderFactory
}

} // namespace vqxfrm
