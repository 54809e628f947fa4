#pragma once

#include <QChar>
#include <QStringView>

namespace qv {

// True for a code point that acts instead of showing, and so must never reach a terminal, a
// table cell, a CSV line or a message as itself: the control characters (C0, DEL, C1), the format
// characters (bidirectional overrides and marks, zero-width space and joiners, the byte-order
// mark, the soft hyphen, the word joiner and the invisible operators, tags), the line and
// paragraph separators, and a surrogate standing alone. Whole Unicode categories, so that a
// character added to one of them later is caught as well.
bool ActsInsteadOfShowing(char32_t c);

// Calls visit(c, units) for each code point of `text` in order: `c` the code point, `units` the
// piece of `text` that holds it (two units for a surrogate pair, one otherwise). A surrogate that
// is not half of a pair is a code point of its own, in QChar::Other_Surrogate.
template <typename Visit>
void ForEachCodePoint(QStringView text, Visit&& visit) {
    for (qsizetype i = 0; i < text.size();) {
        const bool pair =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t c =
            pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : char32_t{text[i].unicode()};
        const qsizetype units = pair ? 2 : 1;
        visit(c, text.sliced(i, units));
        i += units;
    }
}

}  // namespace qv
