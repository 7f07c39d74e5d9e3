#pragma once
// A record's self-description for generic consumers (binding, forms, tooling): kind, fields, their
// kinds and validity. Records are always valid; the fixed error texts name unknown fields.

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

namespace orvanta {

class Record;

class DescriptionError : public std::runtime_error {
public:
    explicit DescriptionError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) { }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class RecordDescription : public QObject {
    Q_OBJECT
public:
    explicit RecordDescription(Record& record);

    QString entityName() const;
    QStringList allFields() const;
    QStringList dataFields() const { return allFields(); }
    QStringList settableFields() const { return allFields(); }
    QStringList alwaysAvailableFields() const { return allFields(); }
    QStringList requiredFields() const { return {}; }
    QStringList guardedFields() const { return {}; }
    QStringList derivedFields() const { return {}; }
    QStringList associationFields() const { return {}; }
    QStringList sourceFields() const { return {}; }
    QStringList collectionFields() const;
    QStringList serviceDependencies() const { return {}; }

    // "Text", "Integer" or "List".
    QString fieldKind(const QString& field) const;
    // The element kind's alias, or "Any" for a list of arbitrary values.
    QString collectionElementKind(const QString& field) const;
    QStringList dependentsOf(const QString& field) const;
    QVariant value(const QString& field) const;
    void setValue(const QString& field, const QVariant& v);
    bool isAvailable(const QString& field) const;
    int maxLength(const QString&) const { return 0; }
    QVariant mappedAssociation(const QString&) const { return {}; }
    QVariantMap identity() const { return {}; }
    bool isValid() const { return true; }
    QStringList invalidConstraints() const { return {}; }
    QStringList validationFailureMessages() const { return {}; }
    QStringList constraintsInvolving(const QString&) const { return {}; }
    QStringList validationMessagesOf(const QString&) const { return {}; }
    QVariant displayStyle(const QString&) const { return {}; }

signals:
    // Carries "isValid", "invalidConstraints" or "validationFailureMessages"; never fires, since
    // records cannot become invalid, but generic consumers subscribe to it.
    void propertyChanged(const QString& property, const QVariant& oldValue, const QVariant& newValue);

private:
    int requireField(const QString& field, const char* fixedText) const;
    Record& m_record;
};

}  // namespace orvanta
