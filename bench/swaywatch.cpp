// SPDX-FileCopyrightText: 2026 UBEX Tool Maintainers <ubex-tool@maintainers.invalid>
// SPDX-License-Identifier: MIT

#include "swaywatch.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace bench {

namespace {

// sway's IPC: each message is "i3-ipc", the payload's length and the
// message type, both 32 bits in the host's order, then a JSON payload.
constexpr const char *Magic = "i3-ipc";
constexpr size_t MagicBytes = 6;
// 6 + 4 + 4 = 14 bytes, so a message's payload starts at offset 14.
constexpr size_t HeaderBytes = MagicBytes + 8;
constexpr uint32_t Subscribe = 2;
constexpr uint32_t WindowEvent = 0x80000003;

// The value of the first "key" in @p json as raw text: a quoted string
// without its quotes, or a number. sway's JSON puts a container's own
// fields before those of the containers inside it.
std::string field(const std::string &json, const char *key)
{
    // The quotes are part of the search, so looking for "pid" does not stop inside a longer key
    // that merely contains those letters.
    const std::string quoted = std::string("\"") + key + "\"";
    size_t at = json.find(quoted);
    if (at == std::string::npos)
        return {};
    at = json.find_first_not_of(" \t\n:", at + quoted.size());
    if (at == std::string::npos)
        return {};
    if (json[at] == '"') {
        const size_t end = json.find('"', at + 1);
        return end == std::string::npos ? std::string() : json.substr(at + 1, end - at - 1);
    }
    // A value that is neither a string nor a number, such as null, ends where it starts and gives
    // an empty text, which atol() in parse() turns into 0.
    const size_t end = json.find_first_not_of("-0123456789", at);
    return json.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

} // namespace

SwayWatch::SwayWatch(const std::string &socketPath)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path as long as sun_path is refused too, because the copy below needs one more byte for
    // the terminating NUL.
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path)
        die("no usable sway IPC socket in $SWAYSOCK");
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0 || connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        die("cannot connect to sway at " + socketPath);

    const std::string subscribe = R"(["window"])";
    std::string message = Magic;
    // The payload ["window"] is 10 bytes, so the whole message is 14 + 10 = 24 bytes.
    const uint32_t header[2] = {uint32_t(subscribe.size()), Subscribe};
    message.append(reinterpret_cast<const char *>(header), sizeof header);
    message += subscribe;
    if (write(m_fd, message.data(), message.size()) != ssize_t(message.size()))
        die("cannot subscribe to sway's window events");
    // The reply comes before any event.
    while (!m_reply) {
        char chunk[4096];
        const ssize_t n = read(m_fd, chunk, sizeof chunk);
        if (n <= 0)
            die("sway did not answer the subscription");
        m_buffer.append(chunk, size_t(n));
        // No process is awaited yet, so an event that arrives right behind the reply is consumed
        // without being recorded. A reply that came only in part stays in m_buffer for the next
        // round.
        parse(0, nullptr);
    }
    if (m_reply->find("true") == std::string::npos)
        die("sway refused the subscription: " + *m_reply);
    // Only now, since the loop above relies on read() blocking until the reply comes, while
    // readEvents() relies on EAGAIN to learn that the socket is empty.
    fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
}

SwayWatch::~SwayWatch()
{
    close(m_fd);
}

int SwayWatch::fd() const
{
    return m_fd;
}

// Empties the socket into m_buffer first and parses once at the end, so a message split over
// several reads is whole by then if its rest has arrived.
void SwayWatch::readEvents(pid_t pid, Mapped *mapped)
{
    for (;;) {
        char chunk[16384];
        const ssize_t n = read(m_fd, chunk, sizeof chunk);
        if (n > 0) {
            m_buffer.append(chunk, size_t(n));
            continue;
        }
        if (n == 0)
            die("lost the sway IPC connection");
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        die("reading sway's IPC failed");
    }
    parse(pid, mapped);
}

void SwayWatch::parse(pid_t pid, Mapped *mapped)
{
    // One time serves every message of this call, taken before the parsing so that its cost does
    // not enter the figure.
    const Clock::time_point at = Clock::now();
    while (m_buffer.size() >= HeaderBytes) {
        if (m_buffer.compare(0, MagicBytes, Magic) != 0)
            die("sway's IPC sent something that is not a message");
        uint32_t header[2];
        std::memcpy(header, m_buffer.data() + MagicBytes, sizeof header);
        // With a length of 300 and only 200 payload bytes buffered, nothing is removed: the next
        // call starts again at the same header.
        if (m_buffer.size() < HeaderBytes + header[0])
            return;
        const std::string payload = m_buffer.substr(HeaderBytes, header[0]);
        m_buffer.erase(0, HeaderBytes + header[0]);
        if (header[1] == Subscribe) {
            m_reply = payload;
        } else if (header[1] == WindowEvent && mapped && pid > 0 && !*mapped && field(payload, "change") == "new"
                   && std::atol(field(payload, "pid").c_str()) == pid) {
            *mapped = at;
        }
    }
}

} // namespace bench
