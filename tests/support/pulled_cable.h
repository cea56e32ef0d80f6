#pragma once
// A workstation on a network of its own (a namespace joined to this host
// by a cable, veth), whose cable can be pulled: the host's end goes down, and
// whatever the workstation sends is lost without a word back.
// A thread that joins it connects over the cable. Making the network takes
// root and iproute2; ready() says whether it could be made.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "platform/db/db_error.h"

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

// What became of a call made on a workstation connected over the cable (to a
// server at conninfo, which must be reached through cable.hostAddress()),
// the cable pulled once its connection stood: whether it got that far, the
// error the call ended in and how long it took.
struct CallOverAPulledCable {
    bool joined = false;
    std::optional<DbError> error;
    qint64 ms = -1;
};
CallOverAPulledCable callOverAPulledCable(PulledCable &cable, const QString &conninfo,
                                          const std::function<void()> &action);
