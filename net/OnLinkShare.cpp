#include "net/OnLinkShare.h"

#include <algorithm>

namespace qv {
namespace {

// How often a run held by the neighbour table reads the table again.
constexpr int RefreshMilliseconds = 250;

}  // namespace

OnLinkShare::OnLinkShare() : neighbours_(NeighbourTable::Shared()) {}

OnLinkShare::~OnLinkShare() {
    // Whatever is still open gives its room back to the other engine.
    for (const auto& [address, attempts] : open_) {
        for (std::size_t i = 0; i < attempts.size(); ++i) neighbours_->Release(address, this);
    }
}

void OnLinkShare::Hold(std::uint32_t address, Attempt attempt) {
    neighbours_->Hold(address, this);
    open_[address].push_back(attempt);
}

void OnLinkShare::Release(std::uint32_t address, Attempt attempt) {
    const auto open = open_.find(address);
    if (open == open_.end()) return;
    std::vector<Attempt>& attempts = open->second;
    const auto it = std::find(attempts.begin(), attempts.end(), attempt);
    if (it == attempts.end()) return;
    attempts.erase(it);
    if (attempts.empty()) open_.erase(open);
    neighbours_->Release(address, this);
}

void OnLinkShare::Refresh() {
    neighbours_->RefreshIfOlderThan(RefreshMilliseconds);
}

bool OnLinkShare::RoomFor(std::uint32_t address) {
    if (!OnLink(address) || Holds(address) || !Full()) return true;
    Refresh();
    return !Full();
}

int OnLinkShare::NoticeDescriptor(Notice notice) const {
    return notice == Notice::Routes ? routes_.ChangeDescriptor() : neighbours_->NoticeDescriptor();
}

void OnLinkShare::ReadNotices(Notice notice) {
    if (notice == Notice::Routes) {
        routes_.ChangesAnnounced();
    } else {
        // The other engine may have read the same notices first; the table tells every holder.
        neighbours_->ReadNotices();
    }
}

void OnLinkShare::NobodyAnswered(std::uint32_t address) {
    const auto open = open_.find(address);
    if (open == open_.end() || !onNobodyAnswered) return;
    // A copy: ending the attempts releases them, which changes the list.
    const std::vector<Attempt> attempts = open->second;
    onNobodyAnswered(address, attempts);
}

}  // namespace qv
