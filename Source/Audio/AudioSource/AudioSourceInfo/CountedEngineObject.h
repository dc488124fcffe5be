#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"
#include "Source/Common/Tools/RefCountedObjEx.h"

namespace vqxfrm
{

// A counted engine object carried by a record that does not need to know its
// type (the analysis object of a track record): the liveness word and the
// count are all the safe take needs.
class CountedEngineObject : public virtual ExistenceConfirmable, public RefCountedObjEx
{
public:
    ~CountedEngineObject() override = default;
};

} // namespace vqxfrm
