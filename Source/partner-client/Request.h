#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace beatport
{

// One HTTP request of the partner client: a path relative to the API base
// URL (a whole URL for downloads), a method, parameters, request headers and
// an optional JSON body. Names and values are kept as copies, so a request
// never points at its caller's texts.
//
// Threads: built on one thread and handed whole to the transport.
class request
{
public:
    enum Method : int
    {
        get = 0,
        post = 1,
        patch = 3,
        del = 4
    };

    using Entry = std::pair<std::string, std::string>;

    explicit request (std::string path) : path (std::move (path)) {}
    // A request with a body is a POST.
    request (std::string path, std::string body) : path (std::move (path)), method (post), body (std::move (body)), hasBody (true) {}

    void add_param (std::string name, std::string value) { params.emplace_back (std::move (name), std::move (value)); }
    void add_header (std::string name, std::string value) { headers.emplace_back (std::move (name), std::move (value)); }

    // A copy for another path (the next page's link); empty keeps this path.
    // A copy with a body is a POST.
    std::unique_ptr<request> clone (const std::string& newPath = {}) const;

    // The value of the first parameter of that name, or null.
    const std::string* param (const std::string& name) const;

    std::string path;
    int method = get;
    std::vector<Entry> params;
    std::vector<Entry> headers;
    std::string body;
    bool hasBody = false;
};

} // namespace beatport
