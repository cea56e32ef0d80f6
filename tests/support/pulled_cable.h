#pragma once
// A workstation on a network of its own (a namespace joined to this host
// by a cable, veth), whose cable can be pulled: the host's end goes down, and
// whatever the workstation sends is lost without a word back.
// A thread that joins it connects over the cable. Making the network takes
// root and iproute2; ready() says whether it could be made.

#include <QString>
#include <QStringList>

class PulledCable {
public:
    PulledCable();
    ~PulledCable();
    PulledCable(const PulledCable &) = delete;
    PulledCable &operator=(const PulledCable &) = delete;
    bool ready() const { return m_ready; }
    QString hostAddress() const { return m_hostAddress; }
    // The calling thread joins the workstation's network: its connections go
    // over the cable.
    bool join() const;
    void pull();

private:
    static bool ip(const QStringList &args);
    QString m_ns, m_host, m_hostAddress;
    bool m_ready = false;
};
