#include "scanner/ProbeTag.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "scanner/DecimalText.h"

namespace qv {

namespace {

// Where the "|" is, or -1. The tick after it is short, so the search runs from the end.
qsizetype BarPosition(const QString& tag) {
    const QChar* const data = tag.constData();
    for (qsizetype i = tag.size() - 1; i >= 0; --i) {
        if (data[i] == u'|') return i;
    }
    return -1;
}

}  // namespace

QString MakeProbeTag(const QString& caption, std::int32_t launchTick) {
    // Every probe of a scan gets one, so it is written into a single allocation.
    char digits[12];  // "-2147483648" at most
    const char* const end = std::to_chars(digits, digits + sizeof digits, launchTick).ptr;
    const qsizetype length = static_cast<qsizetype>(end - digits);
    QString tag(caption.size() + 1 + length, Qt::Uninitialized);
    QChar* out = tag.data();
    out = std::copy_n(caption.constData(), caption.size(), out);
    *out++ = u'|';
    for (const char* c = digits; c != end; ++c) *out++ = QLatin1Char(*c);
    return tag;
}

QString ProbeTagCaption(const QString& tag) {
    const qsizetype bar = BarPosition(tag);
    return bar < 0 ? tag : tag.left(bar);
}

std::int32_t ProbeTagTick(const QString& tag) {
    const qsizetype bar = BarPosition(tag);
    if (bar < 0) return 0;
    // The tick is the counter read as a signed value: past 24.9 days of uptime it is negative.
    const auto tick =
        ParseDecimal(QStringView(tag).sliced(bar + 1), std::numeric_limits<std::int32_t>::min(),
                     std::numeric_limits<std::int32_t>::max(), {.sign = true});
    return static_cast<std::int32_t>(tick.value_or(0));
}

}  // namespace qv
