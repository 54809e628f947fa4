#include "scanner/ScannerForms.h"

namespace qv {

QString AddressesScannedText(Position addressesScanned) {
    return QString::number(addressesScanned) + QStringLiteral(" IP-adresses scanned");
}

QString ConnectionsText(ProbeIndex connections) {
    return QString::number(connections) + QStringLiteral(" connections");
}

}  // namespace qv
