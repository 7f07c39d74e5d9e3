/*
 * Stores a record's fields by index in the order of its kind's table and converts incoming values
 * to each field's kind. A write runs through conversion, then an identity check against the held
 * value, then storage, then the two signals; equal values stop at the check. Name-based access
 * resolves the name to an index first. The alias table is shared by the whole process, so kinds
 * must be registered before a lookup can find them.
 */
#include "Record.h"

#include "RecordDescription.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace orvanta {

ListPtr makeList(const QVariantList& items)
{
    auto l = ListPtr::create();
    l->items = items;
    return l;
}

// The index is built from m_fields because the parameter has already been moved from. If a name
// occurred twice, the later position would win.
RecordKind::RecordKind(QString alias, std::vector<FieldSpec> fields, RecordPtr (*factory)(), void (*registerExtra)())
    : m_alias(std::move(alias)), m_fields(std::move(fields)), m_create(factory), m_registerExtra(registerExtra)
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_index.insert(m_fields[i].name, static_cast<int>(i));
}

int RecordKind::indexOf(QStringView name) const
{
    auto it = m_index.constFind(name.toString());
    return it == m_index.cend() ? -1 : it.value();
}

void RecordKind::registerAlias() const
{
    AliasRegistry::registerKind(m_alias, this);
    // Runs even when the alias was already taken, since the result of registerKind is not looked
    // at.
    if (m_registerExtra)
        m_registerExtra();
}

namespace AliasRegistry {
namespace {
QHash<QString, const RecordKind*>& table()
{
    // A function-local static is built on first use, so registrations made during static
    // initialisation elsewhere still find a constructed table.
    static QHash<QString, const RecordKind*> t;
    return t;
}
}  // namespace

bool registerKind(const QString& alias, const RecordKind* kind)
{
    auto& t = table();
    if (t.value(alias))
        return false;
    t.insert(alias, kind);
    return true;
}

const RecordKind* lookup(const QString& alias)
{
    return table().value(alias);
}
}  // namespace AliasRegistry

QString numberToEcmaString(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Negative zero also compares equal to 0, so it comes out as "0" without a sign.
    if (d == 0)
        return QStringLiteral("0");

    // Shortest round-trip digits and the decimal exponent, then laid out the way ECMAScript's
    // Number::toString does.
    const QString sci = QString::number(d, 'e', QLocale::FloatingPointShortest);
    // For 1234.5 the text is "1.2345e+03": digits become "12345", exponent 3, k (digit count) 5
    // and n (digits before the decimal point) 4.
    const bool negative = sci.startsWith(QLatin1Char('-'));
    const qsizetype ePos = sci.indexOf(QLatin1Char('e'));
    QString digits = sci.mid(negative ? 1 : 0, ePos - (negative ? 1 : 0));
    digits.remove(QLatin1Char('.'));
    // Trailing zeros would inflate k and show up after the point; one digit is kept in any case.
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    const int exponent = QStringView(sci).mid(ePos + 1).toInt();
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;

    QString out;
    // Whole numbers: 1500 has digits "15", k 2 and n 4, so two zeros are appended.
    if (k <= n && n <= 21) {
        out = digits + QString(n - k, QLatin1Char('0'));
    } else if (0 < n && n <= 21) {
        // The point falls inside the digits: "12345" with n 4 gives "1234.5".
        out = digits.left(n) + QLatin1Char('.') + digits.mid(n);
    } else if (-6 < n && n <= 0) {
        // Small fractions: 0.00015 has digits "15" and n -3, so three zeros follow "0.".
        out = QStringLiteral("0.") + QString(-n, QLatin1Char('0')) + digits;
    } else {
        // Everything else takes exponent form: 1e21 has n 22 and gives "1e+21", and 0.00000015 has
        // n -6 and gives "1.5e-7".
        const int e = n - 1;
        out = digits.left(1);
        if (k > 1)
            out += QLatin1Char('.') + digits.mid(1);
        out += QLatin1Char('e');
        out += QLatin1Char(e < 0 ? '-' : '+');
        out += QString::number(std::abs(e));
    }
    return negative ? QLatin1Char('-') + out : out;
}

namespace {
bool isNumberType(int id)
{
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: return true;
    default: return false;
    }
}

qint32 doubleToInt32(double d)
{
    // NaN and the infinities have no integer value, and casting them would be undefined behaviour.
    if (!std::isfinite(d))
        return 0;
    constexpr double two32 = 4294967296.0;
    // fmod keeps the sign of its input, so negatives are first lifted into 0 to 2^32 - 1 and the
    // upper half is then folded down. Both -1 and 4294967295 end as -1, and the final cast is
    // always in range.
    double m = std::fmod(std::trunc(d), two32);
    if (m < 0)
        m += two32;
    if (m >= 2147483648.0)
        m -= two32;
    return static_cast<qint32>(m);
}
}  // namespace

QVariant toTextValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    const int id = v.metaType().id();
    if (id == QMetaType::QString)
        return v;
    if (id == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Integers stay off the double path, which would round values beyond 2^53, such as
    // 9007199254740993.
    if (id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::ULongLong)
        return QString::number(v.toLongLong());
    if (isNumberType(id))
        return numberToEcmaString(v.toDouble());
    return v.toString();
}

qint32 toInt32Value(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    const int id = v.metaType().id();
    if (id == QMetaType::Int)
        return v.toInt();
    if (id == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    // Keeps the low 32 bits, so 4294967295 becomes -1, the same result doubleToInt32 gives.
    if (id == QMetaType::LongLong || id == QMetaType::ULongLong || id == QMetaType::UInt)
        return static_cast<qint32>(static_cast<quint32>(v.toULongLong()));
    if (isNumberType(id))
        return doubleToInt32(v.toDouble());
    if (id == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return 0;
        bool ok = false;
        // Parsed with the C locale, so the decimal sign does not depend on the user's settings.
        // "12.7" gives 12, and text that is not a number gives 0.
        const double d = QLocale::c().toDouble(s, &ok);
        return ok ? doubleToInt32(d) : 0;
    }
    return 0;
}

bool strictlyIdentical(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    // Types are compared first, so an int 1 and a double 1.0 differ although a conversion would
    // make them equal.
    if (a.metaType() != b.metaType())
        return false;
    if (a.metaType() == QMetaType::fromType<RecordPtr>())
        return a.value<RecordPtr>() == b.value<RecordPtr>();
    if (a.metaType() == QMetaType::fromType<ListPtr>())
        return a.value<ListPtr>() == b.value<ListPtr>();
    if (a.metaType() == QMetaType::fromType<QDateTime>())
        return false;  // a date handed over is always a new value object
    return a == b;
}

// m_values can point into m_ownFields because that member is declared earlier and so is already
// built. Integer fields start at 0, the others at none.
Record::Record(const RecordKind& kind)
    : m_kind(kind), m_ownFields(std::make_unique<FieldValue[]>(size_t(kind.fieldCount()))), m_values(m_ownFields.get())
{
    for (size_t i = 0; i < kind.fields().size(); ++i)
        m_values[i] = initialValue(kind.fields()[i].kind);
}

Record::Record(const RecordKind& kind, FieldValue* fields) : m_kind(kind), m_values(fields) { }

// Defined here because destroying m_description needs the complete RecordDescription type, which
// the header only declares.
Record::~Record() = default;

namespace {
QString tableText(const TableText& t)
{
    // The QString built below takes over one reference without adding it, so it is added first;
    // otherwise its destruction would release the table's own. Text without a counted header has a
    // null d.
    if (t.d)
        t.d->ref();
    return QString(QString::DataPointer(t.d, const_cast<char16_t*>(t.p), t.n));
}

QVariant toVariant(const FieldValue& f)
{
    if (const auto* s = std::get_if<QString>(&f))
        return *s;
    if (const auto* t = std::get_if<TableText>(&f))
        return tableText(*t);
    if (const auto* i = std::get_if<qint32>(&f))
        return *i;
    if (const auto* l = std::get_if<ListPtr>(&f))
        return QVariant::fromValue(*l);
    return {};
}

// The converted value of a field (setValue makes only these types).
FieldValue fromVariant(const QVariant& v)
{
    const QMetaType type = v.metaType();
    if (type == QMetaType::fromType<QString>())
        return v.toString();
    if (type == QMetaType::fromType<int>())
        return qint32(v.toInt());
    if (type == QMetaType::fromType<ListPtr>())
        return v.value<ListPtr>();
    Q_ASSERT(!v.isValid());
    return {};
}
}  // namespace

// The index is not range-checked; it must be a valid position in this kind's field table.
QVariant Record::value(int index) const
{
    return toVariant(m_values[index]);
}

QString Record::text(int index) const
{
    if (const auto* s = std::get_if<QString>(&m_values[index]))
        return *s;
    if (const auto* t = std::get_if<TableText>(&m_values[index]))
        return tableText(*t);
    // Other forms go through QVariant: an integer 5 reads as "5", and none reads as an empty
    // string.
    return value(index).toString();
}

qint32 Record::integer(int index) const
{
    if (const auto* i = std::get_if<qint32>(&m_values[index]))
        return *i;
    return value(index).toInt();
}

ListPtr Record::list(int index) const
{
    if (const auto* l = std::get_if<ListPtr>(&m_values[index]))
        return *l;
    return {};
}

// Comparison happens after conversion: writing "5" to an integer field holding 5 changes nothing
// and emits nothing.
bool Record::setValue(int index, const QVariant& v, QString* error)
{
    const FieldSpec& spec = m_kind.fields()[static_cast<size_t>(index)];
    QVariant converted;
    switch (spec.kind) {
    case FieldKind::Text: converted = toTextValue(v); break;
    case FieldKind::Integer: converted = QVariant(toInt32Value(v)); break;
    case FieldKind::List:
        if (!v.isValid() || v.isNull()) {
            converted = QVariant();
        } else if (v.metaType() == QMetaType::fromType<ListPtr>()) {
            converted = v;
        } else if (v.metaType() == QMetaType::fromType<QVariantList>()
                   || v.metaType() == QMetaType::fromType<QStringList>()) {
            converted = QVariant::fromValue(makeList(v.toList()));
        } else {
            if (error)
                *error = QStringLiteral("value of ") + spec.name + QStringLiteral(" must be a collection");
            return false;
        }
        break;
    }
    const QVariant old = value(index);
    if (strictlyIdentical(old, converted))
        return true;
    // Stored before the signals go out, so a slot that reads the record sees the new value.
    m_values[index] = fromVariant(converted);
    emit fieldChanged(this, spec.name, old, converted);
    emit valuesChanged();
    return true;
}

bool Record::initValue(int index, QVariant&& v, QString* error)
{
    const FieldSpec& spec = m_kind.fields()[static_cast<size_t>(index)];
    const QMetaType type = v.metaType();
    // Needs an exact type match. A double for an integer field falls through to setValue, as does
    // none for a text field, which changes nothing if the field is still fresh.
    if ((spec.kind == FieldKind::Text && type == QMetaType::fromType<QString>())
        || (spec.kind == FieldKind::Integer && type == QMetaType::fromType<int>())
        || (spec.kind == FieldKind::List && type == QMetaType::fromType<ListPtr>())) {
        m_values[index] = fromVariant(v);
        return true;
    }
    return setValue(index, v, error);
}

QVariant Record::get(const QString& field) const
{
    const int i = m_kind.indexOf(field);
    // An unknown name and a field holding none both give an invalid QVariant.
    return i < 0 ? QVariant() : value(i);
}

bool Record::set(const QString& field, const QVariant& v)
{
    const int i = m_kind.indexOf(field);
    // False means an unknown name or a value refused by a list field; the error text is not passed
    // on.
    return i >= 0 && setValue(i, v);
}

bool Record::hasText(int index) const
{
    return !text(index).isEmpty();
}

QVariantMap Record::values() const
{
    QVariantMap m;
    for (int i = 0; i < m_kind.fieldCount(); ++i) {
        const QVariant v = value(i);
        if (v.metaType() == QMetaType::fromType<ListPtr>()) {
            QVariantList items;
            // The temporary pointer is gone before the loop body runs; v is what keeps the list
            // alive meanwhile.
            for (const QVariant& e : v.value<ListPtr>()->items) {
                if (e.metaType() == QMetaType::fromType<RecordPtr>())
                    items.append(QVariant::fromValue(static_cast<QObject*>(e.value<RecordPtr>().data())));
                else
                    items.append(e);
            }
            m.insert(m_kind.fields()[size_t(i)].name, items);
        } else {
            m.insert(m_kind.fields()[size_t(i)].name, v);
        }
    }
    return m;
}

RecordDescription& Record::description() const
{
    // Built on first use: a schedule of a thousand entries should not pay for companions nobody asks.
    if (!m_description)
        m_description = std::make_unique<RecordDescription>(const_cast<Record&>(*this));
    return *m_description;
}

}  // namespace orvanta
