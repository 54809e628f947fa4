#include "xpbutton/CaptionText.h"

namespace qv {

ShownCaption ResolveAccessKeyMarks(QStringView caption) {
    ShownCaption result;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != u'&') {
            result.shown.append(caption[i]);
            continue;
        }
        if (i + 1 >= caption.size()) break;
        ++i;
        if (caption[i] != u'&') result.underlined.push_back(result.shown.size());
        result.shown.append(caption[i]);
    }
    return result;
}

}  // namespace qv
