// SessionConnections: what the requests of one CInternetSession share. One libcurl share handle
// keeps the kept-alive connections (reused only for the same host, port and scheme, and through
// the same proxy), the TLS sessions and the name lookups; the trusted authorities are read once,
// when the first certificate is judged. The session and each of its transfers hold it, so a
// response stays readable after its session was closed, and the idle connections close with the
// last holder.
#pragma once

#include <curl/curl.h>

#include <array>
#include <memory>
#include <mutex>

#include "platform/inet/ServerTrust.h"

class SessionConnections {
public:
    // Throws CInternetException when libcurl cannot make the share handle.
    SessionConnections();
    SessionConnections(const SessionConnections&) = delete;
    SessionConnections& operator=(const SessionConnections&) = delete;

    CURLSH* Share() const { return m_share.get(); }
    // Read on the first call, from whichever thread judges first.
    const ServerTrust& Trust();

private:
    struct ShareDeleter {
        void operator()(CURLSH* share) const { curl_share_cleanup(share); }
    };

    static void Lock(CURL* easy, curl_lock_data data, curl_lock_access access, void* self);
    static void Unlock(CURL* easy, curl_lock_data data, void* self);

    std::array<std::mutex, CURL_LOCK_DATA_LAST> m_locks;
    std::once_flag m_trustRead;
    std::unique_ptr<ServerTrust> m_trust;
    // Last: its connections go before the authorities their contexts judge by and the locks.
    std::unique_ptr<CURLSH, ShareDeleter> m_share;
};
