/*
 * Exercises TestServer through an HTTP client in the same process. Each test starts a server, sets
 * routes or a folder, fetches URLs with the Get helper and checks statuses, bodies, timings and
 * the server's own records. Get uses its own session on each call and turns a client exception
 * into a failed Answer, so it never throws.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/inet/CInternetSession.h"
#include "platform/win/Text.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestServer.h"

namespace {

// After a failed fetch, status stays 0 and body is empty or partial.
struct Answer {
    DWORD status = 0;
    std::string body;
    bool failed = false;
};

Answer Get(const std::wstring& url)
{
    CInternetSession session;
    Answer answer;
    try {
        std::unique_ptr<CStdioFile> file(session.OpenURL(url.c_str(), 1, INTERNET_FLAG_TRANSFER_BINARY));
        auto& response = dynamic_cast<CHttpFile&>(*file);
        response.QueryInfo(HTTP_QUERY_STATUS_CODE, answer.status);
        char buffer[256];
        // Reads until Read returns 0, appending each piece as it arrives.
        while (UINT n = response.Read(buffer, sizeof buffer))
            answer.body.append(buffer, n);
    } catch (const CInternetException&) {
        answer.failed = true;
    }
    return answer;
}

}  // namespace

TEST(TestServer, AnswersARouteInOrderThenRepeatsTheLastReply)
{
    TestServer server;
    // The first request is hung up on without an answer, so Get fails; the second gets 503.
    server.Route("/flaky", {Reply::Hangup(), Reply::Body("gone", 503), Reply::Body("ok")});
    EXPECT_TRUE(Get(server.WideUrl(L"/flaky")).failed);
    EXPECT_EQ(Get(server.WideUrl(L"/flaky")).status, 503u);
    // The query is not part of the path, so this still matches /flaky and gets the third reply;
    // the fourth request repeats it.
    EXPECT_EQ(Get(server.WideUrl(L"/flaky?again")).body, "ok");
    EXPECT_EQ(Get(server.WideUrl(L"/flaky")).body, "ok");
    // All four are counted, the hung-up one too, because Serve records a request before answering
    // it.
    EXPECT_EQ(server.RequestCount("/flaky"), 4u);
    // target keeps the query that path drops.
    EXPECT_EQ(server.Requests()[2].target, "/flaky?again");
}

TEST(TestServer, ServesAFolderAndNothingOutsideIt)
{
    TemporaryFolder folder;
    folder.WriteFile("site/a b.txt", "inside");
    folder.WriteFile("secret.txt", "outside");
    TestServer server;
    server.ServeFolder("/files/", folder.Path() / "site");
    // A route inside the folder's prefix wins, because ReplyFor checks routes before folders.
    server.Route("/files/routed", Reply::Body("table first"));
    struct Case {
        const char* path;
        DWORD status;
        const char* body;
    } cases[] = {
        {"/files/a%20b.txt", 200, "inside"},
        {"/files/routed", 200, "table first"},
        {"/files/missing.txt", 404, "not found"},
        {"/files/..%2fsecret.txt", 404, "not found"},  // the escaped slash is one when decoded
        {"/other/a%20b.txt", 404, "not found"},
    };
    for (const Case& c : cases) {
        Answer answer = Get(server.WideUrl(Utf8ToWide(c.path)));
        EXPECT_EQ(answer.status, c.status) << c.path;
        EXPECT_EQ(answer.body, c.body) << c.path;
    }
}

TEST(TestServer, ListensOnAGivenPortAgainOnceTheFormerServerHasGone)
{
    int port;
    {
        TestServer first;
        port = first.Port();
        first.Route("/a", Reply::Body("first"));
        EXPECT_EQ(Get(first.WideUrl(L"/a")).body, "first");
        // While first still listens, binding its port fails and the constructor throws.
        EXPECT_THROW(TestServer(TestServer::Http, port), std::runtime_error);
    }
    // Once first is destroyed, its port can be bound again with SO_REUSEADDR.
    TestServer again(TestServer::Http, port);
    again.Route("/a", Reply::Body("again"));
    EXPECT_EQ(again.Port(), port);
    EXPECT_EQ(Get(again.WideUrl(L"/a")).body, "again");
}

TEST(TestServer, TricklesHeadLinesAndBodyBytesAndCountsWhatItSent)
{
    using namespace std::chrono_literals;
    TestServer server;
    server.Route("/head", Reply::Body("h").TrickleHeaders(100ms, 5));
    // The 400ms floor comes from four 100ms waits, one before each piece after the first.
    server.Route("/body", Reply::Body("abcde").TrickleBody(100ms));
    server.Route("/filled", Reply::Filled(3000, 'x'));
    struct Case {
        const wchar_t* path;
        std::string body;
        std::chrono::milliseconds least;
    } cases[] = {
        // The status line, Content-Length and five fillers, then the blank line: seven waits.
        {L"/head", "h", 700ms},
        {L"/body", "abcde", 400ms},
        {L"/filled", std::string(3000, 'x'), 0ms},
    };
    for (const Case& c : cases) {
        auto start = std::chrono::steady_clock::now();
        Answer answer = Get(server.WideUrl(c.path));
        auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(answer.body, c.body);
        EXPECT_GE(elapsed, c.least);
        // The upper bound is 1.5 s above the expected minimum, which catches waits far longer than
        // asked for.
        EXPECT_LT(elapsed, c.least + 1500ms);
    }
    // Waits for the connections to end, so the count for every written piece has been added before
    // it is read.
    EXPECT_TRUE(server.WaitUntilNoConnection(5s));
    // Counts body bytes only, 1 + 5 + 3000, with no head bytes.
    EXPECT_EQ(server.BodyBytesSent(), 1u + 5u + 3000u);
}
