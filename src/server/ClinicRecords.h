#pragma once
// The seven wire records of the clinic services as plain structs. Each struct is generated from its
// kind's field table in RecordFields.h, the same table the client core builds its records from:
// members in wire order under the wire names, the alias, and fields(), which hands every field with
// its wire name to a visitor. The gateway maps AMF objects onto records by fields() alone.

#include "RecordFields.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace clinic {

// A text field: absent (null on the wire) or a text.
using Text = std::optional<QString>;

// The value of a list field (absent, or the list): the records of the element kind, or, for a list
// of plain values, texts (the only such list, the user's checkItems, carries texts).
template <typename Element> struct ListFieldOf {
    using type = QList<Element>;
};
template <> struct ListFieldOf<void> {
    using type = QStringList;
};
template <typename Element> using ListField = std::optional<typename ListFieldOf<Element>::type>;

#define CLINIC_RECORD_MEMBER(name, kind, element) CLINIC_RECORD_MEMBER_##kind(name, element)
#define CLINIC_RECORD_MEMBER_Text(name, element) Text name;
#define CLINIC_RECORD_MEMBER_Integer(name, element) qint32 name = 0;
#define CLINIC_RECORD_MEMBER_List(name, element) ListField<element> name;
#define CLINIC_RECORD_VISIT(name, kind, element) f(u"" #name, r.name);

// clang-format off
#define CLINIC_RECORD_STRUCT(Alias, FIELDS) \
    struct Alias { \
        static constexpr const char16_t *alias = u"" #Alias; \
        FIELDS(CLINIC_RECORD_MEMBER) \
        template <typename Self, typename F> \
        static void fields(Self &r, F &&f) \
        { \
            FIELDS(CLINIC_RECORD_VISIT) \
        } \
    };
// clang-format on

ORVANTA_RECORD_KINDS(CLINIC_RECORD_STRUCT)

#undef CLINIC_RECORD_STRUCT
#undef CLINIC_RECORD_VISIT
#undef CLINIC_RECORD_MEMBER_List
#undef CLINIC_RECORD_MEMBER_Integer
#undef CLINIC_RECORD_MEMBER_Text
#undef CLINIC_RECORD_MEMBER

}  // namespace clinic
