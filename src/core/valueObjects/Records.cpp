#include "Records.h"

namespace orvanta {

#define ORVANTA_FIELD_SPEC(name, kind, element) FieldSpec{QStringLiteral(#name), FieldKind::kind, element},

#define ORVANTA_DEFINE_RECORD(Class, FIELDS, EXTRA) \
    Class::Class() : Record(staticKind()) {} \
    const RecordKind& Class::staticKind() \
    { \
        static const RecordKind kind(QStringLiteral(#Class), {FIELDS(ORVANTA_FIELD_SPEC)}, \
                                     []() -> RecordPtr { return Class::create(); }, EXTRA); \
        static const bool registered = (kind.registerAlias(), true); \
        Q_UNUSED(registered); \
        return kind; \
    } \
    QSharedPointer<Class> Class::create() { return QSharedPointer<Class>::create(); }

namespace {
void registerWorkplace()
{
    OrvantaMobileDoctorService_WPlace::staticKind().registerAlias();
}
}  // namespace

ORVANTA_DEFINE_RECORD(OrvantaMobileServiceModuleUserObject, ORVANTA_USEROBJECT_FIELDS, nullptr)
ORVANTA_DEFINE_RECORD(OrvantaMobileDoctorService_TaskPatient, ORVANTA_TASKPATIENT_FIELDS, nullptr)
ORVANTA_DEFINE_RECORD(OrvantaMobileDoctorService_WPlace, ORVANTA_WPLACE_FIELDS, nullptr)
ORVANTA_DEFINE_RECORD(OrvantaMobileDoctorService_Room, ORVANTA_ROOM_FIELDS, &registerWorkplace)
ORVANTA_DEFINE_RECORD(OrvantaMobileDoctorService_LazyPatient, ORVANTA_LAZYPATIENT_FIELDS, nullptr)
ORVANTA_DEFINE_RECORD(OrvantaMobileDoctorService_Task, ORVANTA_TASK_FIELDS, nullptr)
ORVANTA_DEFINE_RECORD(OrvantaMobileDoctorService_Patient, ORVANTA_PATIENT_FIELDS, nullptr)

const std::vector<const RecordKind*>& allRecordKinds()
{
    static const std::vector<const RecordKind*> kinds{
        &OrvantaMobileServiceModuleUserObject::staticKind(),
        &OrvantaMobileDoctorService_TaskPatient::staticKind(),
        &OrvantaMobileDoctorService_Room::staticKind(),
        &OrvantaMobileDoctorService_WPlace::staticKind(),
        &OrvantaMobileDoctorService_LazyPatient::staticKind(),
        &OrvantaMobileDoctorService_Task::staticKind(),
        &OrvantaMobileDoctorService_Patient::staticKind(),
    };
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
