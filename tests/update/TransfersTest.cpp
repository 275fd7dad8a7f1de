/*
 * Drives CUpdateManager's DownloadToFile and DownloadLines on the test's own thread against local
 * test servers. Each case checks what a server answer leads to: the result, the number of
 * requests, the error boxes recorded and the bytes written under the temporary folder. The fixture
 * trusts the test certificate authority and prepares the manager so a transfer can run without a
 * worker thread. Cases cover status codes, retries and their pauses, local file failures, line
 * splitting, progress pacing and stopping on the running flag.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/win/FileSystem.h"
#include "platform/win/Text.h"
#include "platform/win/Threads.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ReadAll.h"
#include "tests/support/RefusedPort.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestServer.h"
#include "tests/update/UpdateTestAccess.h"
#include "tests/update/UpdateTestSupport.h"

namespace {

class TransfersTest : public ::testing::Test {
protected:
    TransfersTest()
    {
        // The test authority is trusted before any https server is contacted, so certificates from
        // TestServer::Https pass while those from HttpsUntrusted do not.
        TestCertificates::TrustAuthority();
        // Sets the notify window and the running flag as StartWorker would. With the flag clear,
        // transfers fail without a request, as the last test shows.
        UpdateTestAccess::Prepare(manager, window.hwnd);
    }

    // Relative local names given to DownloadToFile end up under this folder, since the content
    // checks read them from there.
    TemporaryFolder folder;
    BoxRecorder boxes;
    NotifyRecorder window;
    CUpdateManager manager;
};

TEST_F(TransfersTest, ResponsesToAFileTransfer)
{
    TestServer server(TestServer::Https);
    struct Case {
        const char* name;
        Reply reply;
        bool result;
        size_t requests;
        const wchar_t* box;  // text of the one box, or null for none
        const wchar_t* title;
        const char* content;
    } cases[] = {
        {"ok", Reply::Body("patch bytes"), true, 1, nullptr, nullptr, "patch bytes"},
        {"empty", Reply::Body(""), true, 1, nullptr, nullptr, ""},
        {"notfound", Reply::Status(404), false, 1, L"Http Error: 404, /notfound", L"OpenURL Exception", nullptr},
        {"error", Reply::Status(500), false, 1, L"Http Error: 500, /error", L"OpenURL Exception", nullptr},
        {"nocontent", Reply::Status(204), false, 1, L"Http Error: 204, /nocontent", L"OpenURL Exception", nullptr},
        {"partial", Reply::Body("abc", 206), false, 1, L"Http Error: 206, /partial", L"OpenURL Exception", nullptr},
        {"chunked", Reply::Body("abc").Chunked(), false, 1, nullptr, nullptr, nullptr},
        {"moved", Reply::Redirect("/ok"), true, 1, nullptr, nullptr, "patch bytes"},
        {"cut", Reply::Body(std::string(5000, 'c')).CutAfter(3000), false, 5, L"", L"Exception", nullptr},
    };
    // Every route is set before the first transfer because the "moved" case redirects to /ok. That
    // is why /ok ends with two requests: one of its own and one from the redirect.
    for (Case& c : cases)
        server.Route(std::string("/") + c.name, c.reply);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t boxesBefore = boxes.Boxes().size();
        size_t requestsBefore = server.RequestCount(std::string("/") + c.name);
        std::wstring local = Utf8ToWide(c.name) + L".bin";
        EXPECT_EQ(manager.DownloadToFile(server.WideUrl(L"/" + Utf8ToWide(c.name)).c_str(), local.c_str()), c.result);
        // A definite status such as 404, 204 or 206 fails after one request, and so does a chunked
        // answer, without a box. A body cut at 3000 of its 5000 bytes is retried up to five
        // requests.
        EXPECT_EQ(server.RequestCount(std::string("/") + c.name) - requestsBefore, c.requests);
        auto shown = boxes.Boxes();
        if (c.box) {
            ASSERT_EQ(shown.size(), boxesBefore + 1);
            // An empty expected text means the box's text is only required to be non-empty, as for
            // the cut transfer.
            if (*c.box) {
                EXPECT_EQ(shown.back().text, c.box);
            } else {
                EXPECT_FALSE(shown.back().text.empty());
            }
            EXPECT_EQ(shown.back().caption, c.title);
            // Every failure box is an OK box with the error icon.
            EXPECT_EQ(shown.back().type, static_cast<UINT>(MB_OK | MB_ICONERROR));
        } else {
            EXPECT_EQ(shown.size(), boxesBefore);
        }
        if (c.content) {
            EXPECT_EQ(ReadAll(folder.Path() / (std::string(c.name) + ".bin")), c.content);
        }
    }
    // The redirect was followed to the final answer.
    EXPECT_EQ(server.RequestCount("/ok"), 2u);
}

TEST_F(TransfersTest, AnAddressThatCannotBeOpenedIsTriedFiveTimesWithOneBox)
{
    struct Case {
        const char* name;
        std::wstring url;
    };
    RefusedPort refused;
    TestServer untrusted(TestServer::HttpsUntrusted);
    untrusted.Route("/list", Reply::Body("never"));
    Case cases[] = {
        {"refused", refused.WideUrl(L"/a.dat")},
        {"untrusted", untrusted.WideUrl(L"/list")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t before = boxes.Boxes().size();
        DWORD started = timeGetTime();
        EXPECT_FALSE(manager.DownloadToFile(c.url.c_str(), L"out.bin"));
        DWORD elapsed = timeGetTime() - started;
        // Four pauses of 500 ms make 2000 ms; the 20 ms allow for the coarseness of timeGetTime.
        // The upper bound keeps five attempts from taking long.
        EXPECT_GE(elapsed, 4 * 500u - 20);  // four pauses between five attempts
        EXPECT_LT(elapsed, 10000u);
        auto shown = boxes.Boxes();
        ASSERT_EQ(shown.size(), before + 1);
        EXPECT_EQ(shown.back().caption, L"OpenURL Exception");
        std::wstring suffix = L": " + c.url;
        ASSERT_GT(shown.back().text.size(), suffix.size());
        // The box text ends with ": " and the exact address that failed.
        EXPECT_EQ(shown.back().text.substr(shown.back().text.size() - suffix.size()), suffix);
    }
    // The untrusted server fails the handshake before any request reaches its handler, so /list is
    // never counted.
    EXPECT_EQ(untrusted.RequestCount("/list"), 0u);
}

TEST_F(TransfersTest, AFailedAttemptIsRetriedAndTheLaterAnswerKept)
{
    TestServer server(TestServer::Https);
    // Answers are served in order: a reset connection, a body cut after one byte, then the whole
    // body. The third attempt succeeds, and the file holds only its bytes.
    server.Route("/flaky", {Reply::Reset(), Reply::Body("xyz").CutAfter(1), Reply::Body("whole")});
    // The first answer stalls 30 seconds before its headers; the second comes at once.
    server.Route("/stall", {Reply::Body("late").StallBeforeHeaders(std::chrono::seconds(30)), Reply::Body("prompt")});
    EXPECT_TRUE(manager.DownloadToFile(server.WideUrl(L"/flaky").c_str(), L"flaky.bin"));
    EXPECT_EQ(server.RequestCount("/flaky"), 3u);
    EXPECT_EQ(ReadAll(folder.Path() / "flaky.bin"), "whole");
    DWORD started = timeGetTime();
    EXPECT_TRUE(manager.DownloadToFile(server.WideUrl(L"/stall").c_str(), L"stall.bin"));
    DWORD elapsed = timeGetTime() - started;
    // The receive time-out ended the first attempt, long before the answer would have come.
    EXPECT_GE(elapsed, 3000u);
    EXPECT_LT(elapsed, 10000u);
    EXPECT_EQ(ReadAll(folder.Path() / "stall.bin"), "prompt");
    // Retries that end in success show no box.
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(TransfersTest, ALocalFileThatCannotBeCreatedEndsTheSession)
{
    TestServer server(TestServer::Https);
    server.Route("/a", Reply::Body("a"));
    // The local folder does not exist, so opening the file fails after the one request. The box
    // names the local path as given.
    EXPECT_FALSE(manager.DownloadToFile(server.WideUrl(L"/a").c_str(), L"missing\\folder\\a.bin"));
    auto shown = boxes.Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, L"OpenFile Error: missing\\folder\\a.bin");
    EXPECT_EQ(shown[0].caption, L"OpenFile Exception");
    // The session is closed: every later transfer fails as an internet failure, without a request.
    EXPECT_FALSE(manager.DownloadToFile(server.WideUrl(L"/a").c_str(), L"a.bin"));
    // Still one request: the closed session fails the second call before it reaches the server.
    EXPECT_EQ(server.RequestCount("/a"), 1u);
    EXPECT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[1].caption, L"OpenURL Exception");
}

TEST_F(TransfersTest, BytesThatCannotBeWrittenFailTheTransfer)
{
    TestServer server(TestServer::Https);
    server.Route("/a", Reply::Body("a body that does not fit"));
    // A file may not grow past 4 bytes meanwhile: a write beyond fails (EFBIG) as on a full disk.
    bool fetched = true;
    {
        // The limit is lifted at the end of this block, before the checks run.
        FileSizeLimit limit(4);
        ASSERT_TRUE(limit.Active());
        fetched = manager.DownloadToFile(server.WideUrl(L"/a").c_str(), L"a.bin");
    }
    EXPECT_FALSE(fetched);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, L"File Exception");
    // A write failure is not retried: one request only.
    EXPECT_EQ(server.RequestCount("/a"), 1u);
}

TEST_F(TransfersTest, TheRunningExecutableIsNeverWritten)
{
    TestServer server(TestServer::Https);
    server.Route("/new", Reply::Body("not a program"));
    std::wstring self = GetModuleFilePath();
    auto sizeBefore = std::filesystem::file_size(self);
    // Opening the running executable for writing fails, so its size is unchanged and the box names
    // its path.
    EXPECT_FALSE(manager.DownloadToFile(server.WideUrl(L"/new").c_str(), self.c_str()));
    EXPECT_EQ(std::filesystem::file_size(self), sizeBefore);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, L"OpenFile Error: " + self);
}

TEST_F(TransfersTest, LinesAreSplitDecodedAndKeptWhole)
{
    TestServer server(TestServer::Https);
    std::string longLine(2000, 'L');
    server.Route("/lines", Reply::Body("a\r\nb\nc"));
    server.Route("/crs", Reply::Body("x\ry\r\n\n\r\nlast\n"));
    server.Route("/nul", Reply::Body(std::string("ab\0cd\nef", 8)));
    server.Route("/long", Reply::Body(std::string(511, 'k') + "\n" + longLine + "\n"));
    server.Route("/empty", Reply::Body(""));
    // Four answers: the first three fail at different points and the fourth is whole. The call
    // succeeds on its fourth of five attempts, and the partial lines of earlier attempts are not
    // kept.
    server.Route("/retry", {Reply::Body("1\n2\n3\n4\n5\n").CutAfter(4), Reply::Reset(),
                            Reply::Body("1\n2\n3\n4\n5\n").CutAfter(6), Reply::Body("1\n2\n3\n4\n5\n")});
    server.Route("/broken", Reply::Body("1\n2\n3\n4\n5\n").CutAfter(4));
    using Lines = std::vector<std::wstring>;
    // A CR anywhere is dropped rather than ending a line, so "x\ry\r\n" gives "xy". A NUL ends the
    // line's text, so "ab\0cd" gives "ab". A last line without LF is still kept.
    struct Case {
        const wchar_t* path;
        bool result;
        Lines lines;
    } cases[] = {
        {L"/lines", true, {L"a", L"b", L"c"}},
        {L"/crs", true, {L"xy", L"", L"", L"last"}},
        {L"/nul", true, {L"ab", L"ef"}},
        {L"/long", true, {std::wstring(511, L'k'), std::wstring(2000, L'L')}},
        {L"/empty", true, {}},
        {L"/retry", true, {L"1", L"2", L"3", L"4", L"5"}},
        {L"/broken", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.path));
        // Starting with an earlier entry checks that a successful call replaces the vector's
        // content rather than appending; for /empty the result is empty.
        std::vector<CString> lines = {L"earlier content"};
        EXPECT_EQ(manager.DownloadLines(server.WideUrl(c.path).c_str(), lines), c.result);
        if (!c.result)
            continue;
        Lines got;
        for (const CString& line : lines)
            got.push_back(line.str());
        EXPECT_EQ(got, c.lines);
    }
    EXPECT_EQ(server.RequestCount("/retry"), 4u);
    // /broken fails the same way on all five attempts.
    EXPECT_EQ(server.RequestCount("/broken"), 5u);
    // Only the last attempt of /broken showed its failure.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, L"Exception");
}

TEST_F(TransfersTest, ProgressIsPacedAndFollowsTheFlag)
{
    TestServer server(TestServer::Https);
    // The first chunk is reported at once; a body that then trickles for 1.5 s gives about ten
    // reports a second.
    server.Route("/slow", Reply::Generated(40 * 1024).StallAfter(2048, std::chrono::milliseconds(1500)));
    server.Route("/fast", Reply::Generated(2 * 1024 * 1024));
    // Totals past 32 bits check that reports carry the preset 64-bit totals unchanged.
    UpdateTestAccess::SetTotals(manager, 10'000'000'000ull, 5'000'000'000ull);
    ASSERT_TRUE(manager.DownloadToFile(server.WideUrl(L"/slow").c_str(), L"slow.bin"));
    ASSERT_GE(window.received.size(), 2u);
    const UpdateProgressInfo& first = window.received.front().progress;
    EXPECT_EQ(first.nTotalSize, 10'000'000'000ull);
    EXPECT_EQ(first.nFileSize, 40u * 1024);
    EXPECT_GT(first.nFileDone, 0u);
    // The done total is the preset done total plus this file's bytes so far, for example
    // 5,000,000,000 plus the first chunk.
    EXPECT_EQ(first.nTotalDone, 5'000'000'000ull + first.nFileDone);
    EXPECT_LE(window.received.size(), 4u);

    window.received.clear();
    // With the flag off, a 2 MiB body sends no notification at all, yet the file is written whole.
    UpdateTestAccess::ReportProgress(manager) = false;
    ASSERT_TRUE(manager.DownloadToFile(server.WideUrl(L"/fast").c_str(), L"fast.bin"));
    EXPECT_TRUE(window.received.empty());
    EXPECT_EQ(std::filesystem::file_size(folder.Path() / "fast.bin"), 2u * 1024 * 1024);
}

TEST_F(TransfersTest, ClearingTheRunningFlagStopsATransferAtItsNextRead)
{
    TestServer server(TestServer::Https);
    server.Route("/big", Reply::Generated(4 * 1024 * 1024));
    // Each notification clears the running flag. The first progress report therefore stops the
    // transfer at its next read: one notification, one request.
    window.onNotify = [this](const Notification&) { UpdateTestAccess::Running(manager) = 0; };
    EXPECT_FALSE(manager.DownloadToFile(server.WideUrl(L"/big").c_str(), L"big.bin"));
    EXPECT_EQ(window.received.size(), 1u);
    EXPECT_EQ(server.RequestCount("/big"), 1u);
    // With the flag left clear, both kinds of transfer fail before any request, so the count stays
    // at one.
    EXPECT_FALSE(manager.DownloadToFile(server.WideUrl(L"/big").c_str(), L"big.bin"));
    std::vector<CString> lines;
    EXPECT_FALSE(manager.DownloadLines(server.WideUrl(L"/big").c_str(), lines));
    EXPECT_EQ(server.RequestCount("/big"), 1u);
}

}  // namespace
