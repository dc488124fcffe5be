#pragma once

namespace deck
{

// What a performance chooser tells its owner: the id of the item touched.
class PerformanceSelectPaneleDelegate
{
public:
    virtual ~PerformanceSelectPaneleDelegate() = default;
    virtual void selectPerformancePanele (int id) = 0;
};

} // namespace deck
