#pragma once

#include "FirmwareAlert.h"

#include <memory>
#include <ostream>
#include <vector>

namespace djplay
{

// The firmware update flow's alerts on a console: each alert is printed as
// "title: message" (or the message alone), the installing progress at each
// whole percent. An alert with buttons is answered at once: with consent,
// its default button (update now, connect) and the agreement; without,
// its cancel button (later, OK) and the agreement's cancel.
//
// Threads: message thread only.
class ConsoleFirmwarePresenter : public FirmwareAlertPresenter
{
public:
    ConsoleFirmwarePresenter (std::ostream& out, bool consent);

    void showAlert (std::shared_ptr<FirmwareAlert> alert) override;
    std::shared_ptr<FirmwareAlert> topAlert() override;
    void dismissTop (bool animated, std::function<void()> completion) override;
    void messageChanged (FirmwareAlert& alert) override;
    void showAgreement (std::function<void()> agree, std::function<void()> cancel) override;

private:
    // Runs the chosen answer once the caller has returned, as a tap would;
    // not once the presenter has gone (with its flow).
    void answer (std::function<void()> effect);

    std::ostream& out;
    const bool consent;
    // The agreement screen is an entry without an alert.
    std::vector<std::shared_ptr<FirmwareAlert>> stack;
    int printedPercent = -1;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

} // namespace djplay
