/*
 * Describes one record by reading its kind's field table, and forwards reads and writes to that
 * record. The methods here that take a field name resolve it through requireField, which throws
 * DescriptionError for an unknown one. Only a reference to the record is kept, so the record must
 * outlive its description.
 */
#include "RecordDescription.h"

#include "Record.h"

namespace orvanta {

RecordDescription::RecordDescription(Record& record) : m_record(record) { }

QString RecordDescription::entityName() const
{
    return m_record.kind().alias();
}

QStringList RecordDescription::allFields() const
{
    QStringList out;
    for (const FieldSpec& f : m_record.kind().fields())
        out.append(f.name);
    return out;
}

QStringList RecordDescription::collectionFields() const
{
    QStringList out;
    for (const FieldSpec& f : m_record.kind().fields()) {
        if (f.kind == FieldKind::List)
            out.append(f.name);
    }
    return out;
}

// The message is field, fixedText and alias joined as they are, so fixedText must bring its own
// spaces. The index returned is valid for the kind's field table.
int RecordDescription::requireField(const QString& field, const char* fixedText) const
{
    const int i = m_record.kind().indexOf(field);
    if (i < 0)
        throw DescriptionError(field + QLatin1String(fixedText) + m_record.kind().alias());
    return i;
}

QString RecordDescription::fieldKind(const QString& field) const
{
    const int i = requireField(field, " is not a property of ");
    switch (m_record.kind().fields()[static_cast<size_t>(i)].kind) {
    case FieldKind::Text: return QStringLiteral("Text");
    case FieldKind::Integer: return QStringLiteral("Integer");
    case FieldKind::List: return QStringLiteral("List");
    }
    return {};
}

QString RecordDescription::collectionElementKind(const QString& field) const
{
    static const char* const fixed = " is not a collection property of entity ";
    const int i = requireField(field, fixed);
    const FieldSpec& spec = m_record.kind().fields()[static_cast<size_t>(i)];
    // A known field that is not a list fails with the same text as an unknown one.
    if (spec.kind != FieldKind::List)
        throw DescriptionError(field + QLatin1String(fixed) + m_record.kind().alias());
    return spec.elementKind ? spec.elementKind().alias() : QStringLiteral("Any");
}

QStringList RecordDescription::dependentsOf(const QString& field) const
{
    // Called only for its exception on an unknown name; the index is not needed.
    requireField(field, " is not a data property of entity ");
    return {};
}

QVariant RecordDescription::value(const QString& field) const
{
    return m_record.value(requireField(field, " does not exist for entity "));
}

void RecordDescription::setValue(const QString& field, const QVariant& v)
{
    const int i = requireField(field, " is not a modifiable property of entity ");
    QString error;
    // A refused write, such as a number given to a list field, becomes an exception, and the field
    // keeps its old value.
    if (!m_record.setValue(i, v, &error))
        throw DescriptionError(error);
}

bool RecordDescription::isAvailable(const QString& field) const
{
    requireField(field, " does not exist for entity ");
    return true;
}

}  // namespace orvanta
