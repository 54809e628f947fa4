#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace qv {

// Reads the little-endian fields of a datagram front to back. Every read checks that its bytes are
// there; the first one that runs past the end fails, and so does every read after it, so a parser
// can read a whole layout and check Ok() once.
class ReplyReader {
public:
    explicit ReplyReader(const QByteArray& bytes, qsizetype at = 0) : bytes_(bytes), at_(at) {}

    std::uint8_t Byte();
    std::uint16_t Short();
    std::uint32_t Long();
    // A string ended by a zero byte, without it. Fails when no zero byte follows.
    QByteArray String();
    void Skip(qsizetype count);
    // Fails the reader: what it read makes no field of the layout.
    void Fail() { ok_ = false; }

    bool Ok() const { return ok_; }
    qsizetype Remaining() const { return ok_ ? bytes_.size() - at_ : 0; }

private:
    bool Take(qsizetype count);

    const QByteArray& bytes_;
    qsizetype at_;
    bool ok_ = true;
};

}  // namespace qv
