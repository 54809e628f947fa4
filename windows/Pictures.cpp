#include "windows/Pictures.h"

namespace qv {

QPixmap LoadPicture(const char* path) {
    return QPixmap(QString::fromLatin1(path));
}

}  // namespace qv
