#pragma once

#include "Source/Platform/UI/NavigationController.h"
#include "Source/Platform/UI/TableView.h"

#include <functional>
#include <memory>

namespace deck
{

class JogMainViewController;

// What the effect choosers' table pop-ups share: the view that holds the
// table, the grey navigation bar they are presented in, the look of their
// rows and the Cancel button, the tick a tap puts on its row, and the
// closing 0.1 s after a choice.
//
// Threads: the main thread only.
class PerformancePopupTable
{
public:
    // A chooser's view: grey, its table filling it (reloaded at every
    // layout).
    class HostView : public ui::View
    {
    public:
        explicit HostView (std::function<ui::TableView*()> tableOf);
        void layoutSubviews() override;

    private:
        std::function<ui::TableView*()> table;
    };

    // `root` in a full-screen navigation controller with the grey bar, kept
    // in `navigation` (before the view loads), presented over the deck
    // screen; null when the deck screen already presents something.
    static std::shared_ptr<ui::NavigationController> present (JogMainViewController& screen, std::shared_ptr<ui::ViewController> root,
                                                              std::weak_ptr<ui::NavigationController>& navigation);
    // A new table of the choosers' colours, with `source` as its data.
    static std::shared_ptr<ui::TableView> makeTable (ui::TableView::DataSource& source);
    // A row's cell, reused or new, in the choosers' look with `text`.
    static std::shared_ptr<ui::TableViewCell> cell (ui::TableView& table, const juce::String& text);
    // The Cancel button of the bar's right (`controller`'s items).
    static std::shared_ptr<ui::Button> addCancel (const std::weak_ptr<ui::NavigationController>& navigation, const ui::ViewController& controller,
                                                  std::function<void()> action);
    // The tapped row selected and ticked, every other row's tick removed.
    static void markTapped (ui::TableView& table, ui::TableView::IndexPath path);
    // Closes the pop-up 0.1 s from now.
    static void dismissSoon (const std::weak_ptr<ui::NavigationController>& navigation);
};

} // namespace deck
