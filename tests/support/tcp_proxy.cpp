/*
 * Stands between a libpq client and the PostgreSQL server and passes bytes both ways, so a test
 * can cut, freeze, delay, slow or refuse connections. One thread accepts; each accepted connection
 * gets a Link with its two sockets and a thread that forwards between them. The test's calls act
 * from outside, through atomic values the threads look at again every few milliseconds and through
 * the list of links, which m_lock guards. A cut only shuts sockets down; the forwarding thread
 * notices and leaves by itself.
 */
#include "tests/support/tcp_proxy.h"

#include <algorithm>
#include <chrono>

#include <libpq-fe.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

// Shared by the list of links and the forwarding thread, so the sockets stay open until both have
// let go. A socket of -1 is none. The frozen flag is atomic because the test's thread sets it
// while the forwarding thread reads it.
struct TcpProxy::Link {
    int client = -1;
    int server = -1;
    std::atomic<bool> frozen{false};
    ~Link();
};

namespace {

void closeBoth(int a, int b)
{
    if (a >= 0)
        ::close(a);
    if (b >= 0)
        ::close(b);
}

int connectTo(const QString &host, int port)
{
    // As in libpq, a host starting with a slash is the directory of a Unix socket whose name ends
    // in the port: /tmp and 5432 give /tmp/.s.PGSQL.5432.
    if (host.startsWith(QLatin1Char('/'))) {
        const QByteArray path = (host + QStringLiteral("/.s.PGSQL.%1").arg(port)).toLocal8Bit();
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path.constData(), sizeof a.sun_path - 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    // inet_pton reads dotted numbers and looks up no names, so localhost is translated here;
    // another host name ends in -1.
    const QByteArray name = host == QLatin1String("localhost") || host.isEmpty() ? QByteArray("127.0.0.1")
                                                                                 : host.toLatin1();
    if (::inet_pton(AF_INET, name.constData(), &a.sin_addr) != 1)
        return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

} // namespace

TcpProxy::Link::~Link() { closeBoth(client, server); }

TcpProxy::TcpProxy(const QString &conninfo, const QString &address) : m_conninfo(conninfo), m_address(address)
{
    // A trial connection lets libpq work out host and port, defaults included, and shows at once
    // whether the server can be reached.
    PGconn *c = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        // Copied before PQfinish, which frees the text.
        const std::string why = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("the proxy cannot reach the server: " + why);
    }
    m_serverHost = QString::fromUtf8(PQhost(c));
    m_serverPort = QByteArray(PQport(c)).toInt();
    PQfinish(c);
    // Listens before the thread starts: the port is then known when the constructor returns, and a
    // failure throws with no thread running.
    listen();
    m_acceptor = std::thread([this] { acceptLoop(); });
}

TcpProxy::~TcpProxy()
{
    m_stopping = true;
    cutAll();
    // The acceptor is joined before the list of threads is walked, since it is the one that adds
    // to it.
    if (m_acceptor.joinable())
        m_acceptor.join();
    const int l = m_listener.exchange(-1);
    if (l >= 0)
        ::close(l);
    for (std::thread &t : m_threads)
        if (t.joinable())
            t.join();
}

QString TcpProxy::conninfo() const
{
    // libpq takes the last of a repeated keyword.
    return m_conninfo + QStringLiteral(" host=%1 hostaddr=%1 port=%2").arg(m_address).arg(m_port);
}

void TcpProxy::listen()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Lets a later call bind the same port while old connections on it are still in TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(m_port));
    ::inet_pton(AF_INET, m_address.toLatin1().constData(), &a.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        throw std::runtime_error("the proxy cannot listen");
    }
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &length);
    // With port 0 the system picks a free one; the number read back here is kept, so listening
    // again after a refusal uses the same port and conninfo() stays right.
    m_port = ntohs(a.sin_port);
    // Set last, so the acceptor only ever sees a socket that already listens.
    m_listener = fd;
}

void TcpProxy::acceptLoop()
{
    while (!m_stopping) {
        const int l = m_listener.load();
        // No listener while connections are refused: look again in 10 ms.
        if (l < 0) {
            ::usleep(10000);
            continue;
        }
        // Polls for 50 ms at a time, because a blocking accept would not notice that the proxy is
        // stopping.
        pollfd p{l, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0 || !(p.revents & POLLIN))
            continue;
        const int client = ::accept(l, nullptr, nullptr);
        if (client < 0)
            continue;
        auto link = std::make_shared<Link>();
        link->client = client;
        link->server = connectTo(m_serverHost, m_serverPort);
        if (link->server < 0) {
            ::close(client);
            continue;
        }
        ++m_accepted;
        std::lock_guard<std::mutex> held(m_lock);
        m_links.push_back(link);
        // The delay is read once, at the accept, so changing it affects later connections only.
        // The client is already connected meanwhile; its first bytes just wait.
        m_threads.emplace_back([this, link, delay = m_newDelayMs.load()] {
            // A proxy going away cuts a delay short.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay);
            while (delay > 0 && !m_stopping.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            forward(link);
        });
    }
}

void TcpProxy::forward(std::shared_ptr<Link> link)
{
    char buffer[16384];
    for (;;) {
        if (link->frozen) {
            // Held open, forwarding nothing: only a cut ends it.
            pollfd p[2] = {{link->client, 0, 0}, {link->server, 0, 0}};
            ::poll(p, 2, 50);
            if ((p[0].revents | p[1].revents) & (POLLHUP | POLLERR | POLLNVAL))
                break;
            continue;
        }
        pollfd p[2] = {{link->client, POLLIN, 0}, {link->server, POLLIN, 0}};
        if (::poll(p, 2, 50) < 0)
            break;
        bool ended = false;
        for (int i = 0; i < 2 && !ended; ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            // A slow line carries a twentieth of a second's worth at a time.
            const int rate = m_bytesPerSecond.load();
            // At 1000 bytes a second this is 50 bytes a turn, followed by a pause of 50 ms; at 10
            // a second the division gives 0, which is raised to 1 so that recv still asks for
            // something.
            const size_t most = rate > 0 ? std::clamp<size_t>(size_t(rate) / 20, 1, sizeof buffer) : sizeof buffer;
            const ssize_t n = ::recv(p[i].fd, buffer, most, 0);
            // An end or error on one side ends the whole link, both directions.
            if (n <= 0) {
                ended = true;
                break;
            }
            const int to = i == 0 ? link->server : link->client;
            // send may take less than it was given, so the rest is offered again. MSG_NOSIGNAL
            // turns a closed peer into an error instead of a SIGPIPE that would end the test
            // program.
            for (ssize_t sent = 0; sent < n;) {
                const ssize_t k = ::send(to, buffer + sent, size_t(n - sent), MSG_NOSIGNAL);
                if (k <= 0) {
                    ended = true;
                    break;
                }
                sent += k;
            }
            if (rate > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(qint64(n) * 1000000 / rate));
        }
        if (ended)
            break;
    }
    ::shutdown(link->client, SHUT_RDWR);
    ::shutdown(link->server, SHUT_RDWR);
}

void TcpProxy::cutAll()
{
    // Shutting down wakes the forwarding thread, frozen or not, while the descriptors stay taken,
    // so their numbers cannot pass to another socket still in use there. New connections are
    // accepted as before.
    std::lock_guard<std::mutex> held(m_lock);
    for (const auto &link : m_links) {
        ::shutdown(link->client, SHUT_RDWR);
        ::shutdown(link->server, SHUT_RDWR);
    }
}

void TcpProxy::refuse(bool refusing)
{
    // The exchange gives the former state, so a repeated call does nothing; otherwise a second
    // refuse(false) would try to bind the port again.
    if (refusing == m_refusing.exchange(refusing))
        return;
    if (refusing) {
        const int l = m_listener.exchange(-1);
        if (l >= 0)
            ::close(l);
    } else {
        listen();
    }
}

void TcpProxy::stopForwarding()
{
    std::lock_guard<std::mutex> held(m_lock);
    // Freezes the connections there are now; one accepted later starts unfrozen.
    for (const auto &link : m_links)
        link->frozen = true;
}
