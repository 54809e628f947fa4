#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "net/NeighbourTable.h"
#include "net/RouteTable.h"

namespace qv {

// One engine's part of the namespace's neighbour table: the TCP probe set and the status
// queries' socket each keep one. It sorts addresses by the way the kernel reaches them, holds the
// table's room for every attempt open to an on-link address and gives it back when the attempt
// ends, reads the table again while a run waits for room, and passes on the table's word that
// nobody answered at an address, with the attempts that word ends.
//
// The routes and the neighbour entries change under a running scan; the kernel says so through
// two descriptors, which the owner watches in its own event source and hands back to ReadNotices.
class OnLinkShare : private NeighbourTable::Holder {
public:
    // An attempt or an ask, as its owner numbers it. Owners that need not tell their attempts to
    // one address apart may give them all the same number.
    using Attempt = std::int64_t;

    enum class Notice : std::uint8_t { Routes, Neighbours };

    OnLinkShare();
    ~OnLinkShare() override;
    OnLinkShare(const OnLinkShare&) = delete;
    OnLinkShare& operator=(const OnLinkShare&) = delete;

    bool OnLink(std::uint32_t address) { return routes_.Classify(address) == RouteKind::OnLink; }

    // Attempt `attempt` to on-link `address` (host byte order) starts or ends; while it is open it
    // holds the address's room in the table. Holding reads the table's notices first, so a notice
    // read from then on is newer than the attempt; one read now may end other attempts.
    void Hold(std::uint32_t address, Attempt attempt);
    void Release(std::uint32_t address, Attempt attempt);
    bool Holds(std::uint32_t address) const { return open_.count(address) != 0; }

    // True while the on-link addresses held, by every engine of the namespace, fill the share.
    bool Full() const { return neighbours_->Full(); }
    // Reads the table again if the last reading is older than a quarter of a second: a run held
    // by the table calls it while it waits, since entries of addresses that answered stay pinned
    // for up to three quarters of a minute and then free their room.
    void Refresh();
    // Whether an attempt to `address` may start now without going past the share. Addresses that
    // are not on the link, and those already held, take no more room.
    bool RoomFor(std::uint32_t address);
    // True once the kernel announced that a held address resolved.
    bool Resolved(std::uint32_t address) const { return neighbours_->Resolved(address); }

    // The descriptor that becomes readable when the kernel announces a change of that kind; -1
    // when such notices cannot be had.
    int NoticeDescriptor(Notice notice) const;
    void ReadNotices(Notice notice);

    // Told, once the notices are read, that nobody answered at `address`, with the attempts open
    // there. The owner ends them (and releases them here).
    std::function<void(std::uint32_t address, const std::vector<Attempt>& open)> onNobodyAnswered;

    const NeighbourTable& Neighbours() const { return *neighbours_; }

private:
    void NobodyAnswered(std::uint32_t address) override;

    RouteTable routes_;
    // Shared with the other engine of this namespace: a scan and a sweep keep to one share.
    std::shared_ptr<NeighbourTable> neighbours_;
    // The attempts open per on-link address.
    std::unordered_map<std::uint32_t, std::vector<Attempt>> open_;
};

}  // namespace qv
