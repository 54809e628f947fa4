#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace qv {

// A persisted property set: keys compared without regard to case, values as QVariant. The host
// fills one to restore an instance and receives one when the instance is saved.
class PropertyBag {
public:
    // Stores a value under a key, replacing a value stored under the same key in any case.
    void Write(const QString& key, const QVariant& value);
    // Stores the value unless it equals the default; an equal value removes a stored one.
    void WriteProperty(const QString& key, const QVariant& value, const QVariant& defaultValue);
    // The stored value, or the default when the key is missing.
    QVariant ReadProperty(const QString& key, const QVariant& defaultValue) const;

    bool Contains(const QString& key) const;
    QVariant Value(const QString& key) const { return ReadProperty(key, QVariant()); }
    // The keys as they were written, in order of first writing.
    QList<QString> Keys() const;
    bool IsEmpty() const { return entries_.isEmpty(); }

private:
    struct Entry {
        QString key;
        QVariant value;
    };
    qsizetype IndexOf(const QString& key) const;

    QList<Entry> entries_;
};

}  // namespace qv
