#pragma once

#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/TextView.h"

namespace settings
{

// The settings' about page: the maker's one-line copyright notice above the
// shipped licence notices ("SoftwareLicenseNotice.txt" of the resources
// folder, UTF-8), read-only and scrolling.
//
// Threads: the main thread only.
class AboutView : public ui::View
{
public:
    static constexpr const char* kCopyright = "BrenmarDJ - Copyright (c) the BrenmarDJ authors";

    explicit AboutView (ui::Rect frame = {});

    void layoutSubviews() override;

    std::shared_ptr<ui::Label> copyrightLabel;
    std::shared_ptr<ui::TextView> licenseTextView;
};

} // namespace settings
