/*
 * Copies a request, if wanted for another path, and looks up parameters by name.
 */
#include "Request.h"

namespace beatport
{

std::unique_ptr<request> request::clone (const std::string& newPath) const
{
    auto copy = std::make_unique<request> (*this);
    if (! newPath.empty())
        copy->path = newPath;
    if (copy->hasBody)
        copy->method = post;
    return copy;
}

const std::string* request::param (const std::string& name) const
{
    // The result points into params, so a later add_param may invalidate it.
    for (const auto& [key, value] : params)
        if (key == name)
            return &value;
    return nullptr;
}

} // namespace beatport
