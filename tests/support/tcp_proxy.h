#pragma once
// A stand-in for the network between a workstation and the test server: a
// TCP port on 127.0.0.1 that forwards every connection to the server, and
// can cut them all (as a server restart does), refuse new ones (a server
// that is down), or go on holding them while it forwards nothing (a cable
// pulled: no reset is ever sent).

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TcpProxy {
public:
    // Forwards to the server whose libpq connection text is `conninfo`,
    // listening on `address` (an IPv4 address of this host).
    explicit TcpProxy(const QString &conninfo, const QString &address = QStringLiteral("127.0.0.1"));
    ~TcpProxy();
    TcpProxy(const TcpProxy &) = delete;
    TcpProxy &operator=(const TcpProxy &) = delete;

    // `conninfo` with the proxy as its host and port.
    QString conninfo() const;
    // The port it listens on.
    int port() const { return m_port; }

    // Closes every connection both ways at once.
    void cutAll();
    // New connections are refused (true) or taken again (false).
    void refuse(bool refusing);
    // Forwards nothing further either way on the connections open now, and
    // holds them open.
    void stopForwarding();
    // A connection made from now on forwards nothing for its first `ms` (a
    // slow way to the server for a new connection; 0: none).
    void delayNew(int ms) { m_newDelayMs = ms; }
    // Every connection carries no more than `bytesPerSecond` each way from
    // now on, as a slow line would (0: as fast as it goes).
    void slowTo(int bytesPerSecond) { m_bytesPerSecond = bytesPerSecond; }
    // Connections accepted so far.
    int accepted() const { return m_accepted.load(); }

private:
    struct Link;
    void listen();
    void acceptLoop();
    void forward(std::shared_ptr<Link> link);

    QString m_conninfo;
    QString m_address;
    QString m_serverHost;  // a folder (its socket) or a host name
    int m_serverPort = 0;
    int m_port = 0;
    std::atomic<int> m_listener{-1};
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_refusing{false};
    std::atomic<int> m_accepted{0};
    std::atomic<int> m_newDelayMs{0};
    std::atomic<int> m_bytesPerSecond{0};
    std::mutex m_lock;
    std::vector<std::shared_ptr<Link>> m_links;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};
