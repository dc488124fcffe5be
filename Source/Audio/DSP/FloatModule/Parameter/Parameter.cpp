#include "Parameter.h"

#include <algorithm>

namespace vqxfrm
{

Parameter::Parameter (const char* nameIn, const char* minLabelIn, const char* maxLabelIn, int idIn, int kindIn)
    : kind (kindIn),
      name (nameIn != nullptr ? nameIn : ""),
      minLabel (minLabelIn != nullptr ? minLabelIn : ""),
      maxLabel (maxLabelIn != nullptr ? maxLabelIn : ""),
      id (idIn)
{
}

Parameter::~Parameter() = default;

void Parameter::addListener (Listener* l)
{
    if (l != nullptr && std::find (listeners.begin(), listeners.end(), l) == listeners.end())
        listeners.push_back (l);
}

void Parameter::removeListener (Listener* l)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), l), listeners.end());
}

void Parameter::initialiseReal (float minimum, float maximum, float value, float centre) noexcept
{
    real = { value, std::clamp (value, minimum, maximum), minimum, maximum, minimum, maximum, centre };
}

void Parameter::initialiseInteger (int minimum, int maximum, int value, int centre) noexcept
{
    integer = { value, std::clamp (value, minimum, maximum), minimum, maximum, minimum, maximum, centre };
}

void Parameter::notifyChanged() noexcept
{
    for (auto* l : listeners)
        l->parameterChanged (id);
}

void Parameter::notifyRangeChanged() noexcept
{
    for (auto* l : listeners)
        l->parameterRangeChanged (id);
}

} // namespace vqxfrm
