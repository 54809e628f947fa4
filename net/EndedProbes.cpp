#include "net/EndedProbes.h"

#include <algorithm>
#include <iterator>

namespace qv {
namespace {

// Where the decimal number that `tag` ends in starts, and its value, when writing the value back
// gives the same text: no leading zero, a minus sign only before a value below zero, and at most
// 18 digits so that it fits.
bool EndingNumber(QStringView tag, qsizetype* at, std::int64_t* value) {
    qsizetype i = tag.size();
    while (i > 0 && tag[i - 1] >= u'0' && tag[i - 1] <= u'9') --i;
    const qsizetype digits = tag.size() - i;
    if (digits == 0 || digits > 18 || (digits > 1 && tag[i] == u'0')) return false;
    std::int64_t number = 0;
    for (qsizetype j = i; j < tag.size(); ++j) number = number * 10 + (tag[j].unicode() - u'0');
    if (i > 0 && tag[i - 1] == u'-' && number != 0) {
        --i;
        number = -number;
    }
    *at = i;
    *value = number;
    return true;
}

}  // namespace

EndedProbes::Run EndedProbes::Run::Single(ProbeIndex k, const Element& e) {
    Run run;
    run.first = k;
    run.count = 1;
    run.numbered = e.numbered;
    run.number = e.number;
    run.turn = 1;
    run.texts[0] = e.text;
    run.remotes[0] = e.remote;
    return run;
}

EndedProbes::Element EndedProbes::Run::At(std::int64_t offset) const {
    const auto j = static_cast<std::size_t>(offset % turn);
    const auto turns = static_cast<std::uint32_t>(offset / turn);
    return {texts[j], numbered, number, remotes[j] + turns * stride};
}

bool EndedProbes::Run::Append(const Element& e) {
    if (e.numbered != numbered || (numbered && e.number != number)) return false;
    if (Repeating()) {
        const Element next = At(count);
        if (next.text != e.text || next.remote != e.remote) return false;
    } else if (e.text == texts[0]) {
        // The first repeat of the turn shows how far the address moves each turn.
        stride = e.remote - remotes[0];
    } else if (turn < LongestTurn) {
        texts[turn] = e.text;
        remotes[turn] = e.remote;
        ++turn;
    } else {
        return false;
    }
    ++count;
    return true;
}

EndedProbes::Run EndedProbes::Run::From(std::int64_t offset) const {
    Run rest = *this;
    rest.first = first + offset;
    rest.count = count - offset;
    rest.turn = static_cast<std::uint8_t>(std::min<std::int64_t>(turn, rest.count));
    for (std::size_t j = 0; j < rest.turn; ++j) {
        const Element e = At(offset + static_cast<std::int64_t>(j));
        rest.texts[j] = e.text;
        rest.remotes[j] = e.remote;
    }
    return rest;
}

void EndedProbes::Run::Truncate(std::int64_t n) {
    count = n;
    if (turn > n) turn = static_cast<std::uint8_t>(n);
}

bool EndedProbes::Absorb(Run& left, const Run& right) {
    Run trial = left;
    std::int64_t j = 0;
    for (; j < right.count && !trial.Repeating(); ++j) {
        if (!trial.Append(right.At(j))) return false;
    }
    // From here on both runs repeat, each with its own turn and stride. Two turns of both
    // lengths' least common multiple that agree mean that every later element agrees as well.
    const std::int64_t checked = std::min(right.count, j + 2 * LongestTurn * LongestTurn);
    for (; j < checked; ++j) {
        if (!trial.Append(right.At(j))) return false;
    }
    trial.count += right.count - checked;
    left = trial;
    return true;
}

EndedProbes::RunList::const_iterator EndedProbes::After(ProbeIndex k) const {
    // A scan ends its newest elements and sweeps its oldest: look at both ends first.
    if (runs_.empty() || k >= runs_.back().first) return runs_.end();
    if (k < runs_.front().first) return runs_.begin();
    return std::upper_bound(runs_.begin(), runs_.end(), k,
                            [](ProbeIndex i, const Run& run) { return i < run.first; });
}

EndedProbes::RunList::const_iterator EndedProbes::Find(ProbeIndex k) const {
    auto it = After(k);
    if (it == runs_.begin()) return runs_.end();
    --it;
    return k < it->End() ? it : runs_.end();
}

EndedProbes::RunList::iterator EndedProbes::Find(ProbeIndex k) {
    const auto found = std::as_const(*this).Find(k);
    return runs_.begin() + (found - runs_.cbegin());
}

void EndedProbes::Add(ProbeIndex k, const QString& tag, std::uint32_t remote) {
    const Element e = Split(tag, remote);
    const auto next = runs_.begin() + (After(k) - runs_.cbegin());
    const bool nextAdjoins = next != runs_.end() && next->first == k + 1;
    if (next != runs_.begin()) {
        const auto before = std::prev(next);
        if (before->End() == k && before->Append(e)) {
            if (nextAdjoins && Absorb(*before, *next)) runs_.erase(next);
            return;
        }
    }
    Run single = Run::Single(k, e);
    if (nextAdjoins && Absorb(single, *next)) {
        *next = single;
        return;
    }
    if (next == runs_.end()) {
        runs_.push_back(single);
    } else {
        runs_.insert(next, single);
    }
}

bool EndedProbes::Remove(ProbeIndex k) {
    const auto it = Find(k);
    if (it == runs_.end()) return false;
    const std::int64_t offset = k - it->first;
    if (it->count == 1) {
        if (std::next(it) == runs_.end()) {
            runs_.pop_back();
        } else {
            runs_.erase(it);
        }
    } else if (offset == 0) {
        *it = it->From(1);
    } else if (offset == it->count - 1) {
        it->Truncate(offset);
    } else {
        const Run rest = it->From(offset + 1);
        it->Truncate(offset);
        runs_.insert(std::next(it), rest);
    }
    if (runs_.empty()) {
        // No element names a text any more.
        texts_.clear();
        textIds_.clear();
    }
    return true;
}

QString EndedProbes::Tag(ProbeIndex k) const {
    const auto it = Find(k);
    if (it == runs_.end()) return QString();
    const Element e = it->At(k - it->first);
    const QString& text = texts_[e.text];
    return e.numbered ? text + QString::number(e.number) : text;
}

std::uint32_t EndedProbes::Remote(ProbeIndex k) const {
    const auto it = Find(k);
    return it == runs_.end() ? 0 : it->At(k - it->first).remote;
}

void EndedProbes::SetTag(ProbeIndex k, const QString& tag) {
    const auto it = Find(k);
    if (it == runs_.end()) return;
    const std::uint32_t remote = it->At(k - it->first).remote;
    Remove(k);
    Add(k, tag, remote);
}

EndedProbes::Element EndedProbes::Split(const QString& tag, std::uint32_t remote) {
    Element e;
    e.remote = remote;
    qsizetype at = tag.size();
    e.numbered = EndingNumber(tag, &at, &e.number);
    e.text = TextId(QStringView(tag).first(at));
    return e;
}

std::uint32_t EndedProbes::TextId(QStringView text) {
    for (const std::uint32_t id : recentTexts_) {
        if (id < texts_.size() && QStringView(texts_[id]) == text) return id;
    }
    const QString key = text.toString();
    std::uint32_t id = 0;
    const auto known = textIds_.constFind(key);
    if (known != textIds_.constEnd()) {
        id = *known;
    } else {
        id = static_cast<std::uint32_t>(texts_.size());
        texts_.push_back(key);
        textIds_.insert(key, id);
    }
    recentTexts_[recentNext_] = id;
    recentNext_ = (recentNext_ + 1) % recentTexts_.size();
    return id;
}

}  // namespace qv
