#include "query/FoundServerCsv.h"

#include <QStringList>

#include "query/FoundRows.h"

namespace qv {

QString CsvCell(const QString& text) {
    const bool needsQuotes = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                             text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!needsQuotes) return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString FoundServerCsv(const FoundServerList& list, const ScannerForms& forms) {
    QStringList header;
    for (const QString& cell : FoundServerColumnHeaders()) header << CsvCell(cell);
    header << PortColumnHeader;
    QString out = header.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (int r = 1; r <= list.Count(); ++r) {
        out += CsvCell(list.Text(r));
        for (int n = 1; n < FoundServerColumnCount; ++n) {
            out += QLatin1Char(',') + CsvCell(list.SubItem(r, n));
        }
        const auto port = FoundRowGamePort(list, r, forms);
        out += QLatin1Char(',') + (port ? QString::number(*port) : QString());
        out += QLatin1Char('\n');
    }
    return out;
}

}  // namespace qv
