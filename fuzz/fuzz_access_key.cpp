// The access-key rule against a second, literal reading of it with positions counted from 1: only
// the first two ampersand runs of a caption are looked at.
#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
#include <cstdlib>

#include "xpbutton/VykXpButton.h"

namespace {

QString Reference(const QString& caption) {
    const qsizetype n = caption.size();
    auto at = [&caption](qsizetype position) { return caption[position - 1]; };
    if (n <= 1) return QString();
    qsizetype a = 0;
    for (qsizetype p = 1; p <= n && a == 0; ++p) {
        if (at(p) == u'&') a = p;
    }
    if (a == 0 || a == n) return QString();
    if (at(a + 1) != u'&') return QString(at(a + 1)).toLower();
    qsizetype b = 0;
    for (qsizetype p = a + 2; p <= n && b == 0; ++p) {
        if (at(p) == u'&') b = p;
    }
    if (b == 0 || b == n) return QString();
    if (at(b + 1) == u'&') return QString();
    return QString(at(b + 1)).toLower();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // Ampersand-rich captions reach the doubled-run branches far more often than raw bytes would.
    QString caption;
    while (in.remaining_bytes() > 0) {
        const std::uint8_t b = in.ConsumeIntegral<std::uint8_t>();
        if (b < 96)
            caption += QLatin1Char('&');
        else if (b < 224)
            caption += QChar(static_cast<char16_t>(b - 96 + 'A'));
        else
            caption += QChar(static_cast<char16_t>(in.ConsumeIntegral<std::uint16_t>()));
    }
    const QString keys = qv::VykXpButton::AccessKeysOf(caption);
    if (keys != Reference(caption)) std::abort();
    return 0;
}
