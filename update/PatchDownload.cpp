// The patch download and the client update worker.
#include <optional>
#include <string>
#include <vector>

#include "platform/win/FileSystem.h"
#include "platform/win/FolderLock.h"
#include "platform/win/Text.h"
#include "update/CUpdateManager.h"

bool CUpdateManager::DownloadFiles()
{
    if (!m_bRunning)
        return false;
    for (const FileListEntry& entry : m_files) {
        CString url;
        url.Format(L"%s%d/%s/%s", m_strPatchUrl.GetString(), entry.nVersion, kClientDataFolder, entry.Path().GetString());
        CString localPath = entry.LocalPath();
        // Refused before any folder is made and any request goes out.
        if (!FileListEntry::IsInsideGameFolder(localPath) || !FileListEntry::FitsFileSystem(localPath)) {
            CHttpDownloader::ShowOpenFileError(localPath);
            return false;
        }
        int lastSeparator = localPath.ReverseFind(L'\\');
        if (lastSeparator >= 0)
            EnsureDirectory(localPath.Left(lastSeparator));
        if (!DownloadToFile(url, localPath))
            return false;
        m_nTotalDone += m_downloader.ContentLength();
        SendProgress(m_nTotalDone, static_cast<ULONGLONG>(entry.nSize), static_cast<ULONGLONG>(entry.nSize));
    }
    return true;
}

void CUpdateManager::EnsureDirectory(const CString& folder)
{
    // A folder the file system cannot take is not made, nor any of its parents.
    if (!FileListEntry::FitsFileSystem(folder))
        return;
    // The folder as the file functions see it, "." and ".." folded away: many texts name one
    // folder, and the set knows it once.
    std::string path = NativePath(folder);
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // Climb from the folder through its parents (the text before each last "/") to the first
    // that is known or exists, then make the missing ones from the top down. The set learns the
    // folder and the one that ended the climb, so a sibling folder's climb ends at once.
    const std::optional<size_t> known = m_createdDirs.LongestKnown(path);
    if (known == path.size())
        return;
    std::vector<size_t> missing;  // lengths of the folders to make, deepest first
    for (size_t end = path.size(); end != known;) {
        if (PathFileExistsW(CString(Utf8ToWide(path.substr(0, end))))) {
            m_createdDirs.Insert(path.substr(0, end));
            break;
        }
        missing.push_back(end);
        size_t separator = end == 0 ? std::string::npos : path.rfind('/', end - 1);
        if (separator == std::string::npos)
            break;
        end = separator;
    }
    for (auto end = missing.rbegin(); end != missing.rend(); ++end)
        CreateDirectoryW(CString(Utf8ToWide(path.substr(0, *end))), nullptr);
    m_createdDirs.Insert(path);
}

unsigned ClientUpdateThreadProc(void* argument)
{
    auto* manager = static_cast<CUpdateManager*>(argument);
    // One client update at a time in a game folder, until its last notice: another launcher's
    // never rewrites a file this one fetched while its game starts on it.
    if (!manager->LockGameFolder() || !manager->CheckClientFiles() || !manager->DownloadFiles()) {
        manager->m_gameFolder.Release();
        manager->Send(UN_FAILED);
        return 0;
    }
    if (!manager->m_files.empty())
        manager->PostFilesDone();
    return 0;
}
