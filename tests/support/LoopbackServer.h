#pragma once

#include "TemporaryFolder.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib
{
class Server;
}

namespace testkit
{

// A real HTTP(S) server on 127.0.0.1 (never any other address) on a free
// port, for the tests of the system's web clients. The test says what each
// path answers: JSON it wrote, a byte resource with Range and HEAD support
// (optionally without an announced length or dropped after some bytes), an
// error status, no answer at all (a stall that lasts until the server
// stops), or a handler of its own. Every request is logged.
//
// With TLS the server presents a certificate of a certificate authority made
// for this server only (caFile()); `wrongHost` makes the certificate name a
// different host, for verification tests.
//
// Threads: the server answers on its own threads; every method may be called
// from the test's thread while it runs.
class LoopbackServer
{
public:
    enum class Tls
    {
        none,
        matchingHost,
        wrongHost
    };

    struct Request
    {
        std::string method, path, query, body;
        std::multimap<std::string, std::string> headers; // names in lower case
        std::map<std::string, std::string> params;       // query (or form) parameters, decoded

        // The parts of a multipart/form-data body as the server's parser read
        // them (the body text itself is then empty), sorted by field name.
        struct FormPart
        {
            std::string name, fileName, contentType, content;
        };
        std::vector<FormPart> formParts;
        const FormPart* formPart (const std::string& name) const;

        std::string header (const std::string& lowerCaseName) const;
        std::string param (const std::string& name) const;
        bool hasParam (const std::string& name) const { return params.count (name) != 0; }
    };

    struct Reply
    {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        std::vector<std::pair<std::string, std::string>> headers;
    };

    struct ByteResource
    {
        std::string bytes;
        bool announceLength = true;               // Content-Length on HEAD and plain GET
        std::size_t dropAfter = std::string::npos; // a ranged answer ends after this many bytes
        int rangeStatus = 0;                       // a status other than 0 answers every ranged GET
        // Called on the server's thread with the size of each piece of a
        // body before it is sent; may block, to pace a download (a byte gate).
        std::function<void (std::size_t bytes)> beforeSending {};
        // When not 0 (and dropAfter is not set), a body goes out in pieces
        // of at most this many bytes; otherwise an answer is one piece.
        std::size_t pieceBytes = 0;
    };

    using Handler = std::function<Reply (const Request&)>;

    explicit LoopbackServer (Tls tls = Tls::none);
    ~LoopbackServer();

    LoopbackServer (const LoopbackServer&) = delete;
    LoopbackServer& operator= (const LoopbackServer&) = delete;

    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    std::string baseUrl() const;
    // The PEM file of the server's certificate authority (TLS only).
    std::string caFile() const;

    void reply (const std::string& path, Reply reply);
    void replyJson (const std::string& path, const std::string& json, int status = 200);
    void handle (const std::string& path, Handler handler);
    void serveBytes (const std::string& path, ByteResource resource);
    void setByteResource (const std::string& path, ByteResource resource) { serveBytes (path, std::move (resource)); }
    void stall (const std::string& path);

    std::vector<Request> requests() const;
    std::vector<Request> requestsTo (const std::string& path) const;
    void clearRequests();

private:
    struct Route;
    void record (const Request& request);
    void makeCertificates (bool matchingHost);

    std::unique_ptr<TemporaryFolder> tlsFolder;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    bool tls = false;

    mutable std::mutex lock;
    std::condition_variable stopped;
    bool stopping = false;
    std::map<std::string, std::shared_ptr<Route>> routes;
    std::vector<Request> log;
};

} // namespace testkit
