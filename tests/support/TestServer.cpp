/*
 * Runs an HTTP or HTTPS test server on loopback. The constructor picks a TLS context by scheme,
 * binds a listener and starts an accept thread, which starts one thread per connection running
 * Serve. Serve reads request heads and bodies, records each request and hands it to Answer. Answer
 * picks a reply by path (route table, then folders, then 404), then either acts out a failure kind
 * or writes the reply through Send. The tables, counters, connection set and stop flag all share
 * m_mutex. The destructor sets m_stopping, interrupts open connections, wakes the accept loop
 * through a pipe and joins every thread, so Wait-based stalls end early.
 */
#include "tests/support/TestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/pem.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/inet/OpenSslPtr.h"
#include "tests/support/ServerConnection.h"
#include "tests/support/TestCertificates.h"

namespace {

// A head that reaches 64 KiB without its blank line ends the connection unanswered.
constexpr std::size_t kMaxHead = 64 * 1024;
// A declared body above 16 MiB closes the connection without an answer and without recording the
// request.
constexpr std::size_t kMaxRequestBody = 16 * 1024 * 1024;
constexpr std::size_t kMaxRequestsPerConnection = 10000;
// Largest body piece per write when no trickle is set; also the span PatternBlock must cover
// beyond its 251-byte period.
constexpr std::size_t kPiece = 64 * 1024;

// A status not listed here still gets a well-formed status line, with the generic phrase.
const char* ReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Case-insensitive compare for header names and the Connection value; strncasecmp is reached only
// when the lengths match, so it never reads past either view.
bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Lets Send skip its own framing header when the reply already sets one of that name, in any case.
bool HasHeader(const Reply& reply, std::string_view name)
{
    return std::any_of(reply.headers.begin(), reply.headers.end(),
                       [&](const auto& header) { return SameName(header.first, name); });
}

// 1xx, 204 and 304 carry no body, so Send writes neither a length nor a body for them.
bool WithoutBody(int status)
{
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

// The pattern repeats every 251 bytes, so a piece of it is a slice of one long enough block.
const std::string& PatternBlock()
{
    static const std::string block = [] {
        // The extra 251 bytes let a slice start at any phase. For example, offset 1000 starts at
        // 1000 % 251 = 246, and a 64 KiB piece then ends at 246 + 65536, inside 65787.
        std::string bytes(kPiece + 251, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(Reply::PatternByte(i));
        return bytes;
    }();
    return block;
}

// Appends count body bytes starting at the absolute offset. The reply's flags are checked in this
// order: filled byte, repeated body, generated pattern, plain body.
void AppendBody(const Reply& reply, std::uint64_t offset, std::size_t count, std::string& out)
{
    if (reply.filled) {
        out.append(count, reply.fillByte);
    } else if (reply.repeated) {
        // Wraps around the body. With a 3-byte body, offset 5 and count 4, it appends 1 byte from
        // index 2, then 3 bytes from index 0.
        for (std::size_t at = static_cast<std::size_t>(offset % reply.body.size()); count > 0; at = 0) {
            std::size_t n = std::min(count, reply.body.size() - at);
            out.append(reply.body, at, n);
            count -= n;
        }
    } else if (reply.generated) {
        // offset % 251 gives the same phase of the pattern as the absolute offset, so pieces join
        // into one continuous pattern.
        out.append(PatternBlock(), static_cast<std::size_t>(offset % 251), count);
    } else {
        // The offset stays within body.size() here, because Send takes the length from body.size()
        // for any reply that is not generated.
        out.append(reply.body, static_cast<std::size_t>(offset), count);
    }
}

// Builds a server TLS context from PEM texts held in memory; the caller owns the result and frees
// it with SSL_CTX_free.
SSL_CTX* NewTlsContext(const std::string& certificatePem, const std::string& keyPem)
{
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context)
        throw std::runtime_error("test server: no TLS context");
    // The server serves whatever key it is given; judging it is the client's business.
    SSL_CTX_set_security_level(context, 0);
    // The wrappers release the BIOs, certificate and key at scope end; SSL_CTX_use_certificate and
    // SSL_CTX_use_PrivateKey take their own references first.
    OpenSslPtr<BIO> certificateBio(BIO_new_mem_buf(certificatePem.data(), static_cast<int>(certificatePem.size())));
    OpenSslPtr<BIO> keyBio(BIO_new_mem_buf(keyPem.data(), static_cast<int>(keyPem.size())));
    OpenSslPtr<X509> certificate(PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr));
    OpenSslPtr<EVP_PKEY> key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    // A failed parse, or a certificate or key the context rejects, frees the context before
    // throwing.
    bool ok = certificate && key && SSL_CTX_use_certificate(context, certificate.get()) == 1 &&
              SSL_CTX_use_PrivateKey(context, key.get()) == 1;
    if (!ok) {
        SSL_CTX_free(context);
        throw std::runtime_error("test server: the certificate cannot be used");
    }
    return context;
}

}  // namespace

// Port 0 asks the kernel for a free port.
TestServer::TestServer(Scheme scheme) : TestServer(scheme, 0) {}

TestServer::TestServer(Scheme scheme, int port) : m_scheme(scheme)
{
    // A client that goes away mid-answer must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    // Made only for a server that needs them.
    auto certificates = [] () -> const TestCertificates& { return TestCertificates::Instance(); };
    // Each flawed scheme loads the certificate and key pair stored at that Flaw's index.
    auto flawed = [&](TestCertificates::Flaw flaw) {
        return NewTlsContext(certificates().FlawedCertificate(flaw), certificates().FlawedKey(flaw));
    };
    // For Http, m_tls stays null and is passed unchanged to each ServerConnection.
    switch (scheme) {
    case Http:
        break;
    case Https:
        m_tls = NewTlsContext(certificates().SignedCertificate(), certificates().SignedKey());
        break;
    case HttpsUntrusted:
        m_tls = NewTlsContext(certificates().UnsignedCertificate(), certificates().UnsignedKey());
        break;
    case HttpsClientAuthOnly:
        m_tls = flawed(TestCertificates::Flaw::ClientAuthOnly);
        break;
    case HttpsWeakKey:
        m_tls = flawed(TestCertificates::Flaw::WeakKey);
        break;
    case HttpsCommonNameOnly:
        m_tls = flawed(TestCertificates::Flaw::CommonNameOnly);
        break;
    case HttpsLocalhostOnly:
    case HttpsAddressOnly: {
        auto name = scheme == HttpsLocalhostOnly ? TestCertificates::OnlyName::Localhost
                                                 : TestCertificates::OnlyName::Address;
        m_tls = NewTlsContext(certificates().OnlyNameCertificate(name), certificates().OnlyNameKey(name));
        break;
    }
    }
    // Frees the TLS context on any later setup failure, because a constructor that throws never
    // runs its own destructor.
    auto fail = [this](const char* what) {
        if (m_tls)
            SSL_CTX_free(m_tls);
        throw std::runtime_error(std::string("test server: ") + what + ": " + std::strerror(errno));
    };
    // The pipe lets the destructor wake the accept loop out of its unbounded poll.
    int wakePipe[2];
    if (pipe2(wakePipe, O_CLOEXEC) != 0)
        fail("pipe");
    m_wakeReader.Reset(wakePipe[0]);
    m_wakeWriter.Reset(wakePipe[1]);
    m_listener.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!m_listener.IsOpen())
        fail("socket");
    int reuse = 1;
    if (port != 0 && ::setsockopt(m_listener.Get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0)
        fail("setsockopt");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t length = sizeof address;
    // A port that another server still listens on fails here, so the constructor throws
    // runtime_error.
    if (::bind(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener.Get(), 64) != 0 ||
        ::getsockname(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        fail("listen");
    // getsockname reads back the port the kernel chose when port was 0.
    m_port = ntohs(address.sin_port);
    // Started last, after m_port and every descriptor are set, since the loop uses them at once.
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

TestServer::~TestServer()
{
    {
        // Set under the lock, so Serve and AcceptLoop, which check m_stopping under the same lock,
        // either see it or register before Interrupt runs.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (ServerConnection* connection : m_connections)
            connection->Interrupt();
    }
    // Wakes any Wait in progress, so stalls and trickles return false at once.
    m_stopped.notify_all();
    char wake = 0;
    // The byte makes the pipe readable and ends the accept loop's poll; the result of the write is
    // ignored.
    [[maybe_unused]] ssize_t written = ::write(m_wakeWriter.Get(), &wake, 1);
    m_acceptThread.join();
    // No thread is added once the accept loop has ended.
    for (std::thread& thread : m_connectionThreads)
        thread.join();
    // Freed only after every connection thread that used the context has been joined.
    if (m_tls)
        SSL_CTX_free(m_tls);
}

void TestServer::Route(const std::string& path, Reply reply)
{
    Route(path, std::vector<Reply>{std::move(reply)});
}

void TestServer::Route(const std::string& path, std::vector<Reply> replies)
{
    // An empty list is refused because ReplyFor indexes replies.size() - 1.
    if (replies.empty())
        throw std::invalid_argument("test server: a route needs a reply");
    std::lock_guard lock(m_mutex);
    // Replacing a route resets its served count, so the new replies start from the first.
    m_routes[path] = RouteReplies{std::move(replies), 0};
}

void TestServer::ServeFolder(const std::string& urlPrefix, const std::filesystem::path& folder)
{
    std::lock_guard lock(m_mutex);
    // Folders are checked in the order they were added; the first one that holds a path answers
    // it.
    m_folders.emplace_back(urlPrefix, folder);
}

std::string TestServer::Url(std::string_view path) const
{
    // Every Https scheme gives https, whatever certificate it serves.
    std::string url = m_scheme == Http ? "http://127.0.0.1:" : "https://127.0.0.1:";
    url += std::to_string(m_port);
    // Adds the slash a relative path lacks, so Url("a") and Url("/a") give the same URL.
    if (path.empty() || path.front() != '/')
        url += '/';
    url += path;
    return url;
}

std::wstring TestServer::WideUrl(std::wstring_view path) const
{
    // Url("") ends in one added '/'; it is dropped so that the wide path's own slash rule applies.
    std::string base = Url("");
    base.pop_back();
    // Widened byte by byte, which is exact because the base is all ASCII.
    std::wstring url(base.begin(), base.end());
    if (path.empty() || path.front() != L'/')
        url += L'/';
    url += path;
    return url;
}

std::vector<ReceivedRequest> TestServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy, so a test can read it while connection threads still add requests.
    return m_requests;
}

std::size_t TestServer::RequestCount(std::string_view path) const
{
    std::lock_guard lock(m_mutex);
    // Matches on path, so requests that differ only by query are counted together.
    return static_cast<std::size_t>(std::count_if(m_requests.begin(), m_requests.end(),
                                                  [&](const ReceivedRequest& request) { return request.path == path; }));
}

std::size_t TestServer::ConnectionCount() const
{
    std::lock_guard lock(m_mutex);
    return m_connectionCount;
}

std::size_t TestServer::ResumedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_resumedCount;
}

std::uint64_t TestServer::BodyBytesSent() const
{
    std::lock_guard lock(m_mutex);
    return m_bodyBytesSent;
}

bool TestServer::WaitUntilNoConnection(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    // The predicate is checked first, so an already empty set returns true at once; Serve notifies
    // after each removal.
    return m_connectionEnded.wait_for(lock, limit, [this] { return m_connections.empty(); });
}

bool TestServer::TrickleLines(ServerConnection& connection, std::string_view head, std::chrono::milliseconds interval)
{
    for (bool first = true; !head.empty(); first = false) {
        // Each piece runs through its '\n'; a tail without one is sent whole, because the npos
        // result is clamped to the last index. "A\r\nB" goes out as "A\r\n", then "B".
        std::size_t end = std::min(head.find('\n'), head.size() - 1) + 1;
        // There is no wait before the first line, so n lines take n-1 intervals.
        if ((!first && !Wait(interval)) || !connection.Write(head.substr(0, end)))
            return false;
        head.remove_prefix(end);
    }
    return true;
}

bool TestServer::Wait(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    // wait_for returns the predicate's value, so this is true only when the full duration passed
    // without a stop.
    return !m_stopped.wait_for(lock, duration, [this] { return m_stopping; });
}

void TestServer::AcceptLoop()
{
    for (;;) {
        // Polls the listener and the wake pipe together, so the destructor can end the loop
        // without closing the listener.
        pollfd watched[2] = {{m_listener.Get(), POLLIN, 0}, {m_wakeReader.Get(), POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            // A poll interrupted by a signal is retried; any other poll error ends the loop.
            if (errno == EINTR)
                continue;
            return;
        }
        // A stop takes priority over a connection that is waiting to be accepted.
        if (watched[1].revents)
            return;
        UniqueDescriptor accepted(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        // A failed accept is skipped; the loop keeps listening.
        if (!accepted.IsOpen())
            continue;
        // As web servers do: a head and a small body written apart would otherwise wait for the
        // client's delayed acknowledgement.
        int noDelay = 1;
        ::setsockopt(accepted.Get(), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        // Checked under the lock the destructor sets the flag with, so no thread is started once
        // joining may have begun.
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        // The descriptor is handed over as a plain int to the new thread's Serve.
        m_connectionThreads.emplace_back([this, socket = accepted.Release()] { Serve(socket); });
    }
}

void TestServer::Serve(int socket)
{
    // Created before the stop check, so an early return still destroys it.
    auto connection = std::make_unique<ServerConnection>(socket, m_tls);
    {
        std::lock_guard lock(m_mutex);
        // A connection accepted just before shutdown is neither registered nor counted.
        if (m_stopping)
            return;
        m_connections.insert(connection.get());
        ++m_connectionCount;
    }
    // A failed handshake skips serving but still reaches the removal and notification at the end.
    bool handshaken = connection->Handshake();
    if (handshaken && connection->Resumed()) {
        std::lock_guard lock(m_mutex);
        ++m_resumedCount;
    }
    if (handshaken) {
        std::string pending;
        char buffer[16 * 1024];
        // Serves keep-alive requests in turn; pending carries bytes read past one request into the
        // next.
        for (std::size_t served = 0; served < kMaxRequestsPerConnection; ++served) {
            std::size_t headEnd;
            // Reads until the blank line or until kMaxHead; a read of 0 stops reading and leaves
            // headEnd at npos.
            while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos && pending.size() < kMaxHead) {
                std::size_t n = connection->Read(buffer, sizeof buffer);
                if (n == 0)
                    break;
                pending.append(buffer, n);
            }
            if (headEnd == std::string::npos)
                break;
            // The head passed on keeps its last line's CRLF but not the blank line.
            std::optional<ReceivedRequest> parsed = ReceivedRequest::FromHead(pending.substr(0, headEnd + 2));
            if (!parsed) {
                connection->Write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                break;
            }
            ReceivedRequest& request = *parsed;
            // Drops the head and its 4-byte blank line, so pending starts at the body.
            pending.erase(0, headEnd + 4);
            // Chunked request bodies are not read, so such a request gets 501 and the connection
            // closes.
            if (request.Header("Transfer-Encoding")) {
                connection->Write("HTTP/1.1 501 Not Implemented\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                break;
            }
            // A missing Content-Length means an empty body.
            std::size_t bodyLength = std::strtoull(request.Header("Content-Length").value_or("0").c_str(), nullptr, 10);
            if (bodyLength > kMaxRequestBody)
                break;
            while (pending.size() < bodyLength) {
                std::size_t n = connection->Read(buffer, sizeof buffer);
                if (n == 0)
                    break;
                pending.append(buffer, n);
            }
            // A client that leaves before sending its full body ends the connection; the request
            // is not recorded.
            if (pending.size() < bodyLength)
                break;
            request.body = pending.substr(0, bodyLength);
            pending.erase(0, bodyLength);
            std::optional<std::string> connectionHeader = request.Header("Connection");
            // HTTP/1.0, or Connection: close in any case, ends the connection after this answer.
            bool clientCloses = request.version == "HTTP/1.0" || (connectionHeader && SameName(*connectionHeader, "close"));
            {
                std::lock_guard lock(m_mutex);
                // Recorded before answering, so requests answered by a reset or hangup are counted
                // too.
                m_requests.push_back(request);
            }
            if (!Answer(*connection, request) || clientCloses)
                break;
        }
    }
    // Erased under the lock before connection is destroyed, so the destructor never interrupts a
    // freed connection.
    std::lock_guard lock(m_mutex);
    m_connections.erase(connection.get());
    m_connectionEnded.notify_all();
}

Reply TestServer::ReplyFor(const ReceivedRequest& request)
{
    std::optional<ServedFolder> folder;
    {
        std::lock_guard lock(m_mutex);
        // The route table takes precedence over folders.
        auto route = m_routes.find(request.path);
        if (route != m_routes.end()) {
            RouteReplies& entry = route->second;
            // served counts past the last index and is clamped. With three replies, requests 1, 2
            // and 3 get replies 0, 1 and 2; every later request gets reply 2.
            std::size_t index = std::min(entry.served++, entry.replies.size() - 1);
            return entry.replies[index];
        }
        for (const ServedFolder& served : m_folders) {
            if (served.Holds(request.path)) {
                // The folder is copied so that its reply is built outside the lock.
                folder = served;
                break;
            }
        }
    }
    return folder ? folder->ReplyFor(request.path) : Reply::Body("not found", 404).Header("Content-Type", "text/plain");
}

bool TestServer::Answer(ServerConnection& connection, const ReceivedRequest& request)
{
    Reply reply = ReplyFor(request);
    // Stalls before anything is written; if the server stops meanwhile, the connection ends with
    // nothing sent.
    if (reply.stallBeforeHeaders.count() > 0 && !Wait(reply.stallBeforeHeaders))
        return false;
    switch (reply.kind) {
    // Each failure kind ends the connection itself and returns false, so Serve stops reading from
    // it.
    case Reply::Kind::Reset:
        connection.Reset();
        return false;
    case Reply::Kind::Hangup:
        connection.Close();
        return false;
    // The body goes out as is, with no status line or framing added, and then the connection is
    // closed.
    case Reply::Kind::Raw:
        connection.Write(reply.body);
        connection.Close();
        return false;
    case Reply::Kind::Tunnel:
        // After tunnelling, the connection no longer serves HTTP, whatever the outcome.
        Tunnel(connection, reply.tunnelPort);
        return false;
    case Reply::Kind::Answer:
        break;
    }
    // Send reports whether the connection can take another request; a cut or failed reply closes
    // it.
    bool keepOpen = Send(connection, request, reply);
    if (!keepOpen)
        connection.Close();
    return keepOpen;
}

void TestServer::Tunnel(ServerConnection& connection, int port)
{
    UniqueDescriptor target(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // If the socket or the connect to the loopback port fails, the client gets 502; Answer's false
    // then ends the connection.
    if (!target.IsOpen() || ::connect(target.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        connection.Write("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        return;
    }
    // Relays only once the 200 line has been written to the client.
    if (connection.Write("HTTP/1.1 200 Connection established\r\n\r\n"))
        connection.Relay(target.Get());
}

bool TestServer::Send(ServerConnection& connection, const ReceivedRequest& request, const Reply& reply)
{
    // A generated body's length comes from generatedLength; every other kind uses body.size().
    std::uint64_t length = reply.generated ? reply.generatedLength : reply.body.size();
    bool noBody = WithoutBody(reply.status);
    // Chunked framing is dropped for statuses that carry no body.
    bool chunked = reply.chunked && !noBody;
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonPhrase(reply.status) + "\r\n";
    // A reply that sets Content-Length or Transfer-Encoding itself gets no framing header added,
    // so its own value is the only one sent.
    if (!HasHeader(reply, "Content-Length") && !HasHeader(reply, "Transfer-Encoding")) {
        if (chunked)
            head += "Transfer-Encoding: chunked\r\n";
        else if (!noBody)
            head += "Content-Length: " + std::to_string(length) + "\r\n";
    }
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    // A cut reply announces Connection: close, since the connection ends after the cut.
    if (reply.cut)
        head += "Connection: close\r\n";
    head += "\r\n";
    if (reply.headerTrickle.count() > 0 ? !TrickleLines(connection, head, reply.headerTrickle) : !connection.Write(head))
        return false;
    // A HEAD request gets the full head, Content-Length included, but no body; the connection
    // stays open unless the reply is cut.
    if (noBody || request.method == "HEAD")
        return !reply.cut;

    // A cut reply sends at most cutAfter body bytes: a 10-byte body cut after 4 sends 4 bytes and
    // then closes.
    std::uint64_t toSend = reply.cut ? std::min(reply.cutAfter, length) : length;
    std::uint64_t sent = 0;
    bool stalled = false;
    std::string piece;
    while (sent < toSend) {
        std::uint64_t end = std::min(toSend, sent + (reply.bodyTrickle.count() > 0 ? reply.bodyTrickleBytes : kPiece));
        // Before the stall, a piece is shortened to end exactly at stallAfterBytes. With a stall
        // point of 100 and 64 KiB pieces, the first piece is 100 bytes, then comes the stall, then
        // full pieces.
        if (reply.stallInBody && !stalled && sent < reply.stallAfterBytes)
            end = std::min(end, reply.stallAfterBytes);
        piece.clear();
        if (chunked) {
            char size[32];
            // The chunk size line is in hex; a 300-byte piece gives "12c\r\n".
            std::snprintf(size, sizeof size, "%llx\r\n", static_cast<unsigned long long>(end - sent));
            piece += size;
        }
        AppendBody(reply, sent, static_cast<std::size_t>(end - sent), piece);
        if (chunked)
            piece += "\r\n";
        // The trickle wait comes before every piece but the first.
        if (reply.bodyTrickle.count() > 0 && sent > 0 && !Wait(reply.bodyTrickle))
            return false;
        if (!connection.Write(piece))
            return false;
        {
            // Counted only after a successful write, so BodyBytesSent holds exactly what reached
            // the connection.
            std::lock_guard lock(m_mutex);
            m_bodyBytesSent += end - sent;
        }
        sent = end;
        // The stall happens once, right after the piece that reaches stallAfterBytes.
        if (reply.stallInBody && !stalled && sent >= reply.stallAfterBytes) {
            stalled = true;
            if (!Wait(reply.stallInBodyDuration))
                return false;
        }
    }
    // A cut reply never sends the final chunk and always ends the connection.
    if (reply.cut)
        return false;
    // The zero-size chunk ends a chunked body; if writing it fails, the connection ends.
    return !chunked || connection.Write("0\r\n\r\n");
}
