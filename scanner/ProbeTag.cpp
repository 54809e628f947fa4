#include "scanner/ProbeTag.h"

#include <limits>

#include "scanner/DecimalText.h"

namespace qv {

QString MakeProbeTag(const QString& caption, std::int32_t launchTick) {
    return caption + QLatin1Char('|') + QString::number(launchTick);
}

QString ProbeTagCaption(const QString& tag) {
    const qsizetype bar = tag.indexOf(QLatin1Char('|'));
    return bar < 0 ? tag : tag.left(bar);
}

std::int32_t ProbeTagTick(const QString& tag) {
    const qsizetype bar = tag.indexOf(QLatin1Char('|'));
    if (bar < 0) return 0;
    // The tick is the counter read as a signed value: past 24.9 days of uptime it is negative.
    const auto tick =
        ParseDecimal(QStringView(tag).sliced(bar + 1), std::numeric_limits<std::int32_t>::min(),
                     std::numeric_limits<std::int32_t>::max(), {.sign = true});
    return static_cast<std::int32_t>(tick.value_or(0));
}

}  // namespace qv
