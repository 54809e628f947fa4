#pragma once

#include <QString>
#include <QStringView>
#include <vector>

namespace qv {

// A caption as the user reads it: "&x" shows x underlined (x is the access key), "&&" shows one
// "&", and a lone "&" at the end shows nothing. The painting draws `shown` with the underlines,
// and assistive technology reads `shown` as the button's name.
struct ShownCaption {
    QString shown;
    std::vector<qsizetype> underlined;  // positions in `shown`
};

ShownCaption ResolveAccessKeyMarks(QStringView caption);

}  // namespace qv
