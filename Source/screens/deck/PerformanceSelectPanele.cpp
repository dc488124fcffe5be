/*
 * Shows the menu from which a deck's performance panel is picked, as a grid of buttons with a
 * label and a tick each. createView makes the buttons once, and resizeObject then places them for
 * the current layout and can be run again when it changes. A touch is passed by item number to the
 * delegate, and the tick moves only through showCheck, so the owner decides which item counts as
 * chosen. The item number ties it all together: it is the button's tag, its place in the array and
 * the key to its text.
 */
#include "PerformanceSelectPanele.h"

#include "DeckPanelControls.h"
#include "PerformanceSelectPaneleDelegate.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/screens/shell/Texts.h"

namespace deck
{

juce::String PerformanceSelectPanele::itemText (int id)
{
    switch (id)
    {
        case 0: return shell::Texts::get ("PerformPnlEQ");
        case 1: return shell::Texts::get ("PerformPnlHotCue");
        // Labels are allowed two lines in createView, which this line break relies on.
        case 2: return "AUTO LOOP";
        case 3: return "MANUAL\nLOOP";
        case 4: return shell::Texts::get ("PerformPnlComboFX");
        case 5: return shell::Texts::get ("PerformPnlPadFX");
        case 6: return shell::Texts::get ("PerformPnlSamoler");
        case 7: return "Panel Close";
        default: return {};
    }
}

void PerformanceSelectPanele::createView (int)
{
    BackImgView_ = std::make_shared<ui::ImageView>();
    BackImgView_->userInteractionEnabled = false;
    addSubview (BackImgView_);
    btnArray_.clear();
    for (int id = 0; id < kItems; ++id)
    {
        auto item = DeckPanelControls::createBtn (*this, {}, {});
        // The tag must equal the button's place in btnArray_: the touch handler and showCheck go
        // by the tag, while resizeObject goes by the place.
        item->tag = id;
        item->identifier = "PerformP_" + juce::String (id);
        item->addTarget (ui::Control::touchDown, [this] (ui::Control& b, ui::Control::Event) { btnSelectPerformanceDidPush (b); });
        auto label = DeckPanelControls::makeLabel (*item, itemText (id), juce::Colours::white);
        // No member keeps the label or the tick; resizeObject and showCheck find them again inside
        // the button by these tags.
        label->tag = kLabelTag;
        label->setNumberOfLines (2);
        auto check = std::make_shared<ui::ImageView>();
        check->image = ui::Image::named ("icon_check_pfm.png");
        check->tag = kCheckTag;
        check->userInteractionEnabled = false;
        check->setHidden (true);
        item->addSubview (check);
        btnArray_.push_back (item);
    }
}

void PerformanceSelectPanele::resizeObject (int displayMode)
{
    const bool wide = displayMode == 1;
    // The base is the cells plus gaps of 1 between them: 4 x 117.5 + 3 = 473 wide in one layout, 2
    // x 114.5 + 1 = 230 in the other.
    const ui::Size base { wide ? 473.0 : 230.0, wide ? 98.0 : 203.0 };
    BackImgView_->image = ui::Image::named (wide ? "img_menubase_HW" : "img_menubase_J_VW");
    BackImgView_->setFrame (DeckPanelControls::onBase (0.0, 0.0, base.width, base.height, base));
    const ui::Size item { wide ? 117.5 : 114.5, wide ? 48.5 : 50.0 };
    const auto font = DeckPanelControls::font ("HelveticaNeue-Medium", 12.0f);
    for (int id = 0; id < (int) btnArray_.size(); ++id)
    {
        auto& button = *btnArray_[(size_t) id];
        const int columns = wide ? 4 : 2;
        // Items fill the grid row by row. Item 6 falls in row 1, column 2 of the wide layout, at x
        // = 237 and y = 49.5, and in row 3, column 0 of the other, at x = 0 and y = 153.
        const int row = id / columns, column = id % columns;
        button.setFrame (wide ? DeckPanelControls::onBase (column * 118.5, row * 49.5, 117.5, 48.5, base)
                              : DeckPanelControls::onBase (column * 115.5, row * 51.0, 114.5, 50.0, base));
        if (auto* label = dynamic_cast<ui::Label*> (button.viewWithTag (kLabelTag)))
        {
            label->setFrame (DeckPanelControls::onBase (16.0, 0.0, wide ? 78.0 : 76.0, item.height, item));
            label->setFont (font);
        }
        if (auto* check = button.viewWithTag (kCheckTag))
            check->setFrame (DeckPanelControls::onBase (wide ? 94.0 : 92.0, wide ? 19.0 : 19.5, 14.0, 14.0, item, false));
        // The last item, the one that closes the panel, has a picture of its own for each layout,
        // so it is set again at every resize.
        if (id == kItems - 1)
            button.setBackgroundImage (ui::Image::named (wide ? "img_menubase_close_HW" : "img_menubase_close_J_VW"));
    }
}

void PerformanceSelectPanele::showCheck (int id)
{
    // Every button is visited, so the old tick goes as the new one appears. An id that matches no
    // item leaves them all unticked.
    for (auto& button : btnArray_)
        if (auto* check = button->viewWithTag (kCheckTag))
            check->setHidden (button->tag != id);
}

void PerformanceSelectPanele::btnSelectPerformanceDidPush (ui::View& item)
{
    // Without a delegate the touch is logged and dropped, and the tick stays where it was.
    if (delegate == nullptr)
    {
        vqxfrm::LogSink::write ("selectPerformancePanele is not found.");
        return;
    }
    delegate->selectPerformancePanele (item.tag);
}

} // namespace deck
