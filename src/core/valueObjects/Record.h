#pragma once
// Records exchanged with the clinic server: one field table per kind drives storage, change
// notification, the wire mapping and the self-description.

#include <QHash>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace orvanta {

enum class FieldKind { Text, Integer, List };

class RecordKind;
class Record;
class RecordDescription;

using RecordPtr = QSharedPointer<Record>;

// A list field's value. Lists have identity: assigning the very same list is no change, while a
// plain array always becomes a new list.
struct ValueList {
    QVariantList items;
};
using ListPtr = QSharedPointer<ValueList>;

ListPtr makeList(const QVariantList& items = {});

struct FieldSpec {
    QString name;
    FieldKind kind;
    const RecordKind& (*elementKind)() = nullptr;  // kind of a list's record elements; null: any value
};

// The fixed description of one record kind: alias, fields in wire/table order, factory.
class RecordKind {
public:
    RecordKind(QString alias, std::vector<FieldSpec> fields, RecordPtr (*factory)(), void (*registerExtra)() = nullptr);

    const QString& alias() const { return m_alias; }
    const std::vector<FieldSpec>& fields() const { return m_fields; }
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    // -1 when the kind has no such field.
    int indexOf(QStringView name) const;
    RecordPtr create() const { return m_create(); }
    // Registers the alias (first registration wins), then runs `registerExtra`: for the generated
    // kinds it registers the element kinds of the list fields too (a room's workplaces).
    void registerAlias() const;

private:
    QString m_alias;
    std::vector<FieldSpec> m_fields;
    QHash<QString, int> m_index;
    RecordPtr (*m_create)();
    void (*m_registerExtra)();
};

// Process-wide alias registry consulted by the codec mapping; registrations are never removed.
namespace AliasRegistry {
bool registerKind(const QString& alias, const RecordKind* kind);  // false: alias already taken
const RecordKind* lookup(const QString& alias);
}  // namespace AliasRegistry

// Conversions of incoming values to the field kinds.
QVariant toTextValue(const QVariant& v);  // none stays none; numbers in ECMAScript text form
qint32 toInt32Value(const QVariant& v);  // ECMAScript ToInt32 semantics
QString numberToEcmaString(double d);

// Strict identity: same type and value for scalars, the same object for records and lists.
bool strictlyIdentical(const QVariant& a, const QVariant& b);

class Record : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString alias READ alias CONSTANT)
    // For QML bindings: the fields by name, refreshed on every change.
    Q_PROPERTY(QVariantMap values READ values NOTIFY valuesChanged)

public:
    explicit Record(const RecordKind& kind);
    ~Record() override;

    const RecordKind& kind() const { return m_kind; }
    QString alias() const { return m_kind.alias(); }

    QVariant value(int index) const { return m_values[static_cast<size_t>(index)]; }
    // Sets by the field's conversion rule; on a list-kind error returns false with the error text,
    // leaving the field untouched.
    bool setValue(int index, const QVariant& v, QString* error = nullptr);
    // Fills a field of a record nobody observes yet (a record being decoded): a value already of the
    // field's kind is taken without the identity check and notifications; anything else goes
    // through setValue.
    bool initValue(int index, QVariant&& v, QString* error = nullptr);
    // The same for a value of the field's own kind (a text field, an integer field), built in
    // place: the path of every field of a large answer.
    void initText(int index, const QString& s) { rebuild(index, s); }
    void initInteger(int index, qint32 i) { rebuild(index, i); }

    Q_INVOKABLE QVariant get(const QString& field) const;
    Q_INVOKABLE bool set(const QString& field, const QVariant& v);

    QString text(int index) const { return m_values[static_cast<size_t>(index)].toString(); }
    bool hasText(int index) const;  // present and not empty
    qint32 integer(int index) const { return m_values[static_cast<size_t>(index)].toInt(); }
    ListPtr list(int index) const { return m_values[static_cast<size_t>(index)].value<ListPtr>(); }

    QVariantMap values() const;
    RecordDescription& description() const;

signals:
    void fieldChanged(orvanta::Record* record, const QString& field, const QVariant& oldValue,
                      const QVariant& newValue);
    void valuesChanged();

private:
    template <typename T> void rebuild(int index, const T& v) noexcept
    {
        QVariant* slot = &m_values[static_cast<size_t>(index)];
        std::destroy_at(slot);
        std::construct_at(slot, v);
    }

    const RecordKind& m_kind;
    std::vector<QVariant> m_values;
    mutable std::unique_ptr<RecordDescription> m_description;
};

// Typed view helpers for the generated record classes.
template <typename T> QSharedPointer<T> recordCast(const RecordPtr& r)
{
    if (r && &r->kind() == &T::staticKind())
        return r.template staticCast<T>();
    return {};
}

}  // namespace orvanta

Q_DECLARE_METATYPE(orvanta::RecordPtr)
Q_DECLARE_METATYPE(orvanta::ListPtr)
