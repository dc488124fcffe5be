#include "IirPassFilter.h"

namespace balib
{

void IirPassFilter::setSectionCount (std::int32_t count)
{
    sections.assign ((std::size_t) (count > 0 ? count : 0), IirFilter {});
}

void IirPassFilter::process (const float* input, float* output, std::int32_t n)
{
    if (n <= 0)
        return;
    if ((std::int32_t) workA.size() < n)
    {
        workA.assign ((std::size_t) n, 0.0);
        workB.assign ((std::size_t) n, 0.0);
    }
    for (std::int32_t i = 0; i < n; ++i)
        workA[(std::size_t) i] = input[i];

    for (std::size_t i = 0; i < sections.size(); ++i)
    {
        const double* from = (i % 2 == 0) ? workA.data() : workB.data();
        double* to = (i % 2 == 0) ? workB.data() : workA.data();
        sections[i].runDouble (from, to, n);
    }

    const double* result = (sections.size() % 2 == 0) ? workA.data() : workB.data();
    for (std::int32_t i = 0; i < n; ++i)
        output[i] = (float) result[i];
}

} // namespace balib
