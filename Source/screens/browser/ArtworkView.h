#pragma once

#include "Source/ComLib/DB/main/Browser/TrackInfoContainer.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"
#include "Source/Platform/UI/ShapeViews.h"

namespace browser
{

// The square artwork thumbnail of a track row: the artwork of a music
// library item, the last picture embedded in an imported file, or an image
// handed over (a streamed track's), each reduced to 40 x 40; the
// placeholder "img_brws_artwork_null" after `clear`. A one-pixel border
// (46, 46, 50) frames it. A picture with a zero or too large side, a
// damaged one, or one that is neither PNG nor JPEG changes nothing, so the
// placeholder stays.
//
// Threads: the main thread, except setImage (any thread: it only posts the
// image to the main queue). setItem and setFileInfo read the file on the
// caller's thread.
class ArtworkView : public ui::View
{
public:
    // A picture larger than this on a side is not shown.
    static constexpr int kLargestSide = 4096;

    ArtworkView();

    std::shared_ptr<ui::ImageView> imageView;

    void clear();
    // The item's artwork: the last picture embedded in its file.
    void setItem (const platform::MediaItem& item, int tableType);
    // The picture embedded in the record's file, found by name in the
    // "Files" folder.
    void setFileInfo (const db::TrackInfoContainer& record, int tableType);
    // A non-null image, shown later on the main queue.
    void setImage (const ui::Image& image);
    // On the main thread: a non-null image reduced and shown at once.
    void show (const ui::Image& image);

    // The file a record's picture is read from: its name in "Files".
    static juce::File filesFolderFile (const db::TrackInfoContainer& record);
    // The last picture embedded in the file that decodes and may be shown;
    // a null image when none does. Any thread but the audio thread.
    static ui::Image embeddedPicture (const juce::File& file);

    // A decoded picture that may be shown: a whole PNG or a JPEG with sides
    // of 1 to kLargestSide; a null image otherwise (other formats too).
    static ui::Image decodePicture (const void* data, size_t size);

    void layoutSubviews() override;
    void draw (juce::Graphics& g) override;
    juce::String typeName() const override { return "ArtworkView"; }

};

} // namespace browser
