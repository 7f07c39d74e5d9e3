#pragma once
// Records exchanged with the clinic server: one field table per kind drives storage, change
// notification, the wire mapping and the self-description.

#include <QHash>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <array>
#include <memory>
#include <variant>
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

// A text of a decoded answer left where the decoder's text table holds it, which the record then
// holds as a whole (see holdTexts): a field of a large answer takes no count of references of
// its own. Read out, it is a QString sharing that text.
struct TableText {
    QTypedArrayData<char16_t>* d;
    const char16_t* p;
    qsizetype n;
};

// One field's value, in the forms its QVariant takes (none, a text, an integer, a list), held
// without a QVariant's type-erased copy and destruction: an answer makes and drops thousands.
using FieldValue = std::variant<std::monostate, QString, qint32, ListPtr, TableText>;

// The N fields of a kind, held in the allocation of a record of that kind (one allocation less a
// record). A base before Record, so that they are built before the record and dropped after it.
template <size_t N> struct FieldTable {
    std::array<FieldValue, N> fields;
};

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

    QVariant value(int index) const;
    // Sets by the field's conversion rule; on a list-kind error returns false with the error text,
    // leaving the field untouched.
    bool setValue(int index, const QVariant& v, QString* error = nullptr);
    // Fills a field of a record nobody observes yet (a record being decoded): a value already of the
    // field's kind is taken without the identity check and notifications; anything else goes
    // through setValue.
    bool initValue(int index, QVariant&& v, QString* error = nullptr);
    // The same for a value of the field's own kind, built in place: the path of every field of a
    // large answer. A text stays in the decoder's text table (see
    // amf::detail::Amf3Reader::shareTexts), which the record keeps once holdTexts has handed it over.
    void initInteger(int index, qint32 i) { m_values[index].emplace<qint32>(i); }
    void holdTexts(std::shared_ptr<const void> table) { m_texts = std::move(table); }
    // `s` is a text of the table held, which never changes its texts.
    void initTableText(int index, const QString& s)
    {
        m_values[index].emplace<TableText>(
            TableText{const_cast<QString&>(s).data_ptr().d_ptr(), s.data_ptr().data(), s.size()});
    }

    Q_INVOKABLE QVariant get(const QString& field) const;
    Q_INVOKABLE bool set(const QString& field, const QVariant& v);

    QString text(int index) const;
    bool hasText(int index) const;  // present and not empty
    qint32 integer(int index) const;
    ListPtr list(int index) const;

    QVariantMap values() const;
    RecordDescription& description() const;

signals:
    void fieldChanged(orvanta::Record* record, const QString& field, const QVariant& oldValue,
                      const QVariant& newValue);
    void valuesChanged();

protected:
    // For a class that holds its kind's fields itself (see FieldTable), each already holding its
    // initialValue. They must outlive this object.
    Record(const RecordKind& kind, FieldValue* fields);
    // What a fresh field of that kind holds: nothing, or 0 for an integer.
    static FieldValue initialValue(FieldKind kind)
    {
        return kind == FieldKind::Integer ? FieldValue(qint32(0)) : FieldValue();
    }

private:
    const RecordKind& m_kind;
    std::unique_ptr<FieldValue[]> m_ownFields;  // when the class holds none
    FieldValue* m_values;
    std::shared_ptr<const void> m_texts;  // what the TableText fields point into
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
