/*
 * Runs the update transfers on a worker thread and reports to a window with WM_UPDATE_NOTIFY.
 * StartWorker records the window and sets the running flag, then starts the thread with this
 * object as its argument. Each transfer goes through Retrying, which repeats one attempt while the
 * flag stays set. The running flag is the one shared stop signal, checked by the downloader's stop
 * condition, the retry loop and every read loop. Downloader progress arrives through
 * DownloadProgressCallback, which is gated by the progress flag.
 */
#include "update/CUpdateManager.h"

#include "platform/inet/CInternetSession.h"
#include "platform/win/Threads.h"
#include "platform/win/MessageSend.h"

// During its reads the downloader calls DownloadProgressCallback with this object as the context.
CUpdateManager::CUpdateManager() : m_downloader(DownloadProgressCallback, this)
{
    RegisterUpdateNotifyRecords();
    // A cleared running flag ends a transfer that waits on the network.
    m_downloader.SetStopCondition([this] { return m_bRunning == 0; });
}

CUpdateManager::~CUpdateManager()
{
    if (m_hThread) {
        DWORD exitCode = 0;
        // Only a thread that is still running is stopped. Clearing the flag ends its loops and its
        // transfer, and the wait keeps the members it uses alive until it returns.
        if (GetExitCodeThread(m_hThread, &exitCode) && exitCode == STILL_ACTIVE) {
            m_bRunning = 0;
            WaitForSingleObject(m_hThread, INFINITE);
        }
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
}

void CUpdateManager::StartWorker(HWND window, ThreadProcedure procedure, ProgressReports reports)
{
    m_hNotifyWnd = window;
    m_bRunning = 1;
    // On leaves the flag unchanged, so reports that were turned off stay off until
    // TurnProgressReportsOn.
    if (reports == ProgressReports::OffUntilSummary)
        m_bReportProgress = false;
    if (m_hThread)
        CloseHandle(m_hThread);
    // _beginthreadex returns 0 on failure, which becomes a null handle here.
    m_hThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, procedure, this, 0, nullptr));
    // Without a worker the window ends as after a failed one.
    if (!m_hThread)
        Post(UN_FAILED);
}

void CUpdateManager::Send(UpdateNotifyCode code, LPARAM record)
{
    // SendMessageW blocks the worker until the window's handler returns.
    SendMessageW(m_hNotifyWnd, WM_UPDATE_NOTIFY, code, record);
}

void CUpdateManager::Post(UpdateNotifyCode code)
{
    // Posting does not wait, so the lParam is always 0 and carries no record.
    PostMessageW(m_hNotifyWnd, WM_UPDATE_NOTIFY, code, 0);
}

void CUpdateManager::PostFilesDone()
{
    // The folder is released first, so a game the window starts on this notice never finds it
    // held.
    m_gameFolder.Release();
    Post(UN_FILES_DONE);
}

void CUpdateManager::SendProgress(ULONGLONG totalDone, ULONGLONG fileSize, ULONGLONG fileDone)
{
    // Each report gets a new record holding the run's total size, passed in lParam.
    auto* record = new UpdateProgressInfo{m_nTotalSize, totalDone, fileSize, fileDone};
    Send(UN_PROGRESS, reinterpret_cast<LPARAM>(record));
}

void DownloadProgressCallback(void* context, CHttpDownloader* downloader)
{
    auto* manager = static_cast<CUpdateManager*>(context);
    // While reports are off, as in the client update before its summary is handled, nothing is
    // sent.
    if (!manager->m_bReportProgress)
        return;
    ULONGLONG received = downloader->Received();
    // Overall progress is the bytes of finished files plus this file's received bytes, so 3,000
    // done plus 500 received gives 3,500.
    manager->SendProgress(manager->m_nTotalDone + received, downloader->ContentLength(), received);
}

template <class Attempt>
bool CUpdateManager::Retrying(Attempt attempt)
{
    if (!m_bRunning)
        return false;
    m_nRetry = 0;
    for (;;) {
        // Only the last attempt shows the box of an internet failure.
        int result = attempt(m_nRetry >= kAttempts - 1);
        // The loop stops on any result but kRetry, on a cleared flag, or at the last attempt. With
        // kAttempts 5, attempts 0 to 3 hide errors and attempt 4 shows them. Only kReady counts as
        // success.
        if (result != CHttpDownloader::kRetry || !m_bRunning || m_nRetry >= kAttempts - 1)
            return result == CHttpDownloader::kReady;
        ++m_nRetry;
        Sleep(kRetryPauseMilliseconds);
    }
}

bool CUpdateManager::DownloadToFile(LPCWSTR url, LPCWSTR localPath, ULONGLONG maxBytes)
{
    return Retrying([&](bool bShowErrors) {
        int opened = m_downloader.Open(url, localPath, INTERNET_FLAG_TRANSFER_BINARY, bShowErrors);
        if (opened != CHttpDownloader::kReady)
            return opened;
        int n;
        do {
            if (!m_bRunning)
                return CHttpDownloader::kFailed;
            n = m_downloader.ReadChunk(bShowErrors);
            // The limit is checked after each chunk, so at most one chunk past maxBytes is read.
            if (n > 0 && m_downloader.Received() > maxBytes)
                return CHttpDownloader::kFailed;
        } while (n > 0);
        // A negative read result becomes the attempt's result for Retrying to judge.
        if (n < 0)
            return n;
        // Success requires the local file to close with its data written; the response is closed
        // either way.
        bool written = m_downloader.CloseLocalFile();
        m_downloader.CloseResponse();
        return written ? CHttpDownloader::kReady : CHttpDownloader::kFailed;
    });
}

bool CUpdateManager::DownloadLines(LPCWSTR url, std::vector<CString>& lines, size_t keptLines)
{
    return Retrying([&](bool bShowErrors) {
        // Each attempt starts empty, so no lines from an earlier attempt remain.
        lines.clear();
        int opened = m_downloader.Open(url, nullptr, INTERNET_FLAG_TRANSFER_ASCII, bShowErrors);
        if (opened != CHttpDownloader::kReady)
            return opened;
        int c;
        for (size_t count = 0;; ++count) {
            if (!m_bRunning)
                return CHttpDownloader::kFailed;
            CString line;
            c = m_downloader.ReadLine(line, bShowErrors);
            if (c != CHttpDownloader::kReady)
                break;
            // Too many lines: unreadable, as a line too long is.
            if (count == kMaxListLines)
                return CHttpDownloader::kFailed;
            // Lines past keptLines are still read and counted, so the line limit sees them.
            if (lines.size() < keptLines)
                lines.push_back(std::move(line));
        }
        if (c == CHttpDownloader::kRetry)
            return c;
        // A read that failed with a box of its own is no complete list.
        if (m_downloader.LineReadFailed())
            return CHttpDownloader::kFailed;
        m_downloader.CloseLocalFile();
        m_downloader.CloseResponse();
        return CHttpDownloader::kReady;
    });
}
