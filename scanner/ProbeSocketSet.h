#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace qv {

// Index of an element of the probe set. Element 0 is permanent and never connected; probes take
// indices from 1 upwards. The indices are 64 bits wide so that no run, however large its range and
// however many games are ticked, ever runs out of them.
using ProbeIndex = std::int64_t;

enum class ProbeProtocol : std::int32_t { Tcp = 0 };

// The indexed set of TCP socket objects that the scanner launches its probes with (`Winsock1`).
// The scanner examines no result of these operations; every one of them must be safe to call with
// any argument.
class ProbeSocketSet {
public:
    virtual ~ProbeSocketSet() = default;

    // Creates a new, unconnected socket object at index k, which must not exist yet.
    virtual void Load(ProbeIndex k) = 0;
    // Closes and removes element k at once; a pending attempt is abandoned and raises nothing.
    // Element 0 and elements that do not exist are left alone.
    virtual void Unload(ProbeIndex k) = 0;
    virtual bool Exists(ProbeIndex k) const = 0;
    // The largest index among the existing elements; 0 while only element 0 exists.
    virtual ProbeIndex UBound() const = 0;

    // The protocol of a new probe, set before it connects (the control's property 3). TCP, 0, is
    // the only protocol the scanner speaks.
    virtual void SetProtocol(ProbeIndex k, ProbeProtocol protocol) = 0;
    // Starts a TCP connection attempt and returns at once. A host that is not a dotted-quad IPv4
    // address, or a port that is not a whole number from 1 to 65535, starts nothing.
    virtual void Connect(ProbeIndex k, const QString& host, const QString& port) = 0;
    // How long an attempt started from now on may go unaccepted before it is given up, as if
    // refused; 0 or less leaves it to the system's own retries. The window sweeps only while its
    // scan loop runs, so this alone ends the attempts of a run's last positions and those left
    // behind by Cancel. A set whose attempts cannot be bounded ignores it.
    virtual void SetAttemptTimeout(std::int64_t milliseconds) { (void)milliseconds; }
    virtual void Close(ProbeIndex k) = 0;

    virtual QString Tag(ProbeIndex k) const = 0;
    virtual void SetTag(ProbeIndex k, const QString& tag) = 0;

    // The peer's address as dotted decimal text, once the element's attempt was accepted.
    virtual QString RemoteHostIP(ProbeIndex k) const = 0;
    // The machine's own IPv4 address as dotted decimal text (read from element 0).
    virtual QString LocalIP() const = 0;

    // Raised from the event loop when element k's attempt has been accepted.
    std::function<void(ProbeIndex k)> onConnect;

    // Room for attempts in flight. Each attempt holds a descriptor until it completes, so the scan
    // waits for room rather than lose a probe to a full descriptor table.
    virtual std::int64_t AttemptsInFlight() const = 0;
    virtual std::int64_t AttemptCapacity() const = 0;
    // Blocks until some attempt has an outcome to report or `milliseconds` have passed. The outcome
    // itself is reported by the event loop, not here.
    virtual void WaitForActivity(int milliseconds) = 0;
};

}  // namespace qv
