/*
 * Builds the canned answers a test server gives. Each static constructor starts a Reply of one
 * kind: a body with a status, a generated body of a set length, a reset, a hangup, raw bytes or a
 * tunnel. The members that return *this set the options on top of it: headers, chunking, a cut,
 * stalls and trickles. They chain, as in Reply::Page(html).Header(name, value).CutAfter(100).
 */
#include "tests/support/Reply.h"

#include <string>

Reply Reply::Body(std::string body, int status)
{
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

Reply Reply::Page(std::string html)
{
    // The status is Body's default from the header. Content-Type is appended like any header, so a
    // later Header call with the same name adds a second entry and does not replace it.
    return Body(std::move(html)).Header("Content-Type", "text/html; charset=utf-8");
}

Reply Reply::Status(int status)
{
    return Body("", status);
}

Reply Reply::Redirect(std::string location, int status)
{
    // A redirect has an empty body and only the Location header. The status is left to the caller.
    return Status(status).Header("Location", std::move(location));
}

Reply Reply::Generated(std::uint64_t length)
{
    Reply reply;
    reply.generated = true;
    reply.generatedLength = length;
    return reply;
}

Reply Reply::Filled(std::uint64_t length, char byte)
{
    // Filled and Repeated both start from Generated, so generatedLength sets the size. Filled
    // leaves body empty.
    Reply reply = Generated(length);
    reply.filled = true;
    reply.fillByte = byte;
    return reply;
}

Reply Reply::Repeated(std::string piece, std::uint64_t length)
{
    Reply reply = Generated(length);
    reply.repeated = true;
    // Here body holds only the piece, not the content: Repeated("ab", 5) keeps body "ab" and
    // generatedLength 5.
    reply.body = std::move(piece);
    return reply;
}

Reply Reply::Reset()
{
    Reply reply;
    reply.kind = Kind::Reset;
    return reply;
}

Reply Reply::Hangup()
{
    Reply reply;
    reply.kind = Kind::Hangup;
    return reply;
}

Reply Reply::Raw(std::string bytes)
{
    Reply reply;
    reply.kind = Kind::Raw;
    reply.body = std::move(bytes);
    return reply;
}

Reply Reply::Tunnel(int port)
{
    Reply reply;
    reply.kind = Kind::Tunnel;
    reply.tunnelPort = port;
    return reply;
}

Reply& Reply::Header(std::string name, std::string value)
{
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

Reply& Reply::Chunked()
{
    chunked = true;
    return *this;
}

Reply& Reply::CutAfter(std::uint64_t bytes)
{
    // The flag is set next to the count, so CutAfter(0) is still a cut and differs from having
    // none.
    cut = true;
    cutAfter = bytes;
    return *this;
}

Reply& Reply::StallBeforeHeaders(std::chrono::milliseconds duration)
{
    stallBeforeHeaders = duration;
    return *this;
}

Reply& Reply::StallAfter(std::uint64_t bytes, std::chrono::milliseconds duration)
{
    stallInBody = true;
    stallAfterBytes = bytes;
    stallInBodyDuration = duration;
    return *this;
}

Reply& Reply::TrickleHeaders(std::chrono::milliseconds interval, int fillerLines)
{
    // Fillers are numbered from 1 and come after the headers already set. For example, 3 adds
    // X-Filler-1: 1 through X-Filler-3: 3, and 0 adds none.
    for (int i = 1; i <= fillerLines; ++i)
        Header("X-Filler-" + std::to_string(i), std::to_string(i));
    headerTrickle = interval;
    return *this;
}

Reply& Reply::TrickleBody(std::chrono::milliseconds interval, std::uint64_t bytesPerStep)
{
    bodyTrickle = interval;
    bodyTrickleBytes = bytesPerStep;
    return *this;
}
