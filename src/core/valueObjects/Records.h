#pragma once
// The seven record kinds as client records. Each class is generated from its kind's field table in
// RecordFields.h (shared with the demo server): the table gives the field indexes, the typed
// accessors and the kind's description.

#include "Record.h"
#include "RecordFields.h"

namespace orvanta {

#define ORVANTA_FIELD_ENUM(name, kind, element) F_##name,
// clang-format off
#define ORVANTA_ACCESSOR_Text(name) \
    QVariant name() const { return value(F_##name); } \
    void set_##name(const QVariant& v) { setValue(F_##name, v); }
// clang-format on
// clang-format off
#define ORVANTA_ACCESSOR_Integer(name) \
    qint32 name() const { return integer(F_##name); } \
    void set_##name(const QVariant& v) { setValue(F_##name, v); }
// clang-format on
// clang-format off
#define ORVANTA_ACCESSOR_List(name) \
    orvanta::ListPtr name() const { return list(F_##name); } \
    bool set_##name(const QVariant& v, QString* error = nullptr) { return setValue(F_##name, v, error); }
// clang-format on
#define ORVANTA_FIELD_ACCESSORS(name, kind, element) ORVANTA_ACCESSOR_##kind(name)

#define ORVANTA_FIELD_COUNT(name, kind, element) +1

// clang-format off
#define ORVANTA_DECLARE_RECORD(Class, FIELDS) \
    class Class : private FieldTable<0 FIELDS(ORVANTA_FIELD_COUNT)>, public Record { \
    public: \
        enum Field { FIELDS(ORVANTA_FIELD_ENUM) FieldCount }; \
        Class(); \
        static const RecordKind& staticKind(); \
        static QSharedPointer<Class> create(); \
        FIELDS(ORVANTA_FIELD_ACCESSORS) \
    }; \
    using Class##Ptr = QSharedPointer<Class>;
// clang-format on

ORVANTA_RECORD_KINDS(ORVANTA_DECLARE_RECORD)

// Every kind, in the order of ORVANTA_RECORD_KINDS (used by tools and tests).
const std::vector<const RecordKind*>& allRecordKinds();

// "number : name"; "-" when there is no room.
QString roomLabel(const OrvantaMobileDoctorService_Room* room);

}  // namespace orvanta
