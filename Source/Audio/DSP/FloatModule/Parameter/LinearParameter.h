#pragma once

#include "Parameter.h"

namespace vqxfrm
{

// The working parameter: a value clamped into its usable range, limits that
// never cross the present value, and a centre kept inside the range.
class LinearParameter : public Parameter
{
public:
    using Parameter::Parameter;

    bool hasChanged() noexcept override;
    int setValue (float x) noexcept override;
    int setValue (int x) noexcept override;
    int getValue (float* out) const noexcept override;
    int getValue (int* out) const noexcept override;
    float getCentre() const noexcept override;
    int setUpperLimit (float x) noexcept override;
    int setLowerLimit (float x) noexcept override;
    int setUpperLimit (int x) noexcept override;
    int setLowerLimit (int x) noexcept override;
    int getUpperLimit (float* out) const noexcept override;
    int getLowerLimit (float* out) const noexcept override;
    int getUpperLimit (int* out) const noexcept override;
    int getLowerLimit (int* out) const noexcept override;

private:
    int setLimit (float realX, int intX, bool upperLimit) noexcept;
};

// A parameter whose creator puts its default at the centre of the range.
class CenterDefaultParameter : public LinearParameter
{
public:
    using LinearParameter::LinearParameter;
};

// A centre-default knob read through a detent: positions 124..131 of 255 all
// give the centre 0.5, and the two sides are stretched to reach 0 and 1.
class CenterRecommendParameter : public CenterDefaultParameter
{
public:
    using CenterDefaultParameter::CenterDefaultParameter;

    float getDetentedValue() const noexcept;
};

// A real knob that its creator steps in 256 positions.
class EightBitsParameter : public LinearParameter
{
public:
    using LinearParameter::LinearParameter;
};

} // namespace vqxfrm
