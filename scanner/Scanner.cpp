#include "scanner/Scanner.h"

#include <QStringList>

#include "scanner/AddressRange.h"
#include "scanner/ProbeTag.h"

namespace qv {

namespace {

// How long the scan sleeps at a time while it waits for room under the descriptor cap.
constexpr int RoomWaitMilliseconds = 5;
// How long the wait for outstanding probes sleeps at most between two sweeps.
constexpr int DrainWaitMilliseconds = 20;

}  // namespace

Scanner::Scanner(ScannerForms& forms, ProbeSocketSet& probes, FoundServerList& foundServers,
                 const TickClock& clock)
    : forms_(forms), probes_(probes), foundServers_(foundServers), clock_(clock) {
    probes_.onConnect = [this](ProbeIndex p) { Winsock1_Connect(p); };
}

Scanner::~Scanner() {
    probes_.onConnect = nullptr;
}

void Scanner::Load() {
    SuggestRangeFromLocalAddress();
    BuildAddressList();
    ProbeTimeoutSeconds = DefaultProbeTimeoutSeconds;
}

void Scanner::BuildAddressList() {
    ++rebuilds_;
    addressList = AddressListFromBoxes(forms_);
}

void Scanner::SuggestRangeFromLocalAddress() {
    const QStringList parts = probes_.LocalIP().split(QLatin1Char('.'));
    // An address text without three numeric parts suggests nothing: the boxes keep their texts.
    if (parts.size() < 3) return;
    for (int p = 0; p < 3; ++p) {
        if (!ParseOctetBox(parts[p])) return;
    }
    const auto [from, to] = SuggestedThirdOctetWindow(*ParseOctetBox(parts[2]));
    // Octets 1 and 2 are the local ones, octet 3 a window around the local one; octet 4 keeps its
    // boxes.
    for (int octet = 0; octet < 2; ++octet) {
        forms_.SetOctetBoxText(FromBox[octet], parts[octet]);
        forms_.SetOctetBoxText(ToBox[octet], parts[octet]);
    }
    forms_.SetOctetBoxText(FromBox[2], QString::number(from));
    forms_.SetOctetBoxText(ToBox[2], QString::number(to));
}

std::pair<int, int> SuggestedThirdOctetWindow(std::int64_t v) {
    constexpr int HalfWidth = 5;  // half of a window ten wide: eleven values in all
    if (v <= HalfWidth) return {0, 2 * HalfWidth};
    if (v >= 255 - HalfWidth) return {255 - 2 * HalfWidth, 255};
    return {static_cast<int>(v) - HalfWidth, static_cast<int>(v) + HalfWidth};
}

void Scanner::Refresh() {
    if (ScanBusy) return;
    ScanBusy = true;
    CancelRequested = false;
    foundServers_.Clear();
    UnloadAllProbes();
    // The loop sweeps only every hundred positions, and not at all once the run has ended or
    // been cancelled: the window never destroys the last probes. The probe set has each attempt
    // given up at the same time-out, so none of them goes on sending SYNs or lists a server that
    // answers late.
    probes_.SetAttemptTimeout(static_cast<std::int64_t>(ProbeTimeoutSeconds) * 1000);

    SweepFrom = 1;
    Position lastSweepPosition = 0;
    const Position n = addressList.UBound();
    for (Position i = 1; i <= n; ++i) {
        forms_.LetEventsRun();
        if (CancelRequested) break;
        // An octet box edited during the run replaces the list; positions past the end of a
        // shorter list launch nothing but are still counted.
        const bool inList = i <= addressList.UBound();
        bool cancelledWhileWaiting = false;
        // The entry is written out once per position and shared by its games: no event can change
        // the list between two launches unless a wait for room let events run.
        QString target;
        bool targetRead = false;
        for (int j = 0; inList && j <= forms_.LastGameRow(); ++j) {
            if (forms_.GameTick(j) != TickState::Ticked) continue;
            const std::uint64_t stepsBefore = waitSteps_;
            if (!WaitForRoomForProbe()) {
                cancelledWhileWaiting = true;
                break;
            }
            if (!targetRead || waitSteps_ != stepsBefore) {
                target = addressList.At(i);
                targetRead = true;
            }
            LaunchProbe(target, j);
        }
        if (cancelledWhileWaiting) break;
        forms_.ShowProgress({i, probes_.UBound()});
        if (i - lastSweepPosition >= 100) {
            lastSweepPosition = i;
            SweepTimedOutProbes();
        }
    }
    ScanBusy = false;
}

bool Scanner::WaitForRoomForProbe() {
    // Every attempt in flight holds a descriptor. Rather than lose a probe to a full table, wait
    // for attempts to finish or time out, letting events run and sweeping meanwhile.
    while (probes_.AttemptsInFlight() >= probes_.AttemptCapacity()) {
        probes_.WaitForActivity(RoomWaitMilliseconds);
        ++waitSteps_;
        forms_.LetEventsRun();
        if (CancelRequested) return false;
        SweepTimedOutProbes();
    }
    return true;
}

void Scanner::LaunchProbe(const QString& target, int game) {
    const ProbeIndex k = probes_.UBound() + 1;
    probes_.Load(k);
    probes_.SetProtocol(k, ProbeProtocol::Tcp);
    probes_.Connect(k, target, forms_.GamePortText(game));
    const QString caption = forms_.GameCaption(game);
    const std::int32_t tick = clock_.GetTickCount();
    if (lastTag_.isNull() || tick != lastTagTick_ || caption != lastTagCaption_) {
        lastTag_ = MakeProbeTag(caption, tick);
        lastTagCaption_ = caption;
        lastTagTick_ = tick;
    }
    probes_.SetTag(k, lastTag_);
}

void Scanner::SweepTimedOutProbes() {
    const ProbeIndex highest = probes_.UBound();
    const std::uint32_t limit = static_cast<std::uint32_t>(ProbeTimeoutSeconds) * 1000u;
    for (ProbeIndex k = SweepFrom; k <= highest; ++k) {
        if (!probes_.Exists(k)) continue;
        const std::int32_t launched = ProbeTagTick(probes_.Tag(k));
        // Unsigned 32-bit difference: stays true when the counter wraps between launch and sweep.
        const std::uint32_t elapsed = static_cast<std::uint32_t>(clock_.GetTickCount()) -
                                      static_cast<std::uint32_t>(launched);
        if (elapsed <= limit) {
            SweepFrom = k;
            return;
        }
        probes_.Unload(k);
    }
    // Every probe from SweepFrom on is gone: the oldest probe that may still wait is the next one
    // launched, and it takes the index just above what is left.
    SweepFrom = probes_.UBound() + 1;
}

void Scanner::WaitForOutstandingProbes(const std::function<void()>& afterStep) {
    // The run ends right after its last position; attempts still in flight may yet be accepted.
    while (probes_.AttemptsInFlight() > 0) {
        probes_.WaitForActivity(DrainWaitMilliseconds);
        forms_.LetEventsRun();
        SweepTimedOutProbes();
        if (afterStep) afterStep();
    }
}

void Scanner::UnloadAllProbes() {
    const ProbeIndex highest = probes_.UBound();
    for (ProbeIndex k = 1; k <= highest; ++k) probes_.Unload(k);
}

void Scanner::Winsock1_Connect(ProbeIndex p) {
    AddFoundRow(foundServers_, probes_.Tag(p), probes_.RemoteHostIP(p));
    probes_.Close(p);
}

AddressList Scanner::ListedAddresses() const {
    std::vector<QString> entries;
    entries.reserve(static_cast<std::size_t>(foundServers_.Count()));
    for (int k = 1; k <= foundServers_.Count(); ++k) {
        entries.push_back(foundServers_.SubItem(k, IPSubItem));
    }
    return AddressList::FromEntries(std::move(entries));
}

void Scanner::QuickRefresh() {
    if (foundServers_.Count() == 0) return;
    const AddressList saved = addressList;
    addressList = ListedAddresses();
    const std::uint64_t rebuildsBefore = rebuilds_;
    Refresh();
    addressList = saved;
    // A box edited during the run changed the range: the restored copy would no longer match the
    // boxes, so build the list from them instead.
    if (rebuilds_ != rebuildsBefore) BuildAddressList();
}

}  // namespace qv
