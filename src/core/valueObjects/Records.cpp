#include "Records.h"

#include <type_traits>

namespace orvanta {

namespace {
// A list field's element kind as the table names it: a record kind, or void for plain values.
template <typename Element> constexpr auto elementKindOf() -> const RecordKind& (*)()
{
    if constexpr (std::is_void_v<Element>)
        return nullptr;
    else
        return &Element::staticKind;
}

// Registers the element kinds of a kind's list fields along with it (a room's workplaces).
template <typename Element> void registerElementKind()
{
    if constexpr (!std::is_void_v<Element>)
        Element::staticKind().registerAlias();
}
}  // namespace

// clang-format off
#define ORVANTA_FIELD_SPEC(name, kind, element) \
    FieldSpec{QStringLiteral(#name), FieldKind::kind, elementKindOf<element>()},
// clang-format on
#define ORVANTA_FIELD_INITIAL(name, kind, element) initialValue(FieldKind::kind),
#define ORVANTA_REGISTER_ELEMENT(name, kind, element) registerElementKind<element>();

// clang-format off
#define ORVANTA_DEFINE_RECORD(Class, FIELDS) \
    Class::Class() \
        : FieldTable<FieldCount>{{{FIELDS(ORVANTA_FIELD_INITIAL)}}}, Record(staticKind(), fields.data()) {} \
    const RecordKind& Class::staticKind() \
    { \
        static const RecordKind kind(QStringLiteral(#Class), {FIELDS(ORVANTA_FIELD_SPEC)}, \
                                     []() -> RecordPtr { return Class::create(); }, \
                                     [] { FIELDS(ORVANTA_REGISTER_ELEMENT) }); \
        static const bool registered = (kind.registerAlias(), true); \
        Q_UNUSED(registered); \
        return kind; \
    } \
    QSharedPointer<Class> Class::create() { return QSharedPointer<Class>::create(); }
// clang-format on

ORVANTA_RECORD_KINDS(ORVANTA_DEFINE_RECORD)

const std::vector<const RecordKind*>& allRecordKinds()
{
#define ORVANTA_KIND_OF(Class, FIELDS) &Class::staticKind(),
    static const std::vector<const RecordKind*> kinds{ORVANTA_RECORD_KINDS(ORVANTA_KIND_OF)};
#undef ORVANTA_KIND_OF
    return kinds;
}

QString roomLabel(const OrvantaMobileDoctorService_Room* room)
{
    if (!room)
        return QStringLiteral("-");
    // An absent number or name reads as empty rather than as a placeholder word.
    return room->room_number().toString() + QStringLiteral(" : ") + room->room_name().toString();
}

}  // namespace orvanta
