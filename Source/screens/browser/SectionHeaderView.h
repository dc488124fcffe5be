#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"

namespace browser
{

// What a section header tells its page.
struct SectionHeaderViewDelegate
{
    virtual ~SectionHeaderViewDelegate() = default;
    virtual void onSectionButtonPressed (int sectionType) = 0;
};

// The header of one source section of the playlists page: the source's
// icon and name (0 "Qamo", 1 "MyMusic", 2 "Beatport", 3 "SoundCloud"; any
// other type shows neither), the open/close button (the open image while
// the section shows no rows, else the close image) and a small indicator
// turning while the section's content is fetched.
//
// Threads: the main thread.
class SectionHeaderView : public ui::View
{
public:
    static constexpr double kHeight = 38.0;

    SectionHeaderView();

    std::shared_ptr<ui::View> band;
    std::shared_ptr<ui::ImageView> iconImage;
    std::shared_ptr<ui::Label> sectionTitleLabel;
    std::shared_ptr<ui::Button> summarizeButton;
    std::shared_ptr<ui::View> indicator;
    SectionHeaderViewDelegate* delegate = nullptr;
    int sectionType = 0;
    int numOfRows = 0;

    // The names of the images shown now (empty: none).
    juce::String iconImageName, buttonImageName;

    void onButtonPressed();
    void showIndicator (bool show);
    bool isIndicatorAnimating() const noexcept { return indicatorAnimating; }

    void layoutSubviews() override;
    juce::String typeName() const override { return "SectionHeaderView"; }

    // The icon and the title of a section type (empty for other types).
    static juce::String iconNameOf (int sectionType);
    static juce::String titleOf (int sectionType);

private:
    bool indicatorAnimating = false;
};

} // namespace browser
