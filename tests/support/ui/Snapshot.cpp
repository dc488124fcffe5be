/*
 * Compares rendered images with golden PNG files. matchesGolden() finds the golden's path, then
 * either rewrites the file or reads it, converts it to the render's format and counts differing
 * pixels through compareImages(). When the comparison fails or no golden can be read, the render
 * is written to the temporary folder for inspection.
 */
#include "Snapshot.h"

#include <cstdlib>

namespace testkit
{

ImageDifference compareImages (const juce::Image& a, const juce::Image& b, int levels, bool compareAlpha)
{
    ImageDifference d;
    d.width = a.getWidth();
    d.height = a.getHeight();
    // Returns with pixelsOff still 0, so callers must look at sizesDiffer before they trust the
    // count.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
    {
        d.sizesDiffer = true;
        return d;
    }
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
        {
            const auto ca = pa.getPixelColour (x, y), cb = pb.getPixelColour (x, y);
            // A pixel's difference is that of its worst channel, not a sum. With `levels` at 32, a
            // difference of 32 passes and 33 counts.
            int diff = std::max ({ std::abs (ca.getRed() - cb.getRed()), std::abs (ca.getGreen() - cb.getGreen()),
                                   std::abs (ca.getBlue() - cb.getBlue()) });
            if (compareAlpha)
                diff = std::max (diff, std::abs (ca.getAlpha() - cb.getAlpha()));
            // Recorded below the threshold too, so `largest` can be above 0 while pixelsOff is 0.
            d.largest = std::max (d.largest, diff);
            if (diff > levels)
                ++d.pixelsOff;
        }
    return d;
}

juce::File goldenFile (const juce::String& name)
{
    auto data = juce::SystemStats::getEnvironmentVariable ("DJ_TEST_DATA", {});
    // Three steps up from this source file (ui, support, tests) and then into data, for runs that
    // do not set DJ_TEST_DATA.
    if (data.isEmpty())
        data = juce::File (__FILE__).getParentDirectory().getParentDirectory().getParentDirectory().getChildFile ("data").getFullPathName();
    return juce::File (data).getChildFile ("goldens").getChildFile (name + ".png");
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // A FileOutputStream on an existing file appends to it, so the old PNG has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

juce::Image readPng (const juce::File& file)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    juce::PNGImageFormat png;
    return png.decodeImage (in);
}

::testing::AssertionResult matchesGolden (const juce::Image& image, const juce::String& name)
{
    const auto golden = goldenFile (name);
    // Only the exact value 1 rewrites; the image is then not compared with the old golden at all.
    if (juce::SystemStats::getEnvironmentVariable ("UPDATE_GOLDENS", {}) == "1")
    {
        if (! writePng (image, golden))
            return ::testing::AssertionFailure() << "cannot write " << golden.getFullPathName();
        return ::testing::AssertionSuccess() << "golden rewritten";
    }

    const auto expected = readPng (golden);
    const auto actualFile = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name + "-actual.png");
    if (! expected.isValid())
    {
        writePng (image, actualFile);
        return ::testing::AssertionFailure() << "no golden " << golden.getFullPathName()
                                             << " (UPDATE_GOLDENS=1 writes it); this render is in " << actualFile.getFullPathName();
    }
    // Brings the golden to the render's pixel format, so that a format difference alone, such as a
    // missing alpha channel, does not count as a change.
    const auto d = compareImages (image, expected.convertedToFormat (image.getFormat()));
    // For 1334 x 750, which is 1,000,500 pixels, 1000 pixels off still pass and 1001 fail.
    if (d.sizesDiffer || d.fractionOff() > 0.001)
    {
        writePng (image, actualFile);
        return ::testing::AssertionFailure() << name << ": " << (d.sizesDiffer ? "sizes differ" : "")
                                             << d.pixelsOff << " pixels off by more than 32 levels ("
                                             << d.fractionOff() * 100.0 << " %), largest difference " << d.largest
                                             << "; this render is in " << actualFile.getFullPathName();
    }
    return ::testing::AssertionSuccess();
}

} // namespace testkit
