#include "xpbutton/PropertyBag.h"

namespace qv {

qsizetype PropertyBag::IndexOf(const QString& key) const {
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_[i].key.compare(key, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

void PropertyBag::Write(const QString& key, const QVariant& value) {
    const qsizetype index = IndexOf(key);
    if (index >= 0)
        entries_[index].value = value;
    else
        entries_.append({key, value});
}

void PropertyBag::WriteProperty(const QString& key, const QVariant& value,
                                const QVariant& defaultValue) {
    if (value == defaultValue) {
        const qsizetype index = IndexOf(key);
        if (index >= 0) entries_.removeAt(index);
        return;
    }
    Write(key, value);
}

QVariant PropertyBag::ReadProperty(const QString& key, const QVariant& defaultValue) const {
    const qsizetype index = IndexOf(key);
    return index >= 0 ? entries_[index].value : defaultValue;
}

bool PropertyBag::Contains(const QString& key) const {
    return IndexOf(key) >= 0;
}

QList<QString> PropertyBag::Keys() const {
    QList<QString> keys;
    for (const Entry& entry : entries_) keys.append(entry.key);
    return keys;
}

}  // namespace qv
