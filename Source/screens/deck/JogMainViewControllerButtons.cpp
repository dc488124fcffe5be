// The deck screen's button handler objects and the side panels of both
// decks.

#include "JogMainViewController.h"

#include "BpmEditView.h"
#include "DeckButton_Common.h"
#include "DeckButton_PitchBend.h"
#include "DeckButton_Various.h"

#include "Source/screens/shell/Palette.h"

#include <algorithm>

namespace deck
{

void JogMainViewController::createDeckButtons()
{
    DeckBtnCommon = std::make_shared<DeckButton_Common> (*this);
    DeckBtnVarious = std::make_shared<DeckButton_Various> (*this);
    DeckBtnPitchBend = std::make_shared<DeckButton_PitchBend> (*this);

    BpmEditView1_ = std::make_shared<BpmEditView> (*this);
    BpmEditView2_ = std::make_shared<BpmEditView> (*this);
    auto* root = getView();
    const auto& stack = root->subviews();
    const auto backdrop = std::find (stack.begin(), stack.end(), PerformPullDownBackView_);
    int at = (int) (backdrop - stack.begin());
    for (const auto& panel : { BpmEditView1_, BpmEditView2_ })
    {
        panel->setBackgroundColour (shell::Palette::grey15);
        panel->setHidden (true);
        root->insertSubview (panel, at++);
    }
}

void JogMainViewController::resizeSidePanels()
{
    const auto safe = [] (float x) {
        return shell::SizeCompatibility::RectMake_SafeArea (x, 87.0f, 103.0f, 218.0f, { 667.0, 375.0 });
    };
    for (const auto& [panel, x] : { std::pair { TempoEditView1_, -5.0f }, std::pair { TempoEditView2_, 569.0f },
                                    std::pair { std::shared_ptr<ui::View> (BpmEditView1_), -5.0f },
                                    std::pair { std::shared_ptr<ui::View> (BpmEditView2_), 569.0f } })
        if (panel != nullptr)
            panel->setFrame (safe (x));
}

void JogMainViewController::createSidePanelContents()
{
    BpmEditView1_->createView (1);
    BpmEditView2_->createView (2);
}

} // namespace deck
