// The artwork picker with the scripted image picker on a headless screen;
// pictures are made by the test.

#include "Source/Platform/ImagePicker/ImagePickerBackend.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/shell/ShareArtwork.h"

#include "support/TemporaryFolder.h"
#include "support/ui/HeadlessScreen.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

using platform::ImagePickerSourceType;
using shell::ShareArtwork;

namespace
{
// Records what the picker delivers: the count shows that a picture came once or not at all, and
// the last picture is kept for checking its pixels.
class Artwork : public shell::ShareArtworkDelegate
{
public:
    void setArtWorkImage (const ui::Image& image) override
    {
        ++received;
        current = image;
    }
    int received = 0;
    ui::Image current;
};

// Installs the scripted picker as the process-wide backend for the length of one test. The members
// are built before the constructor body, so the script exists when it is installed.
class ArtworkPicker : public ::testing::Test
{
protected:
    ArtworkPicker() { platform::ImagePickerBackend::setCurrent (script); }
    ~ArtworkPicker() override
    {
        // The backend and the deck screen's flag both outlive the test, so they are put back here;
        // a flag left on would spoil the next test's checks.
        platform::ImagePickerBackend::setCurrent (nullptr);
        orientationFlag() = false;
    }

    // Returns a reference to the shared deck screen's flag, so that tests can read it and the
    // destructor can reset it.
    static bool& orientationFlag() { return deck::JogMainViewController::sharedInstance()->isChangeOrientationMask_; }

    // A 120 × 80 picture: red left half, blue right half.
    juce::File picture()
    {
        juce::Image image (juce::Image::RGB, 120, 80, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::red);
        g.setColour (juce::Colours::blue);
        g.fillRect (60, 0, 60, 80);
        const auto file = folder.file ("cover.png");
        // A FileOutputStream opens an existing file at its end, so this is called once per folder.
        // The stream is closed on return, before the caller uses the file.
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
        return file;
    }

    std::shared_ptr<platform::ScriptedImagePicker> script = std::make_shared<platform::ScriptedImagePicker>();
    testkit::HeadlessScreen screen { 667.0, 375.0 };
    testkit::TemporaryFolder folder;
    Artwork artwork;
};
} // namespace

TEST_F (ArtworkPicker, APickedPictureReachesTheDelegateCroppedAndThePickerCloses)
{
    auto sharer = ShareArtwork::create();
    sharer->delegate = &artwork;
    sharer->showUIImagePicker (ImagePickerSourceType::photoLibrary, screen.root());
    ASSERT_NE (screen.root().presentedViewController(), nullptr);
    EXPECT_TRUE (orientationFlag());
    // The controller is presented at once, but the script is checked for its question after the
    // screen has moved on by 0.5.
    screen.advance (0.5);
    ASSERT_TRUE (script->isAsking());

    ASSERT_TRUE (script->pick (picture()));
    // The flag falls with the pick itself, while the controller is gone after the screen has
    // advanced once more.
    EXPECT_FALSE (orientationFlag());
    ASSERT_EQ (artwork.received, 1);
    // The centred 80 × 80 square: half red, half blue.
    const auto pixels = artwork.current.rasterize (1.0);
    EXPECT_EQ (pixels.getWidth(), 80);
    EXPECT_EQ (pixels.getHeight(), 80);
    EXPECT_EQ (pixels.getPixelAt (10, 40), juce::Colours::red);
    EXPECT_EQ (pixels.getPixelAt (70, 40), juce::Colours::blue);
    screen.advance (0.5);
    EXPECT_EQ (screen.root().presentedViewController(), nullptr);
}

TEST_F (ArtworkPicker, NoSourceShowsNothingAndCancelKeepsTheArtwork)
{
    auto sharer = ShareArtwork::create();
    sharer->delegate = &artwork;

    // No camera: nothing shown, the flag as it was.
    sharer->showUIImagePicker (ImagePickerSourceType::camera, screen.root());
    EXPECT_EQ (screen.root().presentedViewController(), nullptr);
    EXPECT_FALSE (orientationFlag());
    EXPECT_EQ (script->requests(), 0);

    // Cancelled, and an unreadable file: the delegate hears nothing.
    const auto notAPicture = folder.file ("notes.png");
    // The name ends in .png but the content is plain text, so the picture fails on decoding and
    // not on its extension.
    notAPicture.replaceWithText ("not a picture");
    // Round 0 cancels and round 1 picks the unreadable file. Both use the same sharer, so the
    // first round must leave it able to ask again.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        sharer->showUIImagePicker (ImagePickerSourceType::savedPhotosAlbum, screen.root());
        screen.advance (0.5);
        ASSERT_TRUE (attempt == 0 ? script->cancel() : script->pick (notAPicture));
        EXPECT_FALSE (orientationFlag());
        screen.advance (0.5);
        EXPECT_EQ (screen.root().presentedViewController(), nullptr);
    }
    EXPECT_EQ (artwork.received, 0);
}

TEST_F (ArtworkPicker, ADelegateWithoutTheOperationIsLeftAloneAndTheSlotHoldsTheLastObject)
{
    auto first = ShareArtwork::create();
    auto second = ShareArtwork::create();
    EXPECT_EQ (ShareArtwork::sharedInstance(), second);
    first.reset();

    // The base class itself serves as the delegate: it does not record a picture, and the pick
    // must still close the picker and clear the flag.
    shell::ShareArtworkDelegate plain;
    second->delegate = &plain;
    second->showUIImagePicker (ImagePickerSourceType::photoLibrary, screen.root());
    screen.advance (0.5);
    ASSERT_TRUE (script->pick (picture()));
    screen.advance (0.5);
    EXPECT_EQ (screen.root().presentedViewController(), nullptr);
    EXPECT_FALSE (orientationFlag());
}
