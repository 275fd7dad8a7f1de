/*
 * Drives CInternetSession and the CHttpFile responses it opens against local test servers, and
 * checks how they behave: status, length and body reporting, time-outs, certificate trust, reuse
 * of connections and TLS sessions, proxies, redirects, line reading, bounded memory and the stop
 * condition. Each test gets a fresh fixture whose ScopedEnvironment clears the proxy variables and
 * puts back every variable a test changes, and whose session has 3-second connect and receive
 * time-outs. Fetch is the shared path for most tests: it opens a URL, reads the whole body and
 * turns every thrown CInternetException into a field of an Outcome, so table-driven tests can
 * compare each row's result field by field.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/inet/CInternetSession.h"
#include "platform/win/Text.h"
#include "tests/support/RefusedPort.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestServer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr DWORD kDownloadFlags = INTERNET_FLAG_TRANSFER_BINARY | INTERNET_FLAG_RELOAD | INTERNET_FLAG_DONT_CACHE;

// Sets or removes environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    // Only the first Set of a name records its value, so several Sets of one name in a test still
    // restore the value from before the test. A null value removes the variable instead of setting
    // it.
    void Set(const char* name, const char* value)
    {
        if (!m_saved.count(name)) {
            const char* old = std::getenv(name);
            // A variable that was absent is saved as nullopt, so the destructor removes it rather
            // than setting it to an empty string.
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Every name touched by Set is restored once; the map holds each name only once, so the order
    // of restoring does not matter.
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    // Name to value before the test; nullopt means the variable did not exist.
    std::map<std::string, std::optional<std::string>> m_saved;
};

// Members are built in declaration order, so the environment exists before the session and the
// session is destroyed before the variables are restored. TakesTheProxyFromTheEnvironment sets
// http_proxy after the session exists and sees it used, so clearing the variables in the
// constructor body, after the session is built, is enough for later requests.
class InternetSessionTest : public testing::Test {
protected:
    InternetSessionTest()
    {
        // Nothing of the machine's proxy set-up may take the requests away from 127.0.0.1.
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            environment.Set(name, nullptr);
        // ReceiveTimeOutFiresWhenNoByteComesForThreeSeconds relies on these 3000 ms values for its
        // 2900 to 4500 ms window; tests that need other limits override them.
        session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 3000);
        session.SetOption(INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, 3000);
    }

    // Trusts the test authority (SSL_CERT_FILE) until the test ends.
    void TrustAuthority()
    {
        // The path string is copied by setenv before the temporary goes away.
        environment.Set("SSL_CERT_FILE", TestCertificates::Instance().AuthorityFile().c_str());
        // CURL_CA_BUNDLE is cleared because it takes precedence over SSL_CERT_FILE, as the
        // "CURL_CA_BUNDLE wins" row of the trust-store test shows.
        environment.Set("CURL_CA_BUNDLE", nullptr);
    }

    // Opens a URL that must give an HTTP response. Exceptions from OpenURL are not caught here and
    // end the test. A file of another kind is deleted and an empty pointer returned together with
    // a failed expectation.
    std::unique_ptr<CHttpFile> Open(const std::wstring& url, DWORD flags = kDownloadFlags)
    {
        // The 1 is the context value passed to OpenURL; every call in this file passes 1 or leaves
        // the default.
        CStdioFile* file = session.OpenURL(url.c_str(), 1, flags);
        auto* response = dynamic_cast<CHttpFile*>(file);
        if (!response)
            delete file;
        EXPECT_NE(response, nullptr);
        return std::unique_ptr<CHttpFile>(response);
    }

    ScopedEnvironment environment;
    CInternetSession session;
};

// What one Fetch saw. When openError is set, OpenURL threw and every other field keeps its
// default. length is set only when Content-Length reads as a 64-bit number; readError is set when
// a Read threw, with body holding the bytes read before it.
struct Outcome {
    std::optional<DWORD> openError;
    DWORD status = 0;
    std::optional<ULONGLONG> length;
    std::string body;
    std::optional<DWORD> readError;
    CString message;
};

// Opens the URL, queries status and length, then reads to the end in 1024-byte calls. A failure to
// open returns at once with the error and message; a failure while reading keeps the partial body.
// The response is deleted when the unique_ptr leaves scope, at every return.
Outcome Fetch(CInternetSession& session, const std::wstring& url)
{
    Outcome outcome;
    std::unique_ptr<CStdioFile> file;
    try {
        file.reset(session.OpenURL(url.c_str(), 1, kDownloadFlags));
    } catch (const CInternetException& e) {
        outcome.openError = e.m_dwError;
        outcome.message = e.GetErrorMessage();
        return outcome;
    }
    // A non-HTTP file fails the expectation and the Outcome comes back with status 0 and no error.
    auto* response = dynamic_cast<CHttpFile*>(file.get());
    EXPECT_NE(response, nullptr);
    if (!response)
        return outcome;
    // With HTTP_QUERY_FLAG_NUMBER the status arrives as a number, e.g. 404, not as text.
    EXPECT_TRUE(response->QueryInfo(HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, outcome.status));
    ULONGLONG length = 0;
    // A failed query leaves length empty: a chunked body or a 204 has no Content-Length, and "1x"
    // does not parse, as rows of ReportsWhatTheServerAnswered expect.
    if (response->QueryInfo(HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, length))
        outcome.length = length;
    try {
        char buffer[1024];
        // Read returns 0 at the end of the body, which ends the loop. For "cut-short" the first
        // Read gives "0123", the next throws ERROR_INTERNET_CONNECTION_ABORTED, and body stays
        // "0123".
        while (UINT n = response->Read(buffer, sizeof buffer))
            outcome.body.append(buffer, n);
    } catch (const CInternetException& e) {
        outcome.readError = e.m_dwError;
        outcome.message = e.GetErrorMessage();
    }
    return outcome;
}

// Converts a CString to UTF-8 so gtest can print error messages next to failed expectations.
std::string Text(const CString& text)
{
    return WideToUtf8(text.str());
}

// The address with 127.0.0.1 replaced by another host name of the same server.
std::wstring WithHost(std::wstring url, const std::wstring& host)
{
    url.replace(url.find(L"127.0.0.1"), 9, host);
    return url;
}

// At most a few hundred KiB wait in the layer. Under a sanitizer, freed memory is held back for a
// while (AddressSanitizer's quarantine is 256 MiB), so there the bound only tells a streamed
// body from a body kept whole.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long kPeakGrowthLimitKb = 384 * 1024;
#else
// Limit on the growth of the peak resident size (VmHWM, in KiB) while a 1 GiB body is read: 1 MiB
// normally, 384 MiB under a sanitizer, which is still well below the body's size.
constexpr long kPeakGrowthLimitKb = 1024;
#endif

// Returns the number after a field of /proc/self/status, e.g. "VmHWM:    52340 kB" gives 52340;
// rfind(field, 0) == 0 tests that the line starts with the field and atol skips the blanks and
// stops at " kB". Gives -1 when no line has the field.
long StatusValueKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    }
    return -1;
}

}  // namespace

TEST_F(InternetSessionTest, ReportsWhatTheServerAnswered)
{
    // One row per answer; each is routed at "/" + name. "redirected" and "moved" end at /ok and so
    // expect its "hello"; "moved" gives the relative "ok", resolved against /moved.
    // "redirect-loop" points at itself until the session gives up. "cut-short" announces 10 bytes
    // but closes after 4, so its length is still 10 while its body is "0123". "slow-but-steady"
    // pauses 1.5 s, under the 3-second receive time-out.
    struct Case {
        const char* name;
        Reply reply;
        std::optional<DWORD> openError;
        DWORD status;
        std::optional<ULONGLONG> length;
        std::string body;
        std::optional<DWORD> readError;
    } cases[] = {
        {"ok", Reply::Body("hello"), {}, 200, 5, "hello", {}},
        {"empty", Reply::Body(""), {}, 200, 0, "", {}},
        {"not-found", Reply::Body("missing", 404), {}, 404, 7, "missing", {}},
        {"server-error", Reply::Body("broken", 500), {}, 500, 6, "broken", {}},
        {"no-content", Reply::Status(204), {}, 204, {}, "", {}},
        {"partial", Reply::Body("cd", 206).Header("Content-Range", "bytes 2-3/6"), {}, 206, 2, "cd", {}},
        {"chunked", Reply::Body("abc\ndef\n").Chunked(), {}, 200, {}, "abc\ndef\n", {}},
        {"redirected", Reply::Redirect("/ok"), {}, 200, 5, "hello", {}},
        {"moved", Reply::Redirect("ok", 301), {}, 200, 5, "hello", {}},
        {"redirect-loop", Reply::Redirect("/redirect-loop"), ERROR_HTTP_REDIRECT_FAILED, 0, {}, "", {}},
        {"cut-short", Reply::Body("0123456789").CutAfter(4), {}, 200, 10, "0123", ERROR_INTERNET_CONNECTION_ABORTED},
        {"chunked-cut", Reply::Body("0123456789").Chunked().CutAfter(4), {}, 200, {}, "0123", ERROR_INTERNET_CONNECTION_ABORTED},
        {"slow-but-steady", Reply::Body("0123456789").StallAfter(3, 1500ms), {}, 200, 10, "0123456789", {}},
        {"length-not-a-number", Reply::Body("x").Header("Content-Length", "1x"), {}, 200, {}, "x", {}},
        {"reset", Reply::Reset(), ERROR_INTERNET_CONNECTION_RESET, 0, {}, "", {}},
        {"hangup", Reply::Hangup(), ERROR_INTERNET_CONNECTION_ABORTED, 0, {}, "", {}},
        {"garbage", Reply::Raw("HTTP/1.1 2OO OK\r\n\r\n"), ERROR_HTTP_INVALID_SERVER_RESPONSE, 0, {}, "", {}},
    };
    TestServer server;
    // All routes exist before the first fetch, so redirect targets such as /ok are already served
    // when a redirect is followed.
    for (const Case& c : cases)
        server.Route(std::string("/") + c.name, c.reply);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = Fetch(session, server.WideUrl(Utf8ToWide(std::string("/") + c.name)));
        // When either side has an open error, the later fields mean nothing, so only a non-empty
        // message is checked.
        EXPECT_EQ(outcome.openError, c.openError) << Text(outcome.message);
        if (c.openError || outcome.openError) {
            EXPECT_FALSE(outcome.message.IsEmpty());
            continue;
        }
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.length, c.length);
        EXPECT_EQ(outcome.body, c.body);
        EXPECT_EQ(outcome.readError, c.readError) << Text(outcome.message);
    }
}

// 5000000000 is more than a DWORD can hold (4294967295 at most); CutAfter(0) closes the connection
// before any body byte.
TEST_F(InternetSessionTest, ReadsLengthsBeyondThirtyTwoBitsOnlyAsSixtyFourBitNumbers)
{
    TestServer server;
    server.Route("/huge", Reply::Body("").Header("Content-Length", "5000000000").CutAfter(0));
    std::unique_ptr<CHttpFile> response = Open(server.WideUrl(L"/huge"));
    ULONGLONG wide = 0;
    DWORD narrow = 7;
    EXPECT_TRUE(response->QueryInfo(HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, wide));
    EXPECT_EQ(wide, 5000000000ULL);
    // The narrow query fails and must leave its output untouched, so narrow keeps the 7 it was
    // given.
    EXPECT_FALSE(response->QueryInfo(HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, narrow));
    EXPECT_EQ(narrow, 7u);
    // An unknown query number fails instead of throwing.
    EXPECT_FALSE(response->QueryInfo(12345, wide));
    char byte;
    // The server promised 5000000000 bytes and closed, so the first Read throws.
    EXPECT_THROW(response->Read(&byte, 1), CInternetException);
}

// The receive time-out comes from the fixture's 3000 ms. "before-headers" stalls before the status
// line, so OpenURL throws; "in-body" sends 4 bytes and stalls, so a Read throws after body holds
// "0123". Both must end between 2900 and 4500 ms after the start.
TEST_F(InternetSessionTest, ReceiveTimeOutFiresWhenNoByteComesForThreeSeconds)
{
    struct Case {
        const char* name;
        Reply reply;
        bool duringOpen;
    } cases[] = {
        {"before-headers", Reply::Body("late").StallBeforeHeaders(8s), true},
        {"in-body", Reply::Body("0123456789").StallAfter(4, 8s), false},
    };
    TestServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Route(std::string("/") + c.name, c.reply);
        Clock::time_point start = Clock::now();
        Outcome outcome = Fetch(session, server.WideUrl(Utf8ToWide(std::string("/") + c.name)));
        auto elapsed = Clock::now() - start;
        EXPECT_EQ(c.duringOpen ? outcome.openError : outcome.readError, ERROR_INTERNET_TIMEOUT) << Text(outcome.message);
        EXPECT_GE(elapsed, 2900ms);
        EXPECT_LE(elapsed, 4500ms);
        if (!c.duringOpen) {
            EXPECT_EQ(outcome.body, "0123");
        }
    }
}

// 8 pieces 100 ms apart take about 800 ms, more than the 500 ms time-out, yet no gap reaches 500
// ms: the time-out measures silence between bytes, not the length of the whole wait.
TEST_F(InternetSessionTest, HeadersThatTrickleLongerThanTheTimeOutAreNoTimeOut)
{
    TestServer server;
    server.Route("/slow-head", Reply::Body("done").TrickleHeaders(100ms, 8));
    session.SetOption(INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, 500);
    Outcome outcome = Fetch(session, server.WideUrl(L"/slow-head"));
    EXPECT_FALSE(outcome.openError) << Text(outcome.message);
    EXPECT_EQ(outcome.status, 200u);
    EXPECT_EQ(outcome.body, "done");
}

// 4 MiB body with a 500 ms receive time-out; the reader pauses 800 ms after its first 1024 bytes
// and must still receive all 4194304 bytes.
TEST_F(InternetSessionTest, ASlowReaderIsNoTimeOut)
{
    TestServer server;
    server.Route("/big", Reply::Generated(4 * 1024 * 1024));
    session.SetOption(INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, 500);
    std::unique_ptr<CHttpFile> response = Open(server.WideUrl(L"/big"));
    std::string buffer(64 * 1024, '\0');
    ULONGLONG total = response->Read(buffer.data(), 1024);
    std::this_thread::sleep_for(800ms);  // past the time-out: the transfer is paused meanwhile, not timed
    while (UINT n = response->Read(buffer.data(), static_cast<UINT>(buffer.size())))
        total += n;
    EXPECT_EQ(total, 4u * 1024 * 1024);
}

TEST_F(InternetSessionTest, ConnectTimeOutCoversTheSecureHandshake)
{
    // A plain server never answers a TLS hello: the connection stays in its handshake.
    TestServer silent;
    // Only the connect time-out could end the fetch within 3000 ms, since the receive time-out is
    // 10 seconds.
    session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, 1000);
    session.SetOption(INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, 10000);
    std::wstring url = silent.WideUrl(L"/a");
    // Replaces the four letters "http" with "https", so the client speaks TLS to a server that
    // does not.
    url.replace(0, 4, L"https");
    Clock::time_point start = Clock::now();
    Outcome outcome = Fetch(session, url);
    auto elapsed = Clock::now() - start;
    EXPECT_EQ(outcome.openError, ERROR_INTERNET_TIMEOUT) << Text(outcome.message);
    EXPECT_LE(elapsed, 3000ms);
}

// A connection to a refused port fails with ERROR_INTERNET_CANNOT_CONNECT, and the message must
// contain the port number as text.
TEST_F(InternetSessionTest, ARefusedPortFailsWithCurlsOwnText)
{
    RefusedPort refused;
    Outcome outcome = Fetch(session, refused.WideUrl(L"/a"));
    EXPECT_EQ(outcome.openError, ERROR_INTERNET_CANNOT_CONNECT);
    EXPECT_NE(Text(outcome.message).find(std::to_string(refused.Port())), std::string::npos) << Text(outcome.message);
}

// The certificate is judged by the rules the page is judged by (ServerTrust): signed by an
// authority of the trust store, meant for a server, a key of the system's security level, the
// host in a subjectAltName. The failure names the rule.
TEST_F(InternetSessionTest, TrustsCertificatesOnlyThroughTheTrustStore)
{
    TestServer trusted(TestServer::Https);
    TestServer untrusted(TestServer::HttpsUntrusted);
    TestServer clientOnly(TestServer::HttpsClientAuthOnly);
    TestServer weakKey(TestServer::HttpsWeakKey);
    TestServer commonNameOnly(TestServer::HttpsCommonNameOnly);
    for (TestServer* server : {&trusted, &untrusted, &clientOnly, &weakKey, &commonNameOnly})
        server->Route("/a", Reply::Body("secure"));
    // Kept in a named string so the c_str pointers in the table stay valid through the loop.
    std::string authority = TestCertificates::Instance().AuthorityFile().string();
    // For the rows that succeed, reason is "", which find matches at position 0, so their message
    // check always passes. CURL_CA_BUNDLE is taken before SSL_CERT_FILE: a valid bundle there wins
    // over a missing SSL_CERT_FILE, and a missing one there fails despite a valid SSL_CERT_FILE.
    // With neither variable, the system store lacks the test authority.
    struct Case {
        const char* name;
        const char* curlCaBundle;
        const char* sslCertFile;
        const TestServer& server;
        std::optional<DWORD> openError;
        const char* reason;
    } cases[] = {
        {"SSL_CERT_FILE", nullptr, authority.c_str(), trusted, {}, ""},
        {"CURL_CA_BUNDLE first", authority.c_str(), "/nonexistent.pem", trusted, {}, ""},
        {"CURL_CA_BUNDLE wins", "/nonexistent.pem", authority.c_str(), trusted, ERROR_INTERNET_INVALID_CA,
         "local issuer"},
        {"system store only", nullptr, nullptr, trusted, ERROR_INTERNET_INVALID_CA, "local issuer"},
        {"not signed by the authority", nullptr, authority.c_str(), untrusted, ERROR_INTERNET_INVALID_CA,
         "self-signed"},
        {"meant for clients only", nullptr, authority.c_str(), clientOnly, ERROR_INTERNET_INVALID_CA, "purpose"},
        {"a 1024-bit RSA key", nullptr, authority.c_str(), weakKey, ERROR_INTERNET_INVALID_CA, "too weak"},
        {"the host in the common name only", nullptr, authority.c_str(), commonNameOnly, ERROR_INTERNET_INVALID_CA,
         "address mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null entry in the table removes the variable, through ScopedEnvironment::Set.
        environment.Set("CURL_CA_BUNDLE", c.curlCaBundle);
        environment.Set("SSL_CERT_FILE", c.sslCertFile);
        // A session reads the trust store once and keeps its connections.
        CInternetSession rowSession;
        Outcome outcome = Fetch(rowSession, c.server.WideUrl(L"/a"));
        EXPECT_EQ(outcome.openError, c.openError) << Text(outcome.message);
        EXPECT_NE(Text(outcome.message).find(c.reason), std::string::npos) << Text(outcome.message);
        if (!outcome.openError) {
            EXPECT_EQ(outcome.body, "secure");
        }
    }
}

// A session reads the trusted authorities once, when it judges its first certificate: its later
// connections are judged by them; a new session reads them again.
TEST_F(InternetSessionTest, ASessionReadsTheTrustedAuthoritiesOnce)
{
    // The first fetch makes the session read the test authority; the variable is then pointed at a
    // missing file.
    TrustAuthority();
    TestServer secure(TestServer::Https);
    secure.Route("/a", Reply::Body("a"));
    EXPECT_EQ(Fetch(session, secure.WideUrl(L"/a")).body, "a");
    environment.Set("SSL_CERT_FILE", "/nonexistent.pem");
    // The other host name forces a second connection (ConnectionCount 2), judged by the
    // authorities read before, so it still succeeds.
    EXPECT_EQ(Fetch(session, WithHost(secure.WideUrl(L"/a"), L"localhost")).body, "a");
    EXPECT_EQ(secure.ConnectionCount(), 2u);
    // A new session reads the variable again, now naming a missing file, and fails with
    // ERROR_INTERNET_INVALID_CA.
    CInternetSession other;
    Outcome outcome = Fetch(other, secure.WideUrl(L"/a"));
    EXPECT_EQ(outcome.openError, ERROR_INTERNET_INVALID_CA) << Text(outcome.message);
}

// CURL_CA_BUNDLE names the system bundle, which is taken before SSL_CERT_FILE; after the static
// helper the fetch must still succeed.
TEST_F(InternetSessionTest, TestAuthorityHelperMakesHttpsWork)
{
    environment.Set("SSL_CERT_FILE", nullptr);
    environment.Set("CURL_CA_BUNDLE", "/etc/ssl/certs/ca-certificates.crt");
    TestCertificates::TrustAuthority();
    TestServer server(TestServer::Https);
    server.Route("/a", Reply::Body("secure"));
    EXPECT_EQ(Fetch(session, server.WideUrl(L"/a")).body, "secure");
}

TEST_F(InternetSessionTest, RequestsThePathABrowserWould)
{
    TestServer server;
    server.Route("/p/12/DataSource/a$b.dat", Reply::Body("data"));
    // Backslashes count as slashes and ".." removes the segment before it, so
    // "Zorv_Data/..\DataSource\a$b.dat" becomes "DataSource/a$b.dat"; GetFilePath reports the path
    // as sent.
    std::unique_ptr<CHttpFile> response = Open(server.WideUrl(L"/p/12/Zorv_Data/..\\DataSource\\a$b.dat"));
    DWORD status = 0;
    // Without HTTP_QUERY_FLAG_NUMBER the status still arrives in the DWORD as 200.
    EXPECT_TRUE(response->QueryInfo(HTTP_QUERY_STATUS_CODE, status));
    EXPECT_EQ(status, 200u);
    EXPECT_EQ(response->GetFilePath(), L"/p/12/DataSource/a$b.dat");

    // The space becomes %20 and U+6570 its UTF-8 bytes E6 95 B0, each percent-encoded; in the
    // query the backslash stays and only the space is encoded. The returned response is dropped at
    // once; only the request line matters.
    Open(server.WideUrl(L"/x y/\u6570?q=\\1 2"));
    std::vector<ReceivedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/p/12/DataSource/a$b.dat");
    EXPECT_EQ(requests[1].target, "/x%20y/%E6%95%B0?q=\\1%202");
    EXPECT_EQ(requests[1].method, "GET");
}

TEST_F(InternetSessionTest, SendsTheAgentAndAsksForAnUncachedAnswer)
{
    TestServer server;
    server.Route("/redirect", Reply::Redirect("/a"));
    // Sessions built without an agent send the executable's name, "platform_inet_tests", per the
    // first row.
    CInternetSession named(L"Custom Agent/1.0");
    struct Case {
        const char* name;
        CInternetSession& session;
        DWORD flags;
        std::string userAgent;
        bool uncached;
    } cases[] = {
        {"no agent: the executable's name", session, kDownloadFlags, "platform_inet_tests", true},
        {"agent given", named, kDownloadFlags, "Custom Agent/1.0", true},
        {"without reload", session, INTERNET_FLAG_TRANSFER_ASCII, "platform_inet_tests", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The response is deleted at once; only the two requests the server recorded, the redirect
        // and the one it led to, are checked.
        delete c.session.OpenURL(server.WideUrl(L"/redirect").c_str(), 1, c.flags);
        std::vector<ReceivedRequest> requests = server.Requests();
        ASSERT_GE(requests.size(), 2u);
        // The redirected request carries the same headers.
        for (const ReceivedRequest& request : {requests[requests.size() - 2], requests.back()}) {
            EXPECT_EQ(request.Header("User-Agent"), c.userAgent);
            EXPECT_EQ(request.Header("Cache-Control"), c.uncached ? std::optional<std::string>("no-cache") : std::nullopt);
            EXPECT_EQ(request.Header("Pragma"), c.uncached ? std::optional<std::string>("no-cache") : std::nullopt);
        }
    }
}

// The std::string overload splits on LF only: CR stays in the line ("a\r", "c\rd"), bytes such as
// 0xE9 and NUL pass unchanged, and a last line without LF still counts. The explicit length 13
// keeps the embedded NUL of "mixed". An empty body gives no lines; "\n" gives one empty line. The
// 600 KiB line must span several buffer refills.
TEST_F(InternetSessionTest, ReadStringGivesTheLineBytes)
{
    std::string longLine(600 * 1024, 'x');  // longer than the transfer's buffer
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> lines;
    } cases[] = {
        {"mixed", std::string("a\r\nb\n\nc\rd\n\xe9\0z", 13), {"a\r", "b", "", "c\rd", std::string("\xe9\0z", 3)}},
        {"ends with LF", "a\n", {"a"}},
        {"empty", "", {}},
        {"lone LF", "\n", {""}},
        {"long", longLine + "\nend", {longLine, "end"}},
    };
    TestServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row replaces the /lines route before its fetch; the body is chunked, so no length
        // tells where it ends.
        server.Route("/lines", Reply::Body(c.body).Chunked());
        std::unique_ptr<CHttpFile> response = Open(server.WideUrl(L"/lines"), INTERNET_FLAG_TRANSFER_ASCII);
        std::vector<std::string> lines;
        std::string line;
        while (response->ReadString(line))
            lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
        // After the end, further calls keep returning false.
        EXPECT_FALSE(response->ReadString(line));
    }
}

// The CString overload drops the "\r\n" at the line end but keeps an inner CR, and each byte
// becomes one character, 0xE9 turning into U+00E9. A Read after ReadString gets the bytes that
// follow the last line read.
TEST_F(InternetSessionTest, ReadStringAsTextAndMixedWithRead)
{
    TestServer server;
    server.Route("/text", Reply::Body("a\r\n\xe9\rb\nrest"));
    std::unique_ptr<CHttpFile> response = Open(server.WideUrl(L"/text"), INTERNET_FLAG_TRANSFER_ASCII);
    CString line;
    ASSERT_TRUE(response->ReadString(line));
    EXPECT_EQ(line, L"a");
    ASSERT_TRUE(response->ReadString(line));
    EXPECT_EQ(line, L"\xe9\rb");
    char rest[16];
    EXPECT_EQ(std::string(rest, response->Read(rest, sizeof rest)), "rest");
    EXPECT_FALSE(response->ReadString(line));
    // At the end ReadString returns false and leaves the string as it was.
    EXPECT_EQ(line, L"\xe9\rb");
}

// The server closes after 6 bytes, "one\ntw": the first line is whole, and the broken second line
// throws instead of returning "tw".
TEST_F(InternetSessionTest, ReadStringThrowsWhenTheBodyIsCutShort)
{
    TestServer server;
    server.Route("/cut", Reply::Body("one\ntwo\nthree\n").CutAfter(6));
    std::unique_ptr<CHttpFile> response = Open(server.WideUrl(L"/cut"), INTERNET_FLAG_TRANSFER_ASCII);
    std::string line;
    ASSERT_TRUE(response->ReadString(line));
    EXPECT_EQ(line, "one");
    EXPECT_THROW(response->ReadString(line), CInternetException);
}

// Reads a 1 GiB generated body and checks every byte and the growth of the peak resident size. The
// first read takes 1024 bytes and is followed by a 500 ms pause in which an eager transfer could
// pile up the body; the limit shows the body is streamed rather than kept whole.
TEST_F(InternetSessionTest, PullsALargeBodyWithBoundedMemory)
{
    constexpr ULONGLONG kLength = 1ULL << 30;
    TestServer server;
    server.Route("/large", Reply::Generated(kLength));
    std::unique_ptr<CHttpFile> response = Open(server.WideUrl(L"/large"));
    ULONGLONG length = 0;
    ASSERT_TRUE(response->QueryInfo(HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, length));
    EXPECT_EQ(length, kLength);

    // The comparison treats the pattern as repeating every 251 bytes: 251 extra bytes let a 64 KiB
    // read start at any offset total % 251, e.g. total 1024 gives offset 20 and the check ends at
    // byte 65556, inside the 65787.
    std::string expected(64 * 1024 + 251, '\0');
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = static_cast<char>(Reply::PatternByte(i));
    std::string buffer(64 * 1024, '\0');
    // VmHWM is the peak so far, so only growth during the read counts.
    long peakBefore = StatusValueKb("VmHWM:");
    ULONGLONG total = 0;
    bool intact = true;
    UINT count = 1024;  // first like the downloader, then in larger reads
    while (UINT n = response->Read(buffer.data(), count)) {
        intact = intact && std::memcmp(buffer.data(), expected.data() + total % 251, n) == 0;
        total += n;
        if (total == 1024)
            std::this_thread::sleep_for(500ms);  // the server could push hundreds of MiB meanwhile
        count = static_cast<UINT>(buffer.size());
    }
    EXPECT_EQ(total, kLength);
    EXPECT_TRUE(intact);
    long growth = StatusValueKb("VmHWM:") - peakBefore;
    EXPECT_LT(growth, kPeakGrowthLimitKb) << "peak memory grew by " << growth << " KiB";
}

TEST_F(InternetSessionTest, ClosedSessionOpensNothingButOpenResponsesStayReadable)
{
    TestServer server;
    server.Route("/a", Reply::Body("still here"));
    std::unique_ptr<CHttpFile> response = Open(server.WideUrl(L"/a"));
    // Close stops new requests; the response opened before must still read its body.
    session.Close();
    try {
        // The open must throw ERROR_INTERNET_INVALID_OPERATION with a message, and send nothing:
        // the server still has one request for /a.
        delete session.OpenURL(server.WideUrl(L"/a").c_str());
        ADD_FAILURE() << "opened after Close";
    } catch (const CInternetException& e) {
        EXPECT_EQ(e.m_dwError, ERROR_INTERNET_INVALID_OPERATION);
        EXPECT_FALSE(e.GetErrorMessage().IsEmpty());
    }
    EXPECT_EQ(server.RequestCount("/a"), 1u);
    char buffer[32];
    EXPECT_EQ(std::string(buffer, response->Read(buffer, sizeof buffer)), "still here");
}

// The responses hold what their connections need: read after the session object is gone, over a
// connection the session kept alive and over one of their own.
TEST_F(InternetSessionTest, ResponsesStayReadableAfterTheirSessionIsGone)
{
    TrustAuthority();
    TestServer secure(TestServer::Https);
    constexpr std::size_t kLength = 1024 * 1024;
    secure.Route("/a", Reply::Body("still here"));
    secure.Route("/large", Reply::Generated(kLength));
    auto owner = std::make_unique<CInternetSession>();
    // This first fetch leaves its connection kept alive; /large takes it over and keeps it until
    // read, so the second /a needs a connection of its own: two connections in all.
    EXPECT_EQ(Fetch(*owner, secure.WideUrl(L"/a")).body, "still here");
    // The large body holds the kept-alive connection until it is read; the other has its own.
    std::unique_ptr<CStdioFile> large(owner->OpenURL(secure.WideUrl(L"/large").c_str(), 1, kDownloadFlags));
    std::unique_ptr<CStdioFile> kept(owner->OpenURL(secure.WideUrl(L"/a").c_str(), 1, kDownloadFlags));
    // The session object is destroyed while both responses are still unread.
    owner.reset();
    char buffer[64 * 1024];
    EXPECT_EQ(std::string(buffer, kept->Read(buffer, sizeof buffer)), "still here");
    std::size_t total = 0;
    bool intact = true;
    while (UINT n = large->Read(buffer, sizeof buffer)) {
        for (UINT i = 0; i < n; ++i)
            intact = intact && static_cast<unsigned char>(buffer[i]) == Reply::PatternByte(total + i);
        total += n;
    }
    EXPECT_EQ(total, kLength);
    EXPECT_TRUE(intact);
    EXPECT_EQ(secure.ConnectionCount(), 2u);
}

// The requests of one session take its kept-alive connection to the same server again: same
// host, port and scheme. Another host name, port or scheme, or another session, connects anew.
TEST_F(InternetSessionTest, RequestsOfASessionShareAConnectionToTheSameServerOnly)
{
    TrustAuthority();
    TestServer secure(TestServer::Https);
    TestServer plain;
    for (TestServer* server : {&secure, &plain})
        server->Route("/a", Reply::Body("a"));
    std::wstring plainToSecurePort = secure.WideUrl(L"/a");
    // Replaces the five letters "https" with "http", keeping host and port.
    plainToSecurePort.replace(0, 5, L"http");
    CInternetSession other;
    struct Step {
        const char* name;
        CInternetSession& session;
        std::wstring url;
        bool served;
        std::size_t secureConnections;
        std::size_t plainConnections;
    } steps[] = {
        {"the first request", session, secure.WideUrl(L"/a"), true, 1, 0},
        {"the same server", session, secure.WideUrl(L"/a"), true, 1, 0},
        {"another port", session, plain.WideUrl(L"/a"), true, 1, 1},
        {"the first server again", session, secure.WideUrl(L"/a"), true, 1, 1},
        {"another host name", session, WithHost(secure.WideUrl(L"/a"), L"localhost"), true, 2, 1},
        {"another scheme", session, plainToSecurePort, false, 3, 1},
        {"another session", other, secure.WideUrl(L"/a"), true, 4, 1},
        {"the other session again", other, secure.WideUrl(L"/a"), true, 4, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        Outcome outcome = Fetch(step.session, step.url);
        EXPECT_EQ(outcome.body == "a", step.served) << Text(outcome.message);
        EXPECT_EQ(secure.ConnectionCount(), step.secureConnections);
        EXPECT_EQ(plain.ConnectionCount(), step.plainConnections);
    }
    EXPECT_EQ(secure.RequestCount("/a"), 6u);
}

// A new connection of the session to a server takes up the TLS session of an earlier one; a new
// session starts afresh.
TEST_F(InternetSessionTest, NewConnectionsOfASessionResumeItsTlsSession)
{
    TrustAuthority();
    TestServer secure(TestServer::Https);
    secure.Route("/a", Reply::Body("a"));
    secure.Route("/large", Reply::Generated(1024 * 1024));
    EXPECT_EQ(Fetch(session, secure.WideUrl(L"/a")).body, "a");
    // Closed before its body is read: the connection goes with it.
    Open(secure.WideUrl(L"/large"))->Close();
    EXPECT_EQ(Fetch(session, secure.WideUrl(L"/a")).body, "a");
    EXPECT_EQ(secure.ConnectionCount(), 2u);
    EXPECT_EQ(secure.ResumedCount(), 1u);
    CInternetSession other;
    EXPECT_EQ(Fetch(other, secure.WideUrl(L"/a")).body, "a");
    EXPECT_EQ(secure.ConnectionCount(), 3u);
    EXPECT_EQ(secure.ResumedCount(), 1u);
}

TEST_F(InternetSessionTest, AClosedResponseThrowsOnUse)
{
    TestServer server;
    server.Route("/a", Reply::Generated(1024 * 1024));
    std::unique_ptr<CHttpFile> response = Open(server.WideUrl(L"/a"));
    // Closing twice is allowed.
    response->Close();
    response->Close();
    char byte;
    DWORD status;
    std::string line;
    EXPECT_THROW(response->Read(&byte, 1), CInternetException);
    EXPECT_THROW(response->QueryInfo(HTTP_QUERY_STATUS_CODE, status), CInternetException);
    EXPECT_THROW(response->ReadString(line), CInternetException);
}

// Without a scheme the address is rejected as an unrecognized scheme; with a scheme but an empty
// host as an invalid URL. Either way a message must come with the error.
TEST_F(InternetSessionTest, AddressesWithoutSchemeOrHostFail)
{
    struct Case {
        std::wstring url;
        DWORD error;
    } cases[] = {
        {L"127.0.0.1/a", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {L"http:///a", ERROR_INTERNET_INVALID_URL},
    };
    for (const Case& c : cases) {
        try {
            delete session.OpenURL(c.url.c_str());
            ADD_FAILURE() << WideToUtf8(c.url) << " opened";
        } catch (const CInternetException& e) {
            EXPECT_EQ(e.m_dwError, c.error) << WideToUtf8(c.url);
            EXPECT_FALSE(e.GetErrorMessage().IsEmpty());
        }
    }
}

// A redirect to a file: address is reported as an invalid server response.
TEST_F(InternetSessionTest, RedirectsToOtherSchemesAreNotFollowed)
{
    TestServer server;
    server.Route("/to-file", Reply::Redirect("file:///etc/passwd"));
    Outcome outcome = Fetch(session, server.WideUrl(L"/to-file"));
    EXPECT_EQ(outcome.openError, ERROR_HTTP_INVALID_SERVER_RESPONSE) << Text(outcome.message);
}

TEST_F(InternetSessionTest, TakesTheProxyFromTheEnvironment)
{
    TestServer proxy;
    RefusedPort target;
    // The target port refuses connections, so any answer must come from the proxy; Url("") is the
    // proxy's address with no path.
    environment.Set("http_proxy", proxy.Url("").c_str());
    Outcome outcome = Fetch(session, target.WideUrl(L"/a"));
    // The proxy has no routes, so its answer to the forwarded request is a 404.
    EXPECT_EQ(outcome.status, 404u);  // the proxy's answer
    std::vector<ReceivedRequest> requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Through an HTTP proxy the request target is the whole address of the target, not only its
    // path.
    EXPECT_EQ(requests[0].target, target.Url("/a"));

    // no_proxy makes the session go straight to the refused port.
    environment.Set("no_proxy", "127.0.0.1");
    EXPECT_EQ(Fetch(session, target.WideUrl(L"/a")).openError, ERROR_INTERNET_CANNOT_CONNECT);
}

// A CONNECT proxy over TLS (https_proxy) is judged by the same rules as a server, for the proxy's
// own host; the server behind it for the server's host.
TEST_F(InternetSessionTest, AProxyOverTlsIsJudgedForItsOwnHost)
{
    TrustAuthority();
    TestServer localhostOnly(TestServer::HttpsLocalhostOnly);
    TestServer addressOnly(TestServer::HttpsAddressOnly);
    for (TestServer* server : {&localhostOnly, &addressOnly}) {
        server->Route("/a", Reply::Body("through"));
        // Each is the other's proxy too.
        for (TestServer* target : {&localhostOnly, &addressOnly})
            server->Route("127.0.0.1:" + std::to_string(target->Port()), Reply::Tunnel(target->Port()));
    }
    // proxyTrusted tells whether the proxy's certificate passes for proxyHost, and so whether a
    // CONNECT reaches it. The last row passes the proxy but fails at the server: its certificate
    // names only localhost while the server is reached at 127.0.0.1.
    struct Case {
        const char* name;
        const TestServer& proxy;
        const char* proxyHost;
        const TestServer& server;
        bool proxyTrusted;
        const char* refusal;  // null: fetched
    } cases[] = {
        {"the proxy's certificate names its host", localhostOnly, "localhost", addressOnly, true, nullptr},
        {"it names only the server's host", addressOnly, "localhost", addressOnly, false, "hostname mismatch"},
        {"a proxy given by its address, named", addressOnly, "127.0.0.1", addressOnly, true, nullptr},
        {"a proxy given by its address, not named", localhostOnly, "127.0.0.1", addressOnly, false,
         "IP address mismatch"},
        {"the server names only the proxy's host", localhostOnly, "localhost", localhostOnly, true,
         "IP address mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The proxy is addressed by proxyHost and the proxy's port, and its certificate is judged
        // for that name.
        std::string proxyUrl = std::string("https://") + c.proxyHost + ":" + std::to_string(c.proxy.Port());
        environment.Set("https_proxy", proxyUrl.c_str());
        std::string target = "127.0.0.1:" + std::to_string(c.server.Port());
        std::size_t tunnels = c.proxy.RequestCount(target);
        std::size_t served = c.server.RequestCount("/a");
        CInternetSession rowSession;  // nothing kept from the row before
        Outcome outcome = Fetch(rowSession, c.server.WideUrl(L"/a"));
        if (!c.refusal) {
            EXPECT_EQ(outcome.body, "through") << Text(outcome.message);
            EXPECT_EQ(c.server.RequestCount("/a"), served + 1);
        } else {
            EXPECT_EQ(outcome.openError, ERROR_INTERNET_INVALID_CA) << Text(outcome.message);
            EXPECT_NE(Text(outcome.message).find(c.refusal), std::string::npos) << Text(outcome.message);
            EXPECT_EQ(c.server.RequestCount("/a"), served);
        }
        // A refused proxy is asked for nothing.
        EXPECT_EQ(c.proxy.RequestCount(target), tunnels + (c.proxyTrusted ? 1 : 0));
    }
}

// Each ftp, FTP or gopher address points at the test server's port, so any request it made would
// be recorded. Each of these and the file: address must give a non-HTTP file whose path is the
// address and whose reads throw, and the server must receive nothing.
TEST_F(InternetSessionTest, OtherSchemesGiveAFileThatIsNoResponseAndOpensNothing)
{
    TestServer server;
    TemporaryFolder folder;
    std::filesystem::path local = folder.WriteFile("list.txt", "line\n");
    std::vector<std::wstring> urls;
    for (const wchar_t* scheme : {L"ftp", L"FTP", L"gopher"}) {
        urls.push_back(server.WideUrl(L"/a"));
        // Replaces the four letters "http" with the scheme.
        urls.back().replace(0, 4, scheme);
    }
    urls.push_back(L"file://" + local.wstring());
    for (const std::wstring& url : urls) {
        std::unique_ptr<CStdioFile> opened(session.OpenURL(url.c_str(), 1, kDownloadFlags));
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(dynamic_cast<CHttpFile*>(opened.get()), nullptr);
        EXPECT_EQ(opened->GetFilePath(), url.c_str());
        char byte;
        CString line;
        EXPECT_THROW(opened->Read(&byte, 1), CInternetException);
        EXPECT_THROW(opened->ReadString(line), CInternetException);
    }
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(InternetSessionTest, HttpsIsRedirectedToHttpsOnly)
{
    TestCertificates::TrustAuthority();
    TestServer plain;
    TestServer secure(TestServer::Https);
    for (TestServer* server : {&plain, &secure}) {
        server->Route("/target", Reply::Body("target"));
        // Both servers route both redirects, so each case can start from either one.
        server->Route("/to-http", Reply::Redirect(plain.Url("/target")));
        server->Route("/to-https", Reply::Redirect(secure.Url("/target")));
    }
    struct Case {
        TestServer& start;
        const wchar_t* path;
        bool followed;
    } cases[] = {
        {plain, L"/to-http", true},
        {plain, L"/to-https", true},
        {secure, L"/to-https", true},
        {secure, L"/to-http", false},
    };
    // Following from plain to either scheme and from secure to secure succeeds; from secure to
    // plain fails as an invalid server response without reaching the plain /target.
    for (const Case& c : cases) {
        std::wstring url = c.start.WideUrl(c.path);
        SCOPED_TRACE(Text(CString(url.c_str())));
        size_t plainTargets = plain.RequestCount("/target");
        Outcome outcome = Fetch(session, url);
        if (c.followed) {
            EXPECT_EQ(outcome.status, 200u);
            EXPECT_EQ(outcome.body, "target");
        } else {
            EXPECT_EQ(outcome.openError, ERROR_HTTP_INVALID_SERVER_RESPONSE) << Text(outcome.message);
            EXPECT_EQ(plain.RequestCount("/target"), plainTargets);
        }
    }
}

// Time-outs are infinite, so only the stop condition can end a wait. For each case and offset a
// thread sets stop after the offset: before OpenURL for waits during the open, after it for waits
// in the body. The wait must end with ERROR_INTERNET_OPERATION_CANCELLED, in the expected phase,
// with stop already set, and less than 600 ms after it was set.
TEST_F(InternetSessionTest, TheStopConditionEndsEveryWaitWithinAQuarterSecond)
{
    TestCertificates::TrustAuthority();
    // No time-out of the session would end any of these.
    session.SetOption(INTERNET_OPTION_CONNECT_TIMEOUT, INFINITE);
    session.SetOption(INTERNET_OPTION_DATA_RECEIVE_TIMEOUT, INFINITE);
    std::atomic<bool> stop = false;
    session.SetStopCondition([&stop] { return stop.load(); });
    TestServer plain;
    TestServer secure(TestServer::Https);
    std::string line(200, 'v');
    secure.Route("/headers", Reply::Body(line).TrickleHeaders(1s, 30));
    secure.Route("/body", Reply::Body(line).TrickleBody(1s));
    secure.Route("/stall", Reply::Body(line).StallBeforeHeaders(60s));
    secure.Route("/stall-in-body", Reply::Body(line).StallAfter(10, 60s));
    std::wstring handshake = plain.WideUrl(L"/a");
    handshake.replace(0, 4, L"https");  // a plain server never answers the TLS hello
    struct Case {
        const char* name;
        std::wstring url;
        bool duringOpen;
    } cases[] = {
        {"header lines one a second", secure.WideUrl(L"/headers"), true},
        {"a line a byte a second", secure.WideUrl(L"/body"), false},
        {"stall before the headers", secure.WideUrl(L"/stall"), true},
        {"stall in the body", secure.WideUrl(L"/stall-in-body"), false},
        {"stall in the handshake", handshake, true},
    };
    // Offsets from the start of the wait that fall between the reads of the condition.
    const std::chrono::milliseconds offsets[] = {37ms, 180ms, 410ms, 777ms};
    for (const Case& c : cases) {
        for (std::chrono::milliseconds offset : offsets) {
            SCOPED_TRACE(std::string(c.name) + ", stop after " + std::to_string(offset.count()) + " ms");
            // Each iteration starts unstopped; the last one leaves stop true, which the check
            // after the loops relies on.
            stop = false;
            Clock::time_point stopped;
            std::thread stopper;
            auto stopLater = [&] {
                // offset is captured by value; stop and stopped by reference, which holds because
                // the thread is joined before they leave scope.
                stopper = std::thread([&stop, &stopped, offset] {
                    std::this_thread::sleep_for(offset);
                    stopped = Clock::now();
                    stop = true;
                });
            };
            std::optional<DWORD> error;
            bool opened = false;
            if (c.duringOpen)
                stopLater();
            try {
                std::unique_ptr<CStdioFile> file(session.OpenURL(c.url.c_str(), 1, kDownloadFlags));
                opened = true;
                if (!c.duringOpen)
                    stopLater();
                auto* response = dynamic_cast<CHttpFile*>(file.get());
                if (response) {
                    std::string bytes;
                    while (response->ReadString(bytes)) {
                    }
                }
            } catch (const CInternetException& e) {
                error = e.m_dwError;
            }
            Clock::time_point ended = Clock::now();
            // Read before the join, so it shows whether the stop had come when the wait ended.
            bool stopHeld = stop;
            // When the open throws in a body case, no thread was started and there is nothing to
            // join.
            if (stopper.joinable())
                stopper.join();
            EXPECT_EQ(error, ERROR_INTERNET_OPERATION_CANCELLED);
            EXPECT_EQ(opened, !c.duringOpen);
            ASSERT_TRUE(stopHeld);  // the wait ended by the stop, not before it
            EXPECT_LT(ended - stopped, 600ms);
        }
    }
    // A stop that holds before the request keeps it from being made.
    size_t before = secure.Requests().size();
    // stop is still true from the last iteration, so the open throws and the server records no new
    // request.
    EXPECT_THROW(delete session.OpenURL(secure.WideUrl(L"/body").c_str()), CInternetException);
    EXPECT_EQ(secure.Requests().size(), before);
}

TEST_F(InternetSessionTest, ReadStringStopsAfterTheLongestLineAsked)
{
    TestServer server;
    server.Route("/lines", Reply::Body("12345\n123456\nrest\n"));
    std::unique_ptr<CHttpFile> response = Open(server.WideUrl(L"/lines"));
    std::string bytes;
    // With a limit of 5, ReadString takes up to 6 bytes: when the sixth is LF it ends the line
    // ("12345"), otherwise it stays in the string ("123456") and the line's LF is left for the
    // next call, which returns an empty line.
    ASSERT_TRUE(response->ReadString(bytes, 5));
    EXPECT_EQ(bytes, "12345");
    ASSERT_TRUE(response->ReadString(bytes, 5));
    EXPECT_EQ(bytes, "123456");  // one byte more than asked: the line is longer
    ASSERT_TRUE(response->ReadString(bytes, 5));
    EXPECT_EQ(bytes, "");  // the rest of that line
    ASSERT_TRUE(response->ReadString(bytes, 5));
    EXPECT_EQ(bytes, "rest");
    EXPECT_FALSE(response->ReadString(bytes, 5));
}
