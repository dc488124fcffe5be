// The fixed order in which the process-wide reader factory tries its
// individual factories. The first reader that opens wins, so a location that
// several factories accept goes to the one listed first. To add a reader
// kind, include its factory and add it at its place in the list.

#include "AudioReaderFactory.h"

#include "FileReader/BeatportReader.h"
#include "FileReader/FileReadAiff.h"
#include "FileReader/FileReadAlac.h"
#include "FileReader/FileReadFlac.h"
#include "FileReader/FileReadMp4.h"
#include "FileReader/FileReadWav.h"
#include "FileReader/JuceAudioReaderWrapper.h"
#include "FileReader/SoundCloudReader.h"
#include "FileReader/iOSFileReadMp3.h"
#include "iPodReader/iPodReader.h"

namespace vqxfrm
{

void AudioReaderFactory::registerDefaultFactories()
{
    addFactory (new iPodReaderFactory());         //  1  music-library locations ("ipod-library://")
    addFactory (new BeatportReaderFactory());     //  2  Beatport tracks (the streaming registry's service 1)
    addFactory (new SoundCloudReaderFactory());   //  3  SoundCloud tracks (the streaming registry's service 0)
    addFactory (new FileReadWavFactory());        //  4  ".WAV"
    addFactory (new FileReadAiffFactory());       //  5  ".AIF", ".AIFF"
    addFactory (new FileReadMp3Factory());        //  6  ".MP3"
    addFactory (new FileReadMp4Factory());        //  7  ".M4A", ".MP4" (AAC)
    addFactory (new FileReadAacFactory());        //  8  ".AAC": accepts nothing
    addFactory (new FileReadFlacFactory());       //  9  ".FLAC", ".FLA"
    addFactory (new FileReadAlacFactory());       // 10  ".M4A", ".MP4" (Apple Lossless)
    addFactory (new JuceAudioReaderFactory());    // 11  any extension the framework's formats know
}

} // namespace vqxfrm
