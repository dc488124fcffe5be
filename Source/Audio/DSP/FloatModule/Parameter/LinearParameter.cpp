#include "LinearParameter.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
}

bool LinearParameter::hasChanged() noexcept
{
    bool changed = false;
    if (kind == realKind)
    {
        changed = std::abs (real.value.load() - real.previous) > kFloatEpsilon;
        if (changed)
            real.previous = real.value;
    }
    else if (kind == integerKind)
    {
        changed = integer.value != integer.previous;
        if (changed)
            integer.previous = integer.value;
    }
    return changed;
}

int LinearParameter::setValue (float x) noexcept
{
    if (kind == realKind)
        real.value = std::clamp (x, real.lower, real.upper);
    else if (kind == integerKind)
        integer.value = std::clamp ((int) x, integer.lower, integer.upper);
    else
        return 3;
    notifyChanged();
    return 0;
}

int LinearParameter::setValue (int x) noexcept
{
    if (kind == realKind)
        return setValue ((float) x);
    if (kind != integerKind)
        return 3;
    integer.value = std::clamp (x, integer.lower, integer.upper);
    notifyChanged();
    return 0;
}

int LinearParameter::getValue (float* out) const noexcept
{
    if (kind == realKind)
        *out = real.value;
    else if (kind == integerKind)
        *out = (float) integer.value;
    else
        return 3;
    return 0;
}

int LinearParameter::getValue (int* out) const noexcept
{
    if (kind == realKind)
        *out = (int) real.value;
    else if (kind == integerKind)
        *out = integer.value;
    else
        return 3;
    return 0;
}

float LinearParameter::getCentre() const noexcept
{
    if (kind == realKind)
        return real.centre;
    if (kind == integerKind)
        return (float) integer.centre;
    return 0.0f;
}

int LinearParameter::setLimit (float realX, int intX, bool upperLimit) noexcept
{
    if (kind == realKind)
    {
        if (upperLimit)
        {
            real.upper = std::clamp (realX, real.value.load(), real.maximum);
            if (real.upper < real.centre)
                real.centre = (real.lower + real.upper) / 2.0f;
        }
        else
        {
            real.lower = std::clamp (realX, real.minimum, real.value.load());
            if (real.centre < real.lower)
                real.centre = (real.lower + real.upper) / 2.0f;
        }
    }
    else if (kind == integerKind)
    {
        if (upperLimit)
        {
            integer.upper = std::clamp (intX, integer.value.load(), integer.maximum);
            if (integer.upper < integer.centre)
                integer.centre = (int) (((double) integer.lower + (double) integer.upper) / 2.0);
        }
        else
        {
            integer.lower = std::clamp (intX, integer.minimum, integer.value.load());
            if (integer.centre < integer.lower)
                integer.centre = (int) (((double) integer.lower + (double) integer.upper) / 2.0);
        }
    }
    else
    {
        return 3;
    }
    notifyRangeChanged();
    return 0;
}

int LinearParameter::setUpperLimit (float x) noexcept { return setLimit (x, (int) x, true); }
int LinearParameter::setLowerLimit (float x) noexcept { return setLimit (x, (int) x, false); }
int LinearParameter::setUpperLimit (int x) noexcept { return setLimit ((float) x, x, true); }
int LinearParameter::setLowerLimit (int x) noexcept { return setLimit ((float) x, x, false); }

int LinearParameter::getUpperLimit (float* out) const noexcept
{
    if (kind == realKind)
        *out = real.upper;
    else if (kind == integerKind)
        *out = (float) integer.upper;
    else
        return 1;
    return 0;
}

int LinearParameter::getLowerLimit (float* out) const noexcept
{
    if (kind == realKind)
        *out = real.lower;
    else if (kind == integerKind)
        *out = (float) integer.lower;
    else
        return 1;
    return 0;
}

int LinearParameter::getUpperLimit (int* out) const noexcept
{
    if (kind == realKind)
        *out = (int) real.upper;
    else if (kind == integerKind)
        *out = integer.upper;
    else
        return 1;
    return 0;
}

int LinearParameter::getLowerLimit (int* out) const noexcept
{
    if (kind == realKind)
        *out = (int) real.lower;
    else if (kind == integerKind)
        *out = integer.lower;
    else
        return 1;
    return 0;
}

float CenterRecommendParameter::getDetentedValue() const noexcept
{
    float v = 0.0f;
    getValue (&v);
    if (std::abs (v) < kFloatEpsilon)
        return 0.0f;
    if (std::abs (v - 1.0f) < kFloatEpsilon)
        return 1.0f;
    if (v >= 0.48627451f && v <= 0.5137255f)
        return 0.5f;
    if (v < 0.48627451f)
        return std::max (v * 1.0282259f, 0.0f);
    return std::min (v * 1.0282258f - 0.028225839f, 1.0f);
}

} // namespace vqxfrm
