#pragma once

#include "Parameter.h"

#include <vector>

namespace vqxfrm
{

// The parameter list of a DSP core, in index order; the parameters are the
// core's members. Owners reach entry k and call it directly.
class ParameterUser
{
public:
    virtual ~ParameterUser() = default;

    int getNumParameters() const noexcept { return (int) parameterList.size(); }
    Parameter* getParameter (int index) const noexcept
    {
        return index >= 0 && index < (int) parameterList.size() ? parameterList[(size_t) index] : nullptr;
    }

protected:
    std::vector<Parameter*> parameterList;
};

} // namespace vqxfrm
