/*
 * Puts one accepted socket, and a TLS session on it when a context is given, behind Read and Write
 * that act the same either way. The constructor only binds the session to the descriptor, and
 * SSL_accept runs in Handshake. Close ends the connection in order, Reset makes the final close
 * send RST, and Interrupt, called from another thread, wakes a blocked call. Relay pumps bytes
 * between this connection and another socket until one of them ends.
 */
#include "tests/support/ServerConnection.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

ServerConnection::ServerConnection(int socket, SSL_CTX* tls) : m_socket(socket)
{
    if (tls) {
        m_tls = SSL_new(tls);
        if (m_tls)
            SSL_set_fd(m_tls, m_socket.Get());
    }
}

ServerConnection::~ServerConnection()
{
    if (m_tls)
        SSL_free(m_tls);
}

bool ServerConnection::Handshake()
{
    // SSL_accept returns 1 only for a completed handshake. Failure or a peer that closes gives
    // false.
    return !m_tls || SSL_accept(m_tls) == 1;
}

std::size_t ServerConnection::Read(char* buffer, std::size_t size)
{
    if (m_tls) {
        int n = SSL_read(m_tls, buffer, static_cast<int>(size));
        // An SSL_read error and a clean close both become 0, the same as recv's end of stream.
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    for (;;) {
        ssize_t n = ::recv(m_socket.Get(), buffer, size, 0);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        // Only a signal interruption is retried. Any other recv error is reported as 0.
        if (errno != EINTR)
            return 0;
    }
}

bool ServerConnection::Write(std::string_view bytes)
{
    while (!bytes.empty()) {
        if (m_tls) {
            int n = SSL_write(m_tls, bytes.data(), static_cast<int>(bytes.size()));
            if (n <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        // MSG_NOSIGNAL stops a write to a closed peer from raising SIGPIPE. The write fails
        // instead, and this returns false.
        ssize_t n = ::send(m_socket.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void ServerConnection::Close()
{
    if (m_tls)
        SSL_shutdown(m_tls);
    ::shutdown(m_socket.Get(), SHUT_WR);
}

void ServerConnection::Reset()
{
    // Linger on with a zero timeout makes the descriptor's close drop unsent data and send RST.
    linger immediately{1, 0};
    setsockopt(m_socket.Get(), SOL_SOCKET, SO_LINGER, &immediately, sizeof immediately);
}

void ServerConnection::Interrupt()
{
    ::shutdown(m_socket.Get(), SHUT_RDWR);
}

void ServerConnection::Relay(int socket)
{
    char buffer[16 * 1024];
    for (;;) {
        // Bytes OpenSSL already holds do not make the socket readable.
        bool held = m_tls && SSL_pending(m_tls) > 0;
        pollfd watched[2] = {{m_socket.Get(), POLLIN, 0}, {socket, POLLIN, 0}};
        // When poll is skipped, revents stays 0 from the initializer, so only the TLS side is
        // served this round.
        if (!held && ::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (held || watched[0].revents) {
            std::size_t n = Read(buffer, sizeof buffer);
            // A short send to the other socket ends the relay; the rest is not retried.
            if (n == 0 || ::send(socket, buffer, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n))
                return;
        }
        if (watched[1].revents) {
            ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
            if (n <= 0 || !Write(std::string_view(buffer, static_cast<std::size_t>(n))))
                return;
        }
    }
}
