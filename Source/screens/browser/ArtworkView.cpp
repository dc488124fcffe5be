/*
 * Turns picture bytes into a small thumbnail inside a thin border. Pictures embedded in a file go
 * through embeddedPicture to decodePicture, which checks the raw bytes before decoding and the
 * pixel size afterwards, and end in show; setImage reaches show by way of the main queue. A
 * rejected picture becomes a null image, which show ignores, so the image already there remains
 * until clear brings back the placeholder.
 */
#include "ArtworkView.h"

#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/Platform/MediaLibrary/MediaTagReader.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/screens/shell/UIImageQLVEX.h"

namespace browser
{

namespace
{
constexpr double kSide = 40.0;
constexpr int kFilesFolder = 7;
const juce::Colour kBorder (46, 46, 50);

std::uint32_t bigEndian32 (const std::uint8_t* p)
{
    // Each byte is widened to unsigned before the shift; as an int, p[0] << 24 would run into the
    // sign bit from 0x80 up.
    return (std::uint32_t) p[0] << 24 | (std::uint32_t) p[1] << 16 | (std::uint32_t) p[2] << 8 | (std::uint32_t) p[3];
}

int bigEndian16 (const std::uint8_t* p) { return p[0] << 8 | p[1]; }

std::uint32_t crc32 (const std::uint8_t* p, size_t n)
{
    std::uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < n; ++i)
    {
        c ^= p[i];
        // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied without a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

bool sidesFit (std::uint32_t w, std::uint32_t h)
{
    const auto limit = (std::uint32_t) ArtworkView::kLargestSide;
    return w >= 1 && h >= 1 && w <= limit && h <= limit;
}

// A PNG whose chunks are all whole with their checksums, its header first
// with sides that fit, up to its end chunk. The image decoder is handed
// nothing else: a damaged PNG brings the system's libpng down.
bool isSoundPng (const std::uint8_t* d, size_t n)
{
    static const std::uint8_t signature[8] = { 137, 80, 78, 71, 13, 10, 26, 10 };
    if (n < 8 || std::memcmp (d, signature, 8) != 0)
        return false;
    size_t at = 8;
    // A chunk is 4 bytes of length, 4 of type, the data and 4 of checksum, so fewer than 12
    // remaining bytes cannot hold one.
    for (bool first = true; at + 12 <= n; first = false)
    {
        const auto length = bigEndian32 (d + at);
        // The loop condition guarantees that n - at is at least 12, so the subtraction cannot
        // wrap, while adding a huge length to at could where size_t has 32 bits.
        if (length > n - at - 12)
            return false;
        const auto* type = d + at + 4;
        // The checksum covers type and data but not the length field, hence length + 4 bytes from
        // type; the stored value follows them.
        if (crc32 (type, (size_t) length + 4) != bigEndian32 (type + 4 + length))
            return false;
        if (first && (std::memcmp (type, "IHDR", 4) != 0 || length < 8 || ! sidesFit (bigEndian32 (type + 4), bigEndian32 (type + 8))))
            return false;
        if (std::memcmp (type, "IEND", 4) == 0)
            return true;
        at += 12 + (size_t) length;
    }
    return false;
}

// A JPEG whose frame header names sides that fit.
bool isSoundJpeg (const std::uint8_t* d, size_t n)
{
    if (n < 4 || d[0] != 0xff || d[1] != 0xd8)
        return false;
    size_t at = 2;
    while (at + 4 <= n)
    {
        if (d[at] != 0xff)
            return false;
        const int marker = d[at + 1];
        const auto length = (size_t) bigEndian16 (d + at + 2);
        // The length counts its own two bytes but not the two of the marker. A value below 2 is
        // therefore malformed, and the segment ends at at + 2 + length.
        if (length < 2 || at + 2 + length > n)
            return false;
        // Frame headers use 0xC0 to 0xCF, except 0xC4 (Huffman tables), 0xC8 (reserved) and 0xCC
        // (arithmetic coding conditioning).
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        // Counted from the marker, the height is at offset 5 and the width at 7. A length of at
        // least 7 puts the end of the segment at offset 9 or later, so both reads stay inside the
        // data.
        if (frame)
            return length >= 7 && sidesFit ((std::uint32_t) bigEndian16 (d + at + 7), (std::uint32_t) bigEndian16 (d + at + 5));
        at += 2 + length;
    }
    return false;
}
} // namespace

ArtworkView::ArtworkView()
{
    setBackgroundColour (juce::Colours::transparentBlack);
    userInteractionEnabled = false;
    imageView = std::make_shared<ui::ImageView>();
    imageView->setBackgroundColour (juce::Colours::transparentBlack);
    imageView->mode = ui::ImageView::Mode::aspectFit;
    addSubview (imageView);
}

void ArtworkView::clear()
{
    imageView->image = shell::UIImageQLVEX::checkImageName ("img_brws_artwork_null");
    imageView->setNeedsDisplay();
}

ui::Image ArtworkView::decodePicture (const void* data, size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    if (bytes == nullptr || size == 0 || ! (isSoundPng (bytes, size) || isSoundJpeg (bytes, size)))
        return {};
    const auto pixels = juce::ImageFileFormat::loadFrom (data, size);
    if (! pixels.isValid() || pixels.getWidth() < 1 || pixels.getHeight() < 1 || pixels.getWidth() > kLargestSide
        || pixels.getHeight() > kLargestSide)
        return {};
    return ui::Image (pixels, 1.0);
}

void ArtworkView::show (const ui::Image& image)
{
    if (image.isNull() || image.size().width <= 0.0 || image.size().height <= 0.0)
        return;
    imageView->image = shell::UIImageQLVEX::resizeImageToWidth (image, kSide, kSide);
    imageView->setNeedsDisplay();
}

ui::Image ArtworkView::embeddedPicture (const juce::File& file)
{
    ui::Image last;
    if (! file.existsAsFile())
        return last;
    // Each picture that decodes replaces the one before it; one that does not leaves the earlier
    // result in place.
    for (const auto& picture : platform::MediaTagReader::readArtwork (file))
        if (auto decoded = decodePicture (picture.getData(), picture.getSize()); ! decoded.isNull())
            last = std::move (decoded);
    return last;
}

juce::File ArtworkView::filesFolderFile (const db::TrackInfoContainer& record)
{
    // Without a slash the whole path is taken as the name; a path ending in a slash gives an empty
    // name and so no file.
    const auto name = record.filePath().fromLastOccurrenceOf ("/", false, false);
    if (name.isEmpty())
        return {};
    return juce::File (platform::DirectoryPath::directoryPath (kFilesFolder)).getChildFile (name);
}

void ArtworkView::setItem (const platform::MediaItem& item, int)
{
    show (embeddedPicture (item.file));
}

void ArtworkView::setFileInfo (const db::TrackInfoContainer& record, int)
{
    if (const auto file = filesFolderFile (record); file != juce::File())
        show (embeddedPicture (file));
}

void ArtworkView::setImage (const ui::Image& image)
{
    if (image.isNull())
        return;
    // The posted block holds only a weak reference, so it does not keep the view alive and does
    // nothing once the view is gone.
    auto self = std::weak_ptr<ui::View> (weak_from_this());
    platform::MainQueue::dispatchAsync ([self, image] {
        if (auto view = std::static_pointer_cast<ArtworkView> (self.lock()))
            view->show (image);
    });
}

void ArtworkView::layoutSubviews()
{
    const auto bounds = getBounds();
    if (bounds.getWidth() <= 0.0 || bounds.getHeight() <= 0.0)
    {
        imageView->setFrame ({});
        return;
    }
    const double line = ui::Screen::scaledValue (1.0);
    // The image is inset by the border's thickness on each side, so it does not cover the frame
    // that draw paints: with a line of 1, a 38 wide view leaves 36.
    imageView->setFrame (bounds.reduced (line));
}

void ArtworkView::draw (juce::Graphics& g)
{
    const auto bounds = getBounds().toFloat();
    if (bounds.isEmpty())
        return;
    g.setColour (kBorder);
    g.drawRect (bounds, (float) ui::Screen::scaledValue (1.0));
}

} // namespace browser
