/*
 * Drives the client update worker end to end against a local HTTPS test server, with a temporary
 * folder as the game folder. Each run routes a file list whose lines hold a path, a patch number,
 * a digest and a size, points the manager's list and patch URLs at the server, starts
 * ClientUpdateThreadProc, pumps the main loop until UN_FAILED or UN_FILES_DONE arrives and then
 * joins the worker thread. NotifyRecorder captures the notices posted to the window and
 * BoxRecorder the message boxes. The assertions cover the order of notices, the requests the
 * server saw, the files written and the list copies left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/win/FolderLock.h"
#include "platform/win/Text.h"
#include "tests/support/ReadAll.h"
#include "tests/support/ReadOnlyMount.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestServer.h"
#include "tests/update/UpdateTestAccess.h"
#include "tests/update/UpdateTestSupport.h"

namespace {

using namespace std::chrono_literals;

// A local file holding "abc" matches kAbcDigest and is left alone; entries with any other digest,
// such as "x", count as pending and are fetched.
constexpr const char* kEmptyDigest = "d41d8cd98f00b204e9800998ecf8427e";  // of ""
constexpr const char* kAbcDigest = "900150983cd24fb0d6963f7d28e17f72";    // of "abc"

// Each test gets a fresh folder, server, recorders and manager; the helpers below run the same
// sequence the client update window uses.
class ClientUpdateTest : public ::testing::Test {
protected:
    // The server below is HTTPS, so the test authority must be trusted before the worker makes its
    // first request.
    ClientUpdateTest() { TestCertificates::TrustAuthority(); }

    // Runs the client update worker to its end, as the client update window starts it: byte
    // progress off until the summary has been handled.
    void RunUpdate(const std::string& list)
    {
        // The list file name is appended to the "/list/" URL that RunUpdateWithListReply gives the
        // manager.
        server.Route("/list/ExecutableFileList.txt", Reply::Body(list));
        RunUpdateWithListReply();
    }
    // Used directly by tests that route their own list reply, such as an error status or a cut
    // body.
    void RunUpdateWithListReply()
    {
        // The handler runs on the main loop when the window handles the summary notice, so byte
        // reports can begin only after that notice has been handled.
        window.onNotify = [this](const Notification& n) {
            if (n.code == UN_FILE_SUMMARY)
                manager.TurnProgressReportsOn();
        };
        // Both URLs are set before StartWorker, so the worker thread starts with the server's
        // addresses rather than the manager's own.
        UpdateTestAccess::FileListUrl(manager) = server.WideUrl(L"/list/");
        UpdateTestAccess::PatchUrl(manager) = server.WideUrl(L"/patch/");
        manager.StartWorker(window.hwnd, ClientUpdateThreadProc, ProgressReports::OffUntilSummary);
        // Notices reach the recorder only through the main loop, so the loop must be pumped here;
        // the run counts as ended at its first UN_FAILED or UN_FILES_DONE.
        ASSERT_TRUE(RunLoopUntil([&] { return window.Count(UN_FAILED) + window.Count(UN_FILES_DONE) > 0; }));
        // Joining the thread ensures every file write and list-copy removal has happened before
        // the assertions look at the folder.
        WaitForSingleObject(UpdateTestAccess::Thread(manager), INFINITE);
        // A late second UN_FILES_DONE would arrive here.
        for (int i = 0; i < 50; ++i)
            g_main_context_iteration(nullptr, FALSE);
    }

    // Files the runs made for their copy of the list ("_filelist....txt") that are still there.
    int ListCopiesLeft() const
    {
        // Any name starting with "_filelist" counts, including files the runs did not make, which
        // is why one test expects 1 here.
        int left = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            left += entry.path().filename().string().starts_with("_filelist");
        return left;
    }

    TemporaryFolder folder;
    BoxRecorder boxes;
    NotifyRecorder window;
    TestServer server{TestServer::Https};
    // Declared last, so it is destroyed first, while the server, recorders and folder it works
    // with still exist.
    CUpdateManager manager;
};

// Of four entries, current.dat matches its digest and is skipped; changed.dll has the wrong
// content and the other two are missing, so three are fetched.
TEST_F(ClientUpdateTest, FetchesWhatIsMissingOrDifferentIntoTheGameFolder)
{
    folder.WriteFile("Zorv_Data/current.dat", "abc");
    folder.WriteFile("Zorv_Data/bin/changed.dll", "old");
    // A '$' in a listed name stays in the URL but becomes a space in the local name, as the check
    // on "game config.ini" shows.
    server.Route("/patch/12/Zorv_Data/bin/changed.dll", Reply::Body("new dll"));
    server.Route("/patch/12/Zorv_Data/bin/game$config.ini", Reply::Body("[game]"));
    server.Route("/patch/13/DataSource/maps/arena.pak", Reply::Body(std::string(3000, 'm')));
    // "..\DataSource\" entries are served from "/patch/13/DataSource/" and land in the game
    // folder's Data folder, not under Zorv_Data.
    std::string list = std::string("current.dat\t12\t") + kAbcDigest + "\t3\r\n" +
                       "bin\\changed.dll\t12\t" + kAbcDigest + "\t7\r\n" +
                       "bin\\game$config.ini\t12\t" + kEmptyDigest + "\t6\r\n" +
                       "..\\DataSource\\maps\\arena.pak\t13\t" + kEmptyDigest + "\t3000\r\n";
    RunUpdate(list);

    // Byte progress reports vary with timing, so only the other notices are compared.
    EXPECT_EQ(window.CodesWithoutProgress(), (std::vector<WPARAM>{UN_FILE_SUMMARY, UN_FILES_DONE}));
    const Notification& summary = window.received.front();
    EXPECT_EQ(summary.summary.nFileCount, 3u);
    // The summary sums the listed sizes of the pending entries only: 7 + 6 + 3000 = 3013, leaving
    // out current.dat's 3.
    EXPECT_EQ(summary.summary.nTotalSize, 7u + 6u + 3000u);
    // The last per-file report counts every file.
    const Notification* last = nullptr;
    for (const Notification& n : window.received)
        if (n.code == UN_PROGRESS)
            last = &n;
    ASSERT_NE(last, nullptr);
    // arena.pak is fetched last, so the final report shows its 3000 bytes complete and the run
    // total at 3013.
    EXPECT_EQ(last->progress.nTotalDone, 7u + 6u + 3000u);
    EXPECT_EQ(last->progress.nFileSize, 3000u);
    EXPECT_EQ(last->progress.nFileDone, 3000u);

    EXPECT_EQ(ReadAll(folder.Path() / "Zorv_Data/bin/changed.dll"), "new dll");
    EXPECT_EQ(ReadAll(folder.Path() / "Zorv_Data/bin/game config.ini"), "[game]");
    EXPECT_EQ(ReadAll(folder.Path() / "Data/maps/arena.pak"), std::string(3000, 'm'));
    EXPECT_EQ(server.RequestCount("/patch/12/Zorv_Data/current.dat"), 0u);
    // The run's copy of the list is removed once it has been read.
    EXPECT_EQ(ListCopiesLeft(), 0);
    EXPECT_TRUE(boxes.Boxes().empty());
    // The ensured folders are known as the file system names them.
    const FolderSet& ensured = UpdateTestAccess::CreatedDirs(manager);
    // Only the two folders that had to be made are recorded; LongestKnown returning the whole
    // length means each full path is known.
    EXPECT_EQ(ensured.Size(), 2u);
    for (std::string_view known : {"Zorv_Data/bin", "Data/maps"})
        EXPECT_EQ(ensured.LongestKnown(known), known.size()) << known;
}

// With nothing pending there are no progress reports at all, so Codes, with progress included, is
// compared exactly.
TEST_F(ClientUpdateTest, NothingPendingGivesOneSummaryAndOneDone)
{
    folder.WriteFile("Zorv_Data/a.dat", "abc");
    // Lines may end in a bare "\n" as well as "\r\n".
    RunUpdate(std::string("a.dat\t1\t") + kAbcDigest + "\t3\n");
    EXPECT_EQ(window.Codes(), (std::vector<WPARAM>{UN_FILE_SUMMARY, UN_FILES_DONE}));
    EXPECT_EQ(window.received[0].summary.nFileCount, 0u);
    EXPECT_EQ(window.received[0].summary.nTotalSize, 0u);
}

// A list that cannot be fetched shows a box but ends with UN_FILES_DONE and no pending files, not
// with UN_FAILED.
TEST_F(ClientUpdateTest, AListThatCannotBeFetchedIsAnEmptyList)
{
    server.Route("/list/ExecutableFileList.txt", Reply::Status(404));
    RunUpdateWithListReply();
    EXPECT_EQ(window.Codes(), (std::vector<WPARAM>{UN_FILE_SUMMARY, UN_FILES_DONE}));
    EXPECT_EQ(window.received[0].summary.nFileCount, 0u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, L"Http Error: 404, /list/ExecutableFileList.txt");
    EXPECT_EQ(ListCopiesLeft(), 0);
}

// Each line is 43 bytes ("a.dat\t1\t" is 8, the digest 32, "\t3\n" 3), so a cut after 20 bytes
// falls inside the first digest.
TEST_F(ClientUpdateTest, APartialListIsNeverRead)
{
    std::string list = std::string("a.dat\t1\t") + kAbcDigest + "\t3\nb.dat\t1\t" + kAbcDigest + "\t3\n";
    server.Route("/list/ExecutableFileList.txt", Reply::Body(list).CutAfter(20));
    RunUpdateWithListReply();
    EXPECT_EQ(window.Codes(), (std::vector<WPARAM>{UN_FILE_SUMMARY, UN_FILES_DONE}));
    EXPECT_EQ(window.received[0].summary.nFileCount, 0u);
    // a.dat is missing locally, so a request here would show that lines before the cut had been
    // parsed.
    EXPECT_EQ(server.RequestCount("/patch/1/Zorv_Data/a.dat"), 0u);
    EXPECT_EQ(ListCopiesLeft(), 0);
}

// Two managers share one game folder; the folder lock must make the second wait until the first
// has fully finished.
TEST_F(ClientUpdateTest, ASecondRunInTheGameFolderWaitsForTheFirstThenFetchesNothing)
{
    // The first run's file pauses after its first byte; the second run starts during the pause.
    server.Route("/list/ExecutableFileList.txt", Reply::Body(std::string("a.dat\t1\t") + kAbcDigest + "\t3\n"));
    server.Route("/patch/1/Zorv_Data/a.dat", Reply::Body("abc").StallAfter(1, 1500ms));
    NotifyRecorder otherWindow;
    CUpdateManager other;
    // Each pair holds pointers, so the bindings copy only the pointers and the loop acts on the
    // real manager and recorder.
    for (auto [runner, recorder] : {std::pair{&manager, &window}, std::pair{&other, &otherWindow}}) {
        // Capturing runner by value ties each window to its own manager, so each turns on only its
        // own run's progress reports.
        recorder->onNotify = [runner](const Notification& n) {
            if (n.code == UN_FILE_SUMMARY)
                runner->TurnProgressReportsOn();
        };
        UpdateTestAccess::FileListUrl(*runner) = server.WideUrl(L"/list/");
        UpdateTestAccess::PatchUrl(*runner) = server.WideUrl(L"/patch/");
        runner->StartWorker(recorder->hwnd, ClientUpdateThreadProc, ProgressReports::OffUntilSummary);
        // For the first run this waits until its file is mid-transfer; for the second the count is
        // already 1, so it starts during the stall.
        ASSERT_TRUE(RunLoopUntil([&] { return server.RequestCount("/patch/1/Zorv_Data/a.dat") == 1; }));
    }
    auto ended = [](const NotifyRecorder& r) { return r.Count(UN_FAILED) + r.Count(UN_FILES_DONE) > 0; };
    ASSERT_TRUE(RunLoopUntil([&] { return ended(window) && ended(otherWindow); }));
    WaitForSingleObject(UpdateTestAccess::Thread(manager), INFINITE);
    WaitForSingleObject(UpdateTestAccess::Thread(other), INFINITE);

    // The second run asked for its list only once the first was through, and found the file current.
    std::vector<std::string> asked;
    for (const ReceivedRequest& request : server.Requests())
        asked.push_back(request.path);
    // The second list request comes after the patch request, so the second run read its list only
    // once the first had finished.
    EXPECT_EQ(asked, (std::vector<std::string>{"/list/ExecutableFileList.txt", "/patch/1/Zorv_Data/a.dat",
                                               "/list/ExecutableFileList.txt"}));
    EXPECT_EQ(window.CodesWithoutProgress(), (std::vector<WPARAM>{UN_FILE_SUMMARY, UN_FILES_DONE}));
    EXPECT_EQ(window.received.front().summary.nFileCount, 1u);
    EXPECT_EQ(otherWindow.Codes(), (std::vector<WPARAM>{UN_FILE_SUMMARY, UN_FILES_DONE}));
    // By the time the second run verified the list, a.dat held "abc", so nothing was pending.
    EXPECT_EQ(otherWindow.received.front().summary.nFileCount, 0u);
    EXPECT_EQ(ReadAll(folder.Path() / "Zorv_Data/a.dat"), "abc");
    EXPECT_EQ(ListCopiesLeft(), 0);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ClientUpdateTest, ListFilesThatNoRunHoldsAreRemovedOnceTheGameFolderIsTaken)
{
    // What runs killed during their list's transfer left, and an older launcher's one list file.
    const std::vector<std::string> stale = {"_filelist.AbC123.txt", "_filelist.zzzzzz.txt", "_filelist.txt"};
    for (const std::string& name : stale)
        folder.WriteFile(name, std::string(458752, 'l'));
    // Starts with "_filelist" but is kept: its middle part has five characters, where the removed
    // names have six or none.
    folder.WriteFile("_filelist.notes.txt", "the player's own");
    server.Route("/list/ExecutableFileList.txt", Reply::Body(""));
    UpdateTestAccess::FileListUrl(manager) = server.WideUrl(L"/list/");

    // While another run holds the folder, this one waits without a request and removes nothing.
    auto otherRun = std::make_unique<FolderLock>();
    // Holding the lock on the current folder stands for another run that owns the game folder.
    ASSERT_EQ(otherRun->Acquire(L".", [] { return false; }), FolderLock::Outcome::Held);
    manager.StartWorker(window.hwnd, ClientUpdateThreadProc, ProgressReports::OffUntilSummary);
    // For a full second the blocked worker sends no notice, makes no request and deletes no stale
    // copy.
    RunLoopFor(1s);
    EXPECT_TRUE(window.received.empty());
    EXPECT_TRUE(server.Requests().empty());
    for (const std::string& name : stale)
        EXPECT_TRUE(std::filesystem::exists(folder.Path() / name)) << name;

    // Dropping the lock lets the waiting worker take the folder and go on.
    otherRun.reset();
    ASSERT_TRUE(RunLoopUntil([&] { return window.Count(UN_FAILED) + window.Count(UN_FILES_DONE) > 0; }));
    WaitForSingleObject(UpdateTestAccess::Thread(manager), INFINITE);
    EXPECT_EQ(window.Codes(), (std::vector<WPARAM>{UN_FILE_SUMMARY, UN_FILES_DONE}));
    for (const std::string& name : stale)
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / name)) << name;
    EXPECT_EQ(ReadAll(folder.Path() / "_filelist.notes.txt"), "the player's own");
    // The one file left is the player's own, so this run's copy was removed too.
    EXPECT_EQ(ListCopiesLeft(), 1);
}

// Checks that the worker releases the game folder inside CheckClientFiles, before the window gets
// to handle UN_FILES_DONE.
TEST_F(ClientUpdateTest, TheGameFolderIsLetGoBeforeTheFilesAreReportedDone)
{
    // Whether another run could take the game folder now.
    auto folderIsFree = [] {
        FolderLock otherRun;
        int tries = 0;
        // tries++ > 0 is false on the first call (0 > 0) and true from the second (1 > 0); Held
        // means this probe obtained the lock, which its destructor then releases.
        return otherRun.Acquire(L".", [&] { return tries++ > 0; }) == FolderLock::Outcome::Held;
    };
    // The worker's steps on this thread: the window's handling of the posted notice comes later.
    server.Route("/list/ExecutableFileList.txt", Reply::Body(""));
    UpdateTestAccess::FileListUrl(manager) = server.WideUrl(L"/list/");
    // Prepare sets the manager up for the window without starting a thread, so the worker's steps
    // below run on this thread one by one.
    UpdateTestAccess::Prepare(manager, window.hwnd);
    ASSERT_TRUE(manager.LockGameFolder());
    EXPECT_FALSE(folderIsFree());
    ASSERT_TRUE(manager.CheckClientFiles());
    EXPECT_TRUE(folderIsFree());
    // The notices were posted during CheckClientFiles, but they are only delivered here, after the
    // lock was already released.
    RunLoopUntil([&] { return window.Count(UN_FILES_DONE) > 0; });
    EXPECT_EQ(window.Codes(), (std::vector<WPARAM>{UN_FILE_SUMMARY, UN_FILES_DONE}));
}

TEST_F(ClientUpdateTest, AGameFolderThatRefusesWritesShowsTheListFilesBoxAndTheListIsEmpty)
{
    std::filesystem::create_directory(folder.Path() / "game");
    // When the folder cannot be mounted read-only, the test is skipped rather than reported as
    // failing.
    ReadOnlyMount readOnly(folder.Path() / "game");
    if (!readOnly.Mounted())
        GTEST_SKIP() << "mounting is not permitted here";
    // The current folder is the game folder, so the run must create its list copy in the read-only
    // folder and fails to.
    std::filesystem::current_path(folder.Path() / "game");
    RunUpdate(std::string("a.dat\t1\t") + kAbcDigest + "\t3\n");

    EXPECT_EQ(window.Codes(), (std::vector<WPARAM>{UN_FILE_SUMMARY, UN_FILES_DONE}));
    EXPECT_EQ(window.received[0].summary.nFileCount, 0u);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // The box shows the copy's name pattern, since no copy could be created.
    EXPECT_EQ(boxes.Boxes()[0].text, L"OpenFile Error: _filelist.XXXXXX.txt");
    EXPECT_EQ(boxes.Boxes()[0].caption, L"OpenFile Exception");
    EXPECT_EQ(boxes.Boxes()[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    // A list that could not be kept is not asked for.
    EXPECT_TRUE(server.Requests().empty());
}

// Every entry carries digest "x", so all three are pending; the 404 on the second stops the run
// before the third is asked for.
TEST_F(ClientUpdateTest, TheFirstFailedFileEndsTheUpdate)
{
    server.Route("/patch/1/Zorv_Data/one", Reply::Body("1"));
    server.Route("/patch/1/Zorv_Data/two", Reply::Status(404));
    server.Route("/patch/1/Zorv_Data/three", Reply::Body("3"));
    RunUpdate("one\t1\tx\t1\ntwo\t1\tx\t1\nthree\t1\tx\t1\n");
    std::vector<WPARAM> codes = window.CodesWithoutProgress();
    EXPECT_EQ(codes, (std::vector<WPARAM>{UN_FILE_SUMMARY, UN_FAILED}));
    size_t perFile = 0;
    for (const Notification& n : window.received)
        perFile += n.code == UN_PROGRESS && n.progress.nFileDone == 1 && n.progress.nTotalDone >= 1;
    EXPECT_GE(perFile, 1u);
    EXPECT_EQ(server.RequestCount("/patch/1/Zorv_Data/three"), 0u);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "Zorv_Data/one"));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, L"Http Error: 404, /patch/1/Zorv_Data/two");
}

TEST_F(ClientUpdateTest, PathsThatLeaveTheGameFolderAreRefused)
{
    folder.WriteFile("outside.txt", "abc");
    server.Route("/patch/1/Zorv_Data/ok", Reply::Body("ok"));
    server.Route("/patch/1/escape.txt", Reply::Body("evil"));
    server.Route("/patch/1/outside.txt", Reply::Body("evil"));
    // "ok" comes first, so Zorv_Data is made before the second entry, which resolves to
    // Zorv_Data\..\..\outside.txt, is refused.
    std::string list = std::string("ok\t1\tx\t2\n..\\..\\outside.txt\t1\t") + kAbcDigest + "\t3\n";
    RunUpdate(list);
    EXPECT_EQ(window.CodesWithoutProgress(), (std::vector<WPARAM>{UN_FILE_SUMMARY, UN_FAILED}));
    EXPECT_EQ(window.received[0].summary.nFileCount, 2u);  // not digested, so still pending
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, L"OpenFile Error: Zorv_Data\\..\\..\\outside.txt");
    EXPECT_EQ(boxes.Boxes()[0].caption, L"OpenFile Exception");
    EXPECT_EQ(ReadAll(folder.Path() / "outside.txt"), "abc");
    EXPECT_EQ(server.RequestCount("/patch/1/outside.txt"), 0u);
    // Only Zorv_Data, 9 characters long, was made; nothing was created for the escaping path.
    EXPECT_EQ(UpdateTestAccess::CreatedDirs(manager).Size(), 1u);
    EXPECT_EQ(UpdateTestAccess::CreatedDirs(manager).LongestKnown("Zorv_Data"), 9u);
}

TEST_F(ClientUpdateTest, APathWithANulGetsNoRequest)
{
    server.Route("/patch/1/Zorv_Data/evil", Reply::Body("evil"));
    // The length 16 keeps the string going past the NUL; built from the literal alone it would
    // stop after "evil".
    RunUpdate(std::string("evil\0.txt\t1\tx\t3\n", 16));
    EXPECT_EQ(window.CodesWithoutProgress(), (std::vector<WPARAM>{UN_FILE_SUMMARY, UN_FAILED}));
    EXPECT_EQ(server.Requests().size(), 1u);  // the list only
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, L"OpenFile Exception");
    // The path is refused before any folder is made, so not even Zorv_Data exists.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Zorv_Data"));
}

// "..\DataSource" entries belong in the game folder's own Data folder, however Zorv_Data is kept.
TEST_F(ClientUpdateTest, DataSourceEntriesLandInTheGameFoldersDataWhereverZorvDataLives)
{
    // One case links Zorv_Data to another folder and the other has no Zorv_Data, so
    // "..\DataSource" cannot be resolved by going up from Zorv_Data.
    struct Case {
        const char* name;
        bool linkedZorvData;  // else there is no Zorv_Data at all
    } cases[] = {{"Zorv_Data a link to another disk", true}, {"no Zorv_Data folder", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder elsewhere;  // another disk
        TemporaryFolder game;
        if (c.linkedZorvData) {
            std::filesystem::create_directory(elsewhere.Path() / "Zorv_Data");
            std::filesystem::create_directory_symlink(elsewhere.Path() / "Zorv_Data", game.Path() / "Zorv_Data");
        }
        // current.pak holds "abc" and matches its digest, so only the two other entries are
        // pending.
        game.WriteFile("Data/maps/current.pak", "abc");
        server.Route("/patch/5/DataSource/maps/new.pak", Reply::Body("new map"));
        server.Route("/patch/5/DataSource/sounds/a.wav", Reply::Body("wave"));
        std::string list = std::string("..\\DataSource\\maps\\current.pak\t5\t") + kAbcDigest + "\t3\n" +
                           "..\\DataSource\\maps\\new.pak\t5\t" + kAbcDigest + "\t7\n" +
                           "..\\DataSource\\sounds\\a.wav\t5\t" + kAbcDigest + "\t4\n";
        // A fresh recorder and manager per case keeps notices and recorded folders apart; the
        // fixture's boxes recorder is shared, so no case may show a box.
        NotifyRecorder notified;
        CUpdateManager run;
        server.Route("/list/ExecutableFileList.txt", Reply::Body(list));
        UpdateTestAccess::FileListUrl(run) = server.WideUrl(L"/list/");
        UpdateTestAccess::PatchUrl(run) = server.WideUrl(L"/patch/");
        run.StartWorker(notified.hwnd, ClientUpdateThreadProc, ProgressReports::OffUntilSummary);
        ASSERT_TRUE(RunLoopUntil([&] { return notified.Count(UN_FAILED) + notified.Count(UN_FILES_DONE) > 0; }));
        WaitForSingleObject(UpdateTestAccess::Thread(run), INFINITE);

        EXPECT_EQ(notified.CodesWithoutProgress(), (std::vector<WPARAM>{UN_FILE_SUMMARY, UN_FILES_DONE}));
        EXPECT_EQ(notified.received[0].summary.nFileCount, 2u);  // the current one is not fetched
        EXPECT_EQ(server.RequestCount("/patch/5/DataSource/maps/current.pak"), 0u);
        EXPECT_EQ(ReadAll(game.Path() / "Data/maps/new.pak"), "new map");
        EXPECT_EQ(ReadAll(game.Path() / "Data/sounds/a.wav"), "wave");
        // Nothing beside the link's target, and no Zorv_Data made for the way there.
        EXPECT_FALSE(std::filesystem::exists(elsewhere.Path() / "Data"));
        EXPECT_EQ(std::filesystem::exists(game.Path() / "Zorv_Data"), c.linkedZorvData);
        EXPECT_TRUE(boxes.Boxes().empty());
    }
}

TEST_F(ClientUpdateTest, AListBeyondItsLimitsCountsAsEmpty)
{
    // kLongest is the longest line the downloader accepts; the cases sit just at and just past
    // each limit.
    constexpr size_t kLongest = CHttpDownloader::kMaxLineBytes;
    std::string games;  // 200,000 files with 100-byte paths
    for (int i = 0; i < 200000; ++i) {
        std::string number = std::to_string(i);
        // Each path is 100 bytes: "maps\" is 5, then 100 - 5 - digits 'm's, then the number, e.g.
        // 5 + 93 + 2 for i = 42; each line is 138 bytes, 27.6 MB in all.
        games += "maps\\" + std::string(100 - 5 - number.size(), 'm') + number + "\t1\t" + kAbcDigest + "\t3\n";
    }
    struct Case {
        const char* name;
        Reply list;
        size_t entries;  // 0: the list is unreadable
    } cases[] = {
        {"200,000 files", Reply::Body(games), 200000},
        {"the longest line", Reply::Body("a\n" + std::string(kLongest, 'x') + "\nb\n"), 3},
        {"a line one byte longer", Reply::Body("a\n" + std::string(kLongest + 1, 'x') + "\nb\n"), 0},
        {"a CR makes it longer", Reply::Body("a\n" + std::string(kLongest, 'x') + "\r\nb\n"), 0},
        {"as many lines as allowed", Reply::Filled(kMaxFileListLines, '\n'), kMaxFileListLines},
        {"one line more", Reply::Filled(kMaxFileListLines + 1, '\n'), 0},
        {"more than 128 MiB", Reply::Repeated(std::string(999, 'x') + "\n", (128ull << 20) + 1000), 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t requestsBefore = server.Requests().size();
        TemporaryFolder game;
        NotifyRecorder notified;
        CUpdateManager run;
        server.Route("/list/ExecutableFileList.txt", c.list);
        UpdateTestAccess::FileListUrl(run) = server.WideUrl(L"/list/");
        UpdateTestAccess::PatchUrl(run) = server.WideUrl(L"/patch/");
        run.StartWorker(notified.hwnd, ClientUpdateThreadProc, ProgressReports::OffUntilSummary);
        // The largest lists take long to fetch and parse, hence the two-minute limit.
        ASSERT_TRUE(RunLoopUntil([&] { return notified.Count(UN_FAILED) + notified.Count(UN_FILES_DONE) > 0; }, 120s));
        WaitForSingleObject(UpdateTestAccess::Thread(run), INFINITE);
        ASSERT_FALSE(notified.received.empty());
        EXPECT_EQ(notified.received[0].code, UN_FILE_SUMMARY);
        EXPECT_EQ(notified.received[0].summary.nFileCount, c.entries);
        if (c.entries == 0) {
            EXPECT_EQ(notified.Codes(), (std::vector<WPARAM>{UN_FILE_SUMMARY, UN_FILES_DONE}));
            // A list over any limit yields no entries, so nothing past the list is requested.
            EXPECT_EQ(server.Requests().size() - requestsBefore, 1u);  // the list only
        }
    }
}

// Each path is checked against the file system's limits before a folder is made or a file asked
// for.
TEST_F(ClientUpdateTest, PathsTooLongForTheFileSystemAreRefusedBeforeAnyFolder)
{
    auto folders = [](int depth) {
        std::string path;
        for (int i = 0; i < depth; ++i)
            path += "d\\";
        return path;
    };
    // "Zorv_Data\" and 2,040 folders: 4,091 bytes, within the 4,095 a path may have.
    std::string deepest = folders(2040) + "f";
    std::string served = "/patch/1/Zorv_Data/" + deepest;
    // The served URL uses '/' where the list uses '\'.
    std::replace(served.begin(), served.end(), '\\', '/');
    server.Route(served, Reply::Body("deep"));
    struct Case {
        const char* name;
        std::string listed;
        bool refused;
    } cases[] = {
        {"30,000 folders deep", folders(30000) + "f", true},
        {"a name of 256 bytes", "a\\" + std::string(256, 'n'), true},
        {"one folder too deep", folders(2043) + "f", true},
        {"as deep as the file system goes", deepest, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t requestsBefore = server.Requests().size();
        size_t boxesBefore = boxes.Boxes().size();
        TemporaryFolder game;
        NotifyRecorder notified;
        CUpdateManager run;
        server.Route("/list/ExecutableFileList.txt", Reply::Body(c.listed + "\t1\tx\t4\n"));
        UpdateTestAccess::FileListUrl(run) = server.WideUrl(L"/list/");
        UpdateTestAccess::PatchUrl(run) = server.WideUrl(L"/patch/");
        DWORD started = timeGetTime();
        run.StartWorker(notified.hwnd, ClientUpdateThreadProc, ProgressReports::OffUntilSummary);
        ASSERT_TRUE(RunLoopUntil([&] { return notified.Count(UN_FAILED) + notified.Count(UN_FILES_DONE) > 0; }));
        // Even 30,000 folders are refused within five seconds, so nothing is done per folder
        // before the check.
        EXPECT_LT(timeGetTime() - started, 5000u);
        WaitForSingleObject(UpdateTestAccess::Thread(run), INFINITE);
        if (c.refused) {
            EXPECT_EQ(notified.CodesWithoutProgress(), (std::vector<WPARAM>{UN_FILE_SUMMARY, UN_FAILED}));
            EXPECT_EQ(server.Requests().size() - requestsBefore, 1u);  // the list only
            ASSERT_EQ(boxes.Boxes().size(), boxesBefore + 1);
            EXPECT_EQ(boxes.Boxes().back().caption, L"OpenFile Exception");
            // The deep cases go one folder past the limit: 10 + 2043 × 2 + 1 = 4097 bytes, above
            // 4095.
            EXPECT_FALSE(std::filesystem::exists(game.Path() / "Zorv_Data"));
        } else {
            EXPECT_EQ(notified.CodesWithoutProgress(), (std::vector<WPARAM>{UN_FILE_SUMMARY, UN_FILES_DONE}));
            std::string local = "Zorv_Data/" + deepest;
            std::replace(local.begin(), local.end(), '\\', '/');
            EXPECT_EQ(ReadAll(local), "deep");  // relative: the whole path would be too long
        }
    }

    // Folder making itself refuses such a path, at the cost of reading it once.
    CUpdateManager direct;
    DWORD started = timeGetTime();
    // EnsureDirectory is called directly, relative to the fixture's folder, with a path far past
    // the limit.
    direct.EnsureDirectory(CString(L"Zorv_Data\\") + Utf8ToWide(folders(30000)).c_str());
    EXPECT_LT(timeGetTime() - started, 1000u);
    // Nothing was recorded and nothing created, so the check comes before the first folder.
    EXPECT_EQ(UpdateTestAccess::CreatedDirs(direct).Size(), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Zorv_Data"));
}

TEST_F(ClientUpdateTest, TheListFollowsItsTextRules)
{
    // A blank line and a trailing line end make entries with an empty path; 0x1A ends the text.
    std::string list = std::string("\xef\xbb\xbf") + "bom.dat\t1\tx\t5\n\nafter\t1\tx\t6\n\n\x1a" "hidden\t1\tx\t7\n";
    server.Route("/patch/1/Zorv_Data/after", Reply::Body("a"));
    RunUpdate(list);
    ASSERT_FALSE(window.received.empty());
    EXPECT_EQ(window.received[0].summary.nFileCount, 4u);
    // Entries are bom.dat (5), the blank line (0), after (6) and the empty line before 0x1A (0);
    // "hidden" lies past the end and is not counted.
    EXPECT_EQ(window.received[0].summary.nTotalSize, 5u + 0u + 6u + 0u);
    EXPECT_EQ(window.received.back().code, UN_FAILED);  // the BOM path is not on the server
}

TEST_F(ClientUpdateTest, TheDestructorWaitsForAWorkerHeldInABox)
{
    // The box stays open until the main loop releases it, 300 ms after the destructor starts waiting.
    std::mutex mutex;
    std::condition_variable closed;
    bool release = false;
    std::atomic<bool> shown = false;
    // The presenter replaces the real box and blocks the worker thread inside it until release is
    // set; shown tells the test the worker has got there.
    auto previous = SetMessageBoxPresenter([&](HWND, const std::wstring&, const std::wstring&, UINT) {
        shown = true;
        std::unique_lock lock(mutex);
        closed.wait(lock, [&] { return release; });
        return IDOK;
    });
    // The 500 status makes the worker show the HTTP error box while fetching the list.
    server.Route("/list/ExecutableFileList.txt", Reply::Status(500));
    std::unique_ptr<CUpdateManager> held = std::make_unique<CUpdateManager>();
    UpdateTestAccess::FileListUrl(*held) = server.WideUrl(L"/list/");
    held->StartWorker(window.hwnd, ClientUpdateThreadProc, ProgressReports::OffUntilSummary);
    // Once the box shows: before it, the destructor would end the request itself.
    ASSERT_TRUE(RunLoopUntil([&] { return shown.load(); }));
    auto releaseLater = [&] {
        std::lock_guard lock(mutex);
        release = true;
        closed.notify_all();
    };
    // The release comes from a main-loop timeout on this thread, so it fires only if the
    // destructor keeps the loop running while it waits.
    g_timeout_add(300, [](gpointer data) -> gboolean {
        (*static_cast<decltype(releaseLater)*>(data))();
        return G_SOURCE_REMOVE;
    }, &releaseLater);
    DWORD started = timeGetTime();
    held.reset();
    // At least 250 ms against a 300 ms timeout shows the destructor did not return before the box
    // closed, leaving room for timer slack.
    EXPECT_GE(timeGetTime() - started, 250u);
    // The old presenter is put back so later tests record boxes as before.
    SetMessageBoxPresenter(previous);
}

// The reports sent after each file, without the byte progress of the transfers.
std::vector<UpdateProgressInfo> PerFileReports(const NotifyRecorder& window)
{
    // Every UN_PROGRESS is taken, so the result holds only per-file reports when the test has
    // dropped the byte-progress callback.
    std::vector<UpdateProgressInfo> reports;
    for (const Notification& n : window.received)
        if (n.code == UN_PROGRESS)
            reports.push_back(n.progress);
    return reports;
}

TEST_F(ClientUpdateTest, TheDoneCountFollowsTheServedLengthAndANegativeSizeIsZero)
{
    server.Route("/patch/1/Zorv_Data/neg", Reply::Body("nn"));
    server.Route("/patch/1/Zorv_Data/pos", Reply::Body("pppp"));
    // With the byte-progress callback gone, only the per-file reports remain.
    UpdateTestAccess::DropProgressCallback(manager);
    RunUpdate("neg\t1\tx\t-5\npos\t1\tx\t3\n");
    EXPECT_EQ(window.CodesWithoutProgress(), (std::vector<WPARAM>{UN_FILE_SUMMARY, UN_FILES_DONE}));
    EXPECT_EQ(window.received[0].summary.nFileCount, 2u);
    // The -5 is counted as 0, so the total is 0 + 3 = 3.
    EXPECT_EQ(window.received[0].summary.nTotalSize, 3u);
    std::vector<UpdateProgressInfo> reports = PerFileReports(window);
    ASSERT_EQ(reports.size(), 2u);
    // nTotalSize, nTotalDone, nFileSize, nFileDone
    EXPECT_EQ(std::tie(reports[0].nTotalSize, reports[0].nTotalDone, reports[0].nFileSize, reports[0].nFileDone),
              std::make_tuple(3ull, 2ull, 0ull, 0ull));
    // After pos: done 2 + 4 = 6 from the served bytes, while the file figures show the listed 3,
    // so the total done can exceed the total size.
    EXPECT_EQ(std::tie(reports[1].nTotalSize, reports[1].nTotalDone, reports[1].nFileSize, reports[1].nFileDone),
              std::make_tuple(3ull, 6ull, 3ull, 3ull));
}

TEST_F(ClientUpdateTest, ACapitalLetterDigestNeverMatches)
{
    std::string upper = kAbcDigest;
    // toupper is passed an unsigned char value, since a negative char would be outside the range
    // it accepts.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    folder.WriteFile("Zorv_Data/lower.dat", "abc");
    folder.WriteFile("Zorv_Data/upper.dat", "abc");
    server.Route("/patch/1/Zorv_Data/upper.dat", Reply::Body("abc"));
    RunUpdate(std::string("lower.dat\t1\t") + kAbcDigest + "\t3\nupper.dat\t1\t" + upper + "\t3\n");
    EXPECT_EQ(window.CodesWithoutProgress(), (std::vector<WPARAM>{UN_FILE_SUMMARY, UN_FILES_DONE}));
    // Both files hold "abc", but only the lowercase digest matches, so the digest comparison is
    // case-sensitive.
    EXPECT_EQ(window.received[0].summary.nFileCount, 1u);
    EXPECT_EQ(server.RequestCount("/patch/1/Zorv_Data/upper.dat"), 1u);
    EXPECT_EQ(server.RequestCount("/patch/1/Zorv_Data/lower.dat"), 0u);
}

TEST_F(ClientUpdateTest, AFailedFileGetsNoReportOfItsOwn)
{
    server.Route("/patch/1/Zorv_Data/one", Reply::Body("1"));
    server.Route("/patch/1/Zorv_Data/two", Reply::Status(404));
    UpdateTestAccess::DropProgressCallback(manager);
    RunUpdate("one\t1\tx\t100\ntwo\t1\tx\t100\n");
    EXPECT_EQ(window.CodesWithoutProgress(), (std::vector<WPARAM>{UN_FILE_SUMMARY, UN_FAILED}));
    std::vector<UpdateProgressInfo> reports = PerFileReports(window);
    ASSERT_EQ(reports.size(), 1u);
    // Only file one gets a report: done 1 from its served byte, file done 100 from its listed
    // size; the failing file adds nothing.
    EXPECT_EQ(reports[0].nTotalDone, 1u);
    EXPECT_EQ(reports[0].nFileDone, 100u);
}

TEST_F(ClientUpdateTest, AStopDuringTheDigestOfALargeFileEndsItAtOnce)
{
    // 16 GiB of a sparse file take many seconds to digest; the flag is cleared 300 ms after the
    // list was asked for, while the digest runs.
    std::filesystem::resize_file(folder.WriteFile("Zorv_Data/huge.dat", ""), 16ull << 30);
    server.Route("/list/ExecutableFileList.txt", Reply::Body("huge.dat\t1\tx\t1\n"));
    UpdateTestAccess::FileListUrl(manager) = server.WideUrl(L"/list/");
    manager.StartWorker(window.hwnd, ClientUpdateThreadProc, ProgressReports::OffUntilSummary);
    ASSERT_TRUE(RunLoopUntil([&] { return server.RequestCount("/list/ExecutableFileList.txt") == 1; }));
    RunLoopFor(std::chrono::milliseconds(300));
    // Clearing the flag from this thread must be seen inside the digest of a single file, since
    // the run ends within a second.
    UpdateTestAccess::Running(manager) = 0;
    DWORD cleared = timeGetTime();
    ASSERT_TRUE(RunLoopUntil([&] { return window.Count(UN_FAILED) > 0; }));
    EXPECT_LT(timeGetTime() - cleared, 1000u);
    WaitForSingleObject(UpdateTestAccess::Thread(manager), INFINITE);
}

// All 600 entries name the same file, so the stop is checked between entries, not inside one
// digest.
TEST_F(ClientUpdateTest, AStopDuringVerificationEndsItAtTheNextFile)
{
    // 600 entries of one 4 MiB file take seconds to digest; the flag is cleared 600 ms after the
    // list was asked for.
    folder.WriteFile("Zorv_Data/big.dat", std::string(4 * 1024 * 1024, 'b'));
    std::string list;
    for (int i = 0; i < 600; ++i)
        list += "big.dat\t1\tx\t1\n";
    server.Route("/list/ExecutableFileList.txt", Reply::Body(list));
    UpdateTestAccess::FileListUrl(manager) = server.WideUrl(L"/list/");
    manager.StartWorker(window.hwnd, ClientUpdateThreadProc, ProgressReports::OffUntilSummary);
    ASSERT_TRUE(RunLoopUntil([&] { return server.RequestCount("/list/ExecutableFileList.txt") == 1; }));
    const auto clearAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    RunLoopUntil([&] { return std::chrono::steady_clock::now() >= clearAt; });
    UpdateTestAccess::Running(manager) = 0;
    DWORD cleared = timeGetTime();
    ASSERT_TRUE(RunLoopUntil([&] { return window.Count(UN_FAILED) > 0; }));
    EXPECT_LT(timeGetTime() - cleared, 1000u);
    WaitForSingleObject(UpdateTestAccess::Thread(manager), INFINITE);
    // The summary is still sent after a stop, ahead of UN_FAILED.
    EXPECT_EQ(window.Codes(), (std::vector<WPARAM>{UN_FILE_SUMMARY, UN_FAILED}));
    // Every entry is left; only those verified before the stop are counted.
    EXPECT_EQ(window.received[0].summary.nFileCount, 600u);
    EXPECT_GT(window.received[0].summary.nTotalSize, 0u);
    // Each entry lists size 1 and digest "x", so the total equals the number verified before the
    // stop, between 1 and 599.
    EXPECT_LT(window.received[0].summary.nTotalSize, 600u);
}

TEST_F(ClientUpdateTest, VerificationTakesTimeInProportionToTheEntries)
{
    // Entries naming 100 current files, every tenth one a missing file. Ten times the entries take
    // about ten times as long; dropping the current ones one at a time would take about a hundred
    // times as long.
    for (int i = 0; i < 100; ++i)
        folder.WriteFile("Zorv_Data/f" + std::to_string(i), "abc");
    // Every tenth entry names a missing file with size i; the rest name one of the 100 current
    // files and are dropped.
    auto entries = [](size_t count) {
        std::vector<FileListEntry> list;
        for (size_t i = 0; i < count; ++i) {
            bool missing = i % 10 == 0;
            std::string name = missing ? "missing" + std::to_string(i) : "f" + std::to_string(i % 100);
            std::string size = missing ? std::to_string(i) : "1000000";
            list.push_back(FileListEntry::Parse(Utf8ToWide(name + "\t1\t" + kAbcDigest + "\t" + size)));
        }
        return list;
    };
    UpdateTestAccess::Prepare(manager, window.hwnd);
    // total is passed by reference; the 200,000 loop does not reset it between rounds, so the
    // final check holds only if VerifyLocalFiles sets it rather than adds to it.
    auto seconds = [&](std::vector<FileListEntry>& list, ULONGLONG& total) {
        auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(manager.VerifyLocalFiles(list, total));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    constexpr size_t kFew = 20000;
    constexpr size_t kMany = 200000;
    // The best of two rounds each: the first warms the caches, and a busy moment of the machine
    // slows one round, not both.
    double few = 1e300;
    for (int round = 0; round < 2; ++round) {
        std::vector<FileListEntry> list = entries(kFew);
        ULONGLONG total = 0;
        few = std::min(few, seconds(list, total));
    }
    std::vector<FileListEntry> list;
    ULONGLONG total = 0;
    double many = 1e300;
    for (int round = 0; round < 2; ++round) {
        list = entries(kMany);
        many = std::min(many, seconds(list, total));
    }
    // Ten times the entries may take at most 30 times as long, far from the 100 times that
    // removing entries one at a time would cost.
    EXPECT_LT(many, 30 * few) << "20,000 entries: " << few << " s, 200,000: " << many << " s";

    // The missing ones stay, in their order, and only they are counted.
    ASSERT_EQ(list.size(), kMany / 10);
    size_t inPlace = 0;
    // Entry k must be "missing" + 10k, so the kept entries are in their listed order.
    while (inPlace < list.size() && list[inPlace].strPath == "missing" + std::to_string(inPlace * 10))
        ++inPlace;
    EXPECT_EQ(inPlace, list.size());
    // The kept sizes are 0, 10, 20 … up to 10 × (n - 1); with n = 20,000 that is 10 × 19,999 ×
    // 20,000 / 2 = 1,999,900,000.
    EXPECT_EQ(total, 10 * (list.size() - 1) * list.size() / 2);
}

}  // namespace
