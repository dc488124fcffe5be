#pragma once

namespace vqxfrm
{

class EnvelopeGenerator;

// What a side-chained effect reads of a channel's envelope followers: the
// envelope of its low band (0) and of its high band (1), or null for a band
// the source does not have. The owner keeps the envelopes current on the
// audio thread; readers only read their levels there.
class ISideChainEnvelopes
{
public:
    static constexpr int kLowBand = 0;
    static constexpr int kHighBand = 1;

    virtual ~ISideChainEnvelopes() = default;
    virtual const EnvelopeGenerator* getBandEnvelope (int band) const = 0;
};

} // namespace vqxfrm
