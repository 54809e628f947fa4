#include "query/protocols/ReplyReader.h"

namespace qv {

bool ReplyReader::Take(qsizetype count) {
    if (!ok_ || count < 0 || bytes_.size() - at_ < count) {
        ok_ = false;
        return false;
    }
    return true;
}

std::uint8_t ReplyReader::Byte() {
    if (!Take(1)) return 0;
    return static_cast<std::uint8_t>(bytes_[at_++]);
}

std::uint16_t ReplyReader::Short() {
    const std::uint16_t low = Byte();
    const std::uint16_t high = Byte();
    return ok_ ? static_cast<std::uint16_t>(low | (high << 8)) : 0;
}

std::uint32_t ReplyReader::Long() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return ok_ ? value : 0;
}

QByteArray ReplyReader::String() {
    if (!ok_) return QByteArray();
    const qsizetype end = bytes_.indexOf('\0', at_);
    if (end < 0) {
        ok_ = false;
        return QByteArray();
    }
    QByteArray text = bytes_.mid(at_, end - at_);
    at_ = end + 1;
    return text;
}

void ReplyReader::Skip(qsizetype count) {
    if (Take(count)) at_ += count;
}

}  // namespace qv
