#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace qv {

// The file formats written here (BMP, ICO, GIF) store their numbers least significant byte first.
inline void putWord(QByteArray& out, quint32 value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

inline void putDword(QByteArray& out, quint32 value) {
    putWord(out, value & 0xFFFF);
    putWord(out, value >> 16);
}

}  // namespace qv
