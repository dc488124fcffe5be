#include "ClipInfo.h"

namespace vqxfrm
{

// The source kind of a clip's audio file.
static constexpr std::int32_t kClipFileSourceKind = 2;

ClipInfo::~ClipInfo() = default;

AudioClipInfo::AudioClipInfo()
{
    sourceKind = kClipFileSourceKind;
}

AudioClipInfo::~AudioClipInfo() = default;

} // namespace vqxfrm
