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
    if (data == nullptr || size == 0)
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

void ArtworkView::showPictures (const juce::File& file)
{
    if (! file.existsAsFile())
        return;
    for (const auto& picture : platform::MediaTagReader::readArtwork (file))
        show (decodePicture (picture.getData(), picture.getSize()));
}

void ArtworkView::setItem (const platform::MediaItem& item, int)
{
    showPictures (item.file);
}

void ArtworkView::setFileInfo (const db::TrackInfoContainer& record, int)
{
    const auto name = record.filePath().fromLastOccurrenceOf ("/", false, false);
    if (name.isEmpty())
        return;
    showPictures (juce::File (platform::DirectoryPath::directoryPath (kFilesFolder)).getChildFile (name));
}

void ArtworkView::setImage (const ui::Image& image)
{
    if (image.isNull())
        return;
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
