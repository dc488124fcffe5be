#pragma once

#include <string>
#include <vector>

namespace testkit
{

// Collects the "source file - method" texts of failed engine checks, so tests
// assert on them instead of on standard output. Construction forgets whatever
// was reported before; read() gathers what has been reported since.
class CheckLog
{
public:
    CheckLog();

    // Every text reported since construction (or the last clear), in order.
    const std::vector<std::string>& read();

    bool contains (const std::string& text);
    int count (const std::string& text);
    void clear();

private:
    std::vector<std::string> texts;
};

} // namespace testkit
