#pragma once

class Analyzer;

namespace kerneltest
{
// The decimation and the key detection only test that the worker's beat
// analyser exists; any non-null address serves as one here.
inline const Analyzer* presentAnalyzer()
{
    static const int token = 0;
    return reinterpret_cast<const Analyzer*> (&token);
}
} // namespace kerneltest
