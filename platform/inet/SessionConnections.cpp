/*
 * Builds the libcurl share handle that a session's transfers use to pool connections, TLS sessions
 * and name lookups. Each kind of shared data gets its own mutex, taken through the Lock and Unlock
 * callbacks. libcurl's global setup runs once per process before the first share handle is made.
 * The ServerTrust is built lazily, on the first Trust call.
 */
#include "platform/inet/SessionConnections.h"

#include "platform/inet/CInternetException.h"

namespace {

void InitialiseCurlOnce()
{
    // Thread-safe by the rules of local statics; libcurl is never shut down again.
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)initialised;
}

}  // namespace

SessionConnections::SessionConnections()
{
    InitialiseCurlOnce();
    m_share.reset(curl_share_init());
    bool ready = m_share != nullptr;
    // A failed step leaves ready false, and the && skips every later setopt, so the single check
    // below covers all of them.
    for (curl_lock_data shared : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_DNS})
        ready = ready && curl_share_setopt(m_share.get(), CURLSHOPT_SHARE, shared) == CURLSHE_OK;
    ready = ready && curl_share_setopt(m_share.get(), CURLSHOPT_LOCKFUNC, &SessionConnections::Lock) == CURLSHE_OK &&
            curl_share_setopt(m_share.get(), CURLSHOPT_UNLOCKFUNC, &SessionConnections::Unlock) == CURLSHE_OK &&
            curl_share_setopt(m_share.get(), CURLSHOPT_USERDATA, this) == CURLSHE_OK;
    if (!ready)
        throw CInternetException(ERROR_INTERNET_INTERNAL_ERROR, L"The transfer library could not be started.");
}

const ServerTrust& SessionConnections::Trust()
{
    // call_once makes threads that arrive together wait until the store exists; every later call
    // returns the same object.
    std::call_once(m_trustRead, [this] { m_trust = std::make_unique<ServerTrust>(); });
    return *m_trust;
}

void SessionConnections::Lock(CURL*, curl_lock_data data, curl_lock_access, void* self)
{
    static_cast<SessionConnections*>(self)->m_locks.at(data).lock();
}

void SessionConnections::Unlock(CURL*, curl_lock_data data, void* self)
{
    static_cast<SessionConnections*>(self)->m_locks.at(data).unlock();
}
