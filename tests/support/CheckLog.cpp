/*
 * Each query first moves newly drained check texts into the vector and answers from that, so texts
 * pile up across calls until a clear.
 */
#include "CheckLog.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>

namespace testkit
{

CheckLog::CheckLog() { clear(); }

const std::vector<std::string>& CheckLog::read()
{
    for (auto& text : vqxfrm::CheckMessage::drain())
        texts.push_back (std::move (text));
    return texts;
}

bool CheckLog::contains (const std::string& text) { return count (text) > 0; }

int CheckLog::count (const std::string& text)
{
    const auto& all = read();
    return (int) std::count (all.begin(), all.end(), text);
}

void CheckLog::clear()
{
    // Drained and dropped, or older texts would turn up in the next read.
    vqxfrm::CheckMessage::drain();
    texts.clear();
}

} // namespace testkit
