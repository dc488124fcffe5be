/*
 * Runs an httplib server on a background thread and answers GET, HEAD, POST, PUT and DELETE from a
 * table of routes that the test fills. The constructor makes certificates for TLS, installs one
 * shared handler, binds a port and starts the accept loop. For each request the handler logs a
 * copy, looks up the route by exact path and builds the answer for that route's kind. One mutex
 * guards the routes, the log and the stop flag. The destructor releases stalled requests before it
 * stops the server and joins the thread.
 */
#include "LoopbackServer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace testkit
{

// What one path answers; the kind selects which of the other members is read. A route is filled
// before it enters the map and not changed afterwards, so the server's threads read it without the
// lock.
struct LoopbackServer::Route
{
    enum class Kind
    {
        reply,
        handler,
        bytes,
        stall
    };
    Kind kind = Kind::reply;
    Reply fixed;
    Handler handler;
    ByteResource resource;
};

namespace
{
std::string lowerCase (std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for the negative values a signed
    // char gives bytes above 127.
    std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    return text;
}

void runOpenSsl (const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    juce::StringArray command ("openssl");
    command.addArray (arguments);
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        throw std::runtime_error ("openssl cannot be started");
    // Reading to the end comes before the exit code: it lets the process finish its output instead
    // of blocking on a full pipe.
    const auto output = process.readAllProcessOutput();
    if (process.getExitCode() != 0)
        throw std::runtime_error ("openssl failed: " + output.toStdString());
}
} // namespace

// Finds lower-case names only, because the names are stored that way. A missing header reads the
// same as one sent empty.
std::string LoopbackServer::Request::header (const std::string& lowerCaseName) const
{
    const auto found = headers.find (lowerCaseName);
    return found == headers.end() ? std::string() : found->second;
}

std::string LoopbackServer::Request::param (const std::string& name) const
{
    const auto found = params.find (name);
    return found == params.end() ? std::string() : found->second;
}

// Gives the first part of that name, or null. The pointer leads into this request's own vector, so
// the request must outlive it; one taken from a temporary copy of the log dangles.
const LoopbackServer::Request::FormPart* LoopbackServer::Request::formPart (const std::string& name) const
{
    for (const auto& part : formParts)
        if (part.name == name)
            return &part;
    return nullptr;
}

// Makes a self-signed authority and then a server certificate signed with its key. The authority
// comes first because the second command reads ca.pem and ca.key. Without matchingHost only the
// names in the server certificate change, so a client can trust the authority and still has to
// refuse the host.
void LoopbackServer::makeCertificates (bool matchingHost)
{
    tlsFolder = std::make_unique<TemporaryFolder>();
    const auto path = [this] (const char* name) { return tlsFolder->file (name).getFullPathName(); };
    const juce::StringArray ecKey { "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes" };

    juce::StringArray ca { "req", "-x509" };
    ca.addArray (ecKey);
    ca.addArray ({ "-keyout", path ("ca.key"), "-out", path ("ca.pem"), "-days", "2", "-subj", "/CN=Loopback test CA",
                   "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign" });
    runOpenSsl (ca);

    juce::StringArray leaf { "req", "-x509" };
    leaf.addArray (ecKey);
    leaf.addArray ({ "-keyout", path ("server.key"), "-out", path ("server.pem"), "-days", "2", "-CA", path ("ca.pem"),
                     "-CAkey", path ("ca.key"), "-subj", matchingHost ? "/CN=127.0.0.1" : "/CN=wrong.invalid",
                     "-addext", matchingHost ? "subjectAltName=IP:127.0.0.1" : "subjectAltName=DNS:wrong.invalid",
                     "-addext", "basicConstraints=CA:FALSE" });
    runOpenSsl (leaf);
}

LoopbackServer::LoopbackServer (Tls mode)
{
    if (mode != Tls::none)
    {
        makeCertificates (mode == Tls::matchingHost);
        server = std::make_unique<httplib::SSLServer> (tlsFolder->file ("server.pem").getFullPathName().toRawUTF8(),
                                                      tlsFolder->file ("server.key").getFullPathName().toRawUTF8());
        tls = true;
    }
    else
        server = std::make_unique<httplib::Server>();

    // Runs on httplib's threads, possibly for several requests at once. It captures this, so the
    // object has to stay alive until the destructor has joined the thread.
    auto serve = [this] (const httplib::Request& in, httplib::Response& out)
    {
        Request request;
        request.method = in.method;
        request.path = in.path;
        // The query is kept as it was sent: a target of /a?x=%20 gives x=%20 here, while params
        // holds the decoded value.
        const auto question = in.target.find ('?');
        if (question != std::string::npos)
            request.query = in.target.substr (question + 1);
        request.body = in.body;
        for (const auto& [name, value] : in.headers)
            request.headers.emplace (lowerCase (name), value);
        // A map keeps the first value of a repeated name, so a=1&a=2 leaves a as 1. The headers
        // above go into a multimap and keep repeats.
        for (const auto& [name, value] : in.params)
            request.params.emplace (name, value);
        for (const auto& [name, part] : in.files)
            request.formParts.push_back ({ part.name, part.filename, part.content_type, part.content });
        // Logged before the route is looked up, so requests that end in a 404, a refusal or a
        // stall are in the log too, and a client that has its answer finds its request there.
        record (request);

        std::shared_ptr<Route> route;
        {
            // Held for the lookup only. The shared pointer keeps the route alive if the test
            // replaces it while this answer is being made.
            const std::lock_guard<std::mutex> guard (lock);
            if (const auto found = routes.find (in.path); found != routes.end())
                route = found->second;
        }
        if (route == nullptr)
        {
            out.status = 404;
            out.set_content ("{\"error_code\":\"404\"}", "application/json");
            return;
        }

        switch (route->kind)
        {
            case Route::Kind::stall:
            {
                std::unique_lock<std::mutex> guard (lock);
                // Waiting gives up the lock, so other requests and the test carry on. The
                // predicate lets a request that arrives after the stop return at once.
                stopped.wait (guard, [this] { return stopping; });
                out.status = 503;
                return;
            }
            case Route::Kind::handler:
            case Route::Kind::reply:
            {
                // A handler is called without the lock, so it may itself use reply or requests;
                // the mutex is not recursive and would deadlock otherwise.
                const Reply reply = route->kind == Route::Kind::reply ? route->fixed : route->handler (request);
                out.status = reply.status;
                for (const auto& [name, value] : reply.headers)
                    out.set_header (name.c_str(), value);
                out.set_content (reply.body, reply.contentType.c_str());
                return;
            }
            case Route::Kind::bytes:
            {
                const auto& resource = route->resource;
                const bool ranged = ! in.ranges.empty();
                // Refuses ranged requests only; a plain GET of the same path still gets the bytes.
                if (ranged && resource.rangeStatus != 0)
                {
                    out.status = resource.rangeStatus;
                    out.set_content ("{\"error\":\"refused\"}", "application/json");
                    return;
                }
                // A shared copy, because the content providers below run after this handler has
                // returned and its locals are gone.
                auto bytes = std::make_shared<std::string> (resource.bytes);
                if (! resource.announceLength)
                {
                    // Chunked: neither a length nor a range is announced.
                    out.status = 200;
                    out.set_chunked_content_provider ("application/octet-stream",
                                                      [bytes, done = false] (size_t, httplib::DataSink& sink) mutable
                                                      {
                                                          if (done)
                                                              return true;
                                                          sink.write (bytes->data(), bytes->size());
                                                          sink.done();
                                                          done = true;
                                                          return true;
                                                      });
                    return;
                }
                // Status 206 with the whole resource: the server cuts the
                // requested range out and announces it in Content-Range.
                out.status = ranged ? 206 : 200;
                const auto dropAfter = resource.dropAfter;
                const auto beforeSending = resource.beforeSending;
                const auto pieceBytes = resource.pieceBytes;
                out.set_content_provider (bytes->size(), "application/octet-stream",
                                          [bytes, dropAfter, beforeSending, pieceBytes] (size_t offset, size_t length,
                                                                             httplib::DataSink& sink)
                                          {
                                              // An answer in pieces: each passes
                                              // beforeSending on its own.
                                              if (pieceBytes > 0 && dropAfter == std::string::npos)
                                              {
                                                  // The length is what is still to be sent, and
                                                  // httplib calls again with a later offset until
                                                  // nothing is left: 10 bytes with pieceBytes 4 go out
                                                  // as 4, 4 and 2.
                                                  const auto piece = std::min (length, pieceBytes);
                                                  if (beforeSending)
                                                      beforeSending (piece);
                                                  sink.write (bytes->data() + offset, piece);
                                                  return true;
                                              }
                                              // The default dropAfter is the largest size, so the
                                              // whole length goes out. With dropAfter 3 and a
                                              // length of 10, three bytes are sent and the
                                              // comparison below gives false.
                                              const auto give = std::min (length, dropAfter);
                                              if (give > 0 && beforeSending)
                                                  beforeSending (give);
                                              if (give > 0)
                                                  sink.write (bytes->data() + offset, give);
                                              return give == length; // false drops the connection
                                          });
                return;
            }
        }
    };

    // The pattern takes any path, so unknown ones reach the 404 above and are logged. httplib
    // sends HEAD requests through the GET handlers as well.
    server->Get (".*", serve);
    server->Post (".*", serve);
    server->Put (".*", serve);
    server->Delete (".*", serve);
    // One request per connection; otherwise an idle client could hold a server thread, given the
    // long keep-alive timeout below.
    server->set_keep_alive_max_count (1);
    // A client on a loaded machine (the sanitizers, many test processes at
    // once) may pause for seconds between the steps of a TLS handshake,
    // before its request or while it reads: the server waits as long as the
    // clients' own connect bound in the tests (60 s) instead of dropping the
    // connection after httplib's 5 s, which a client reports as a failed
    // transfer.
    server->set_read_timeout (60);
    server->set_write_timeout (60);
    server->set_keep_alive_timeout (60);

    // Bound here and not on the thread, so the port is known once the constructor returns. A
    // failure throws before the thread starts, as destroying a joinable std::thread would end the
    // program.
    port = server->bind_to_any_port ("127.0.0.1");
    if (port <= 0)
        throw std::runtime_error ("the loopback server cannot bind to 127.0.0.1");
    // The socket already listens, but stop() only reaches a server whose
    // accept loop runs: wait for it, so that a quick destruction never
    // leaves the loop running.
    thread = std::thread ([this] { server->listen_after_bind(); });
    while (! server->is_running())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

LoopbackServer::~LoopbackServer()
{
    {
        // Set under the lock, so a stalled request between its test of the flag and its wait
        // cannot miss the notification. Without this release the join below would wait for that
        // request forever. A beforeSending that still blocks holds up the join in the same way.
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }
    stopped.notify_all();
    server->stop();
    if (thread.joinable())
        thread.join();
}

std::string LoopbackServer::baseUrl() const
{
    return std::string (tls ? "https" : "http") + "://127.0.0.1:" + std::to_string (port);
}

std::string LoopbackServer::caFile() const
{
    return tlsFolder == nullptr ? std::string() : tlsFolder->file ("ca.pem").getFullPathName().toStdString();
}

// Replaces whatever the path answered before. The route is built first, so the lock covers just
// the change to the map.
void LoopbackServer::reply (const std::string& path, Reply fixed)
{
    auto route = std::make_shared<Route>();
    route->fixed = std::move (fixed);
    const std::lock_guard<std::mutex> guard (lock);
    routes[path] = route;
}

void LoopbackServer::replyJson (const std::string& path, const std::string& json, int status)
{
    // The content type stays at Reply's default, application/json.
    Reply fixed;
    fixed.status = status;
    fixed.body = json;
    reply (path, std::move (fixed));
}

void LoopbackServer::handle (const std::string& path, Handler handler)
{
    auto route = std::make_shared<Route>();
    route->kind = Route::Kind::handler;
    route->handler = std::move (handler);
    const std::lock_guard<std::mutex> guard (lock);
    routes[path] = route;
}

void LoopbackServer::serveBytes (const std::string& path, ByteResource resource)
{
    auto route = std::make_shared<Route>();
    route->kind = Route::Kind::bytes;
    route->resource = std::move (resource);
    const std::lock_guard<std::mutex> guard (lock);
    routes[path] = route;
}

// Requests stalled here wait for the destructor alone: giving the path another route later affects
// new requests but does not wake them.
void LoopbackServer::stall (const std::string& path)
{
    auto route = std::make_shared<Route>();
    route->kind = Route::Kind::stall;
    const std::lock_guard<std::mutex> guard (lock);
    routes[path] = route;
}

void LoopbackServer::record (const Request& request)
{
    const std::lock_guard<std::mutex> guard (lock);
    log.push_back (request);
}

// Returns a copy, so the test can walk through it while the server goes on logging.
std::vector<LoopbackServer::Request> LoopbackServer::requests() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return log;
}

// Compares the path without its query and keeps the order of the log.
std::vector<LoopbackServer::Request> LoopbackServer::requestsTo (const std::string& path) const
{
    std::vector<Request> matching;
    for (auto& request : requests())
        if (request.path == path)
            matching.push_back (request);
    return matching;
}

void LoopbackServer::clearRequests()
{
    const std::lock_guard<std::mutex> guard (lock);
    log.clear();
}

} // namespace testkit
