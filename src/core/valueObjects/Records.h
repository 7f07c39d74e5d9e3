#pragma once
// The seven record kinds. Each field list below is the one table of its kind: it generates the
// field indexes, the typed accessors and the kind's description.

#include "Record.h"

namespace orvanta {

#define ORVANTA_USEROBJECT_FIELDS(X) \
    X(checkItems, List, nullptr) X(err_msg, Text, nullptr) X(user_id, Text, nullptr) \
    X(user_shortname, Text, nullptr) X(user_lname, Text, nullptr) X(user_fname, Text, nullptr) \
    X(user_mname, Text, nullptr)

#define ORVANTA_TASKPATIENT_FIELDS(X) \
    X(task_id, Text, nullptr) X(task_startTime, Text, nullptr) X(task_endTime, Text, nullptr) \
    X(task_interval_minutes, Integer, nullptr) X(task_workdescription, Text, nullptr) \
    X(task_comment, Text, nullptr) X(patient_id, Text, nullptr) X(patient_lname, Text, nullptr) \
    X(patient_fname, Text, nullptr) X(patient_sname, Text, nullptr) \
    X(patient_fullcardnumber, Text, nullptr) X(patient_primaryflag, Integer, nullptr) \
    X(patient_phone, Text, nullptr) X(patient_mobile, Text, nullptr) \
    X(patient_birthday, Text, nullptr) X(patient_sex, Integer, nullptr) X(task_range, Text, nullptr) \
    X(patient_fio, Text, nullptr) X(patient_ages, Text, nullptr) X(patient_notes, Text, nullptr) \
    X(is_plus_object, Integer, nullptr)

#define ORVANTA_ROOM_FIELDS(X) \
    X(room_id, Text, nullptr) X(room_number, Text, nullptr) X(room_name, Text, nullptr) \
    X(workplaces, List, &OrvantaMobileDoctorService_WPlace::staticKind)

#define ORVANTA_WPLACE_FIELDS(X) \
    X(workplace_id, Text, nullptr) X(workplace_number, Text, nullptr) X(workplace_name, Text, nullptr)

#define ORVANTA_LAZYPATIENT_FIELDS(X) X(patient_id, Text, nullptr) X(patient_fio, Text, nullptr)

#define ORVANTA_TASK_FIELDS(X) \
    X(task_date, Text, nullptr) X(task_begin, Text, nullptr) X(task_end, Text, nullptr) \
    X(patient_id, Text, nullptr) X(patient_fname, Text, nullptr) X(patient_lname, Text, nullptr) \
    X(patient_sname, Text, nullptr) X(patient_phone, Text, nullptr) X(doctor_id, Text, nullptr) \
    X(task_room_id, Text, nullptr) X(task_workplace_id, Text, nullptr) X(task_wd, Text, nullptr) \
    X(task_cm, Text, nullptr)

#define ORVANTA_PATIENT_FIELDS(X) \
    X(patient_id, Text, nullptr) X(patient_comment, Text, nullptr) X(patient_lname, Text, nullptr) \
    X(patient_fname, Text, nullptr) X(patient_sname, Text, nullptr) \
    X(patient_cardnumber, Text, nullptr) X(patient_phone, Text, nullptr) \
    X(patient_mobile, Text, nullptr) X(patient_birthday, Text, nullptr) X(patient_sex, Integer, nullptr)

#define ORVANTA_FIELD_ENUM(name, kind, element) F_##name,
#define ORVANTA_ACCESSOR_Text(name) \
    QVariant name() const { return value(F_##name); } \
    void set_##name(const QVariant& v) { setValue(F_##name, v); }
#define ORVANTA_ACCESSOR_Integer(name) \
    qint32 name() const { return integer(F_##name); } \
    void set_##name(const QVariant& v) { setValue(F_##name, v); }
#define ORVANTA_ACCESSOR_List(name) \
    orvanta::ListPtr name() const { return list(F_##name); } \
    bool set_##name(const QVariant& v, QString* error = nullptr) { return setValue(F_##name, v, error); }
#define ORVANTA_FIELD_ACCESSORS(name, kind, element) ORVANTA_ACCESSOR_##kind(name)

#define ORVANTA_DECLARE_RECORD(Class, FIELDS) \
    class Class : public Record { \
    public: \
        enum Field { FIELDS(ORVANTA_FIELD_ENUM) FieldCount }; \
        Class(); \
        static const RecordKind& staticKind(); \
        static QSharedPointer<Class> create(); \
        FIELDS(ORVANTA_FIELD_ACCESSORS) \
    }; \
    using Class##Ptr = QSharedPointer<Class>;

class OrvantaMobileDoctorService_WPlace;
ORVANTA_DECLARE_RECORD(OrvantaMobileServiceModuleUserObject, ORVANTA_USEROBJECT_FIELDS)
ORVANTA_DECLARE_RECORD(OrvantaMobileDoctorService_TaskPatient, ORVANTA_TASKPATIENT_FIELDS)
ORVANTA_DECLARE_RECORD(OrvantaMobileDoctorService_WPlace, ORVANTA_WPLACE_FIELDS)
ORVANTA_DECLARE_RECORD(OrvantaMobileDoctorService_Room, ORVANTA_ROOM_FIELDS)
ORVANTA_DECLARE_RECORD(OrvantaMobileDoctorService_LazyPatient, ORVANTA_LAZYPATIENT_FIELDS)
ORVANTA_DECLARE_RECORD(OrvantaMobileDoctorService_Task, ORVANTA_TASK_FIELDS)
ORVANTA_DECLARE_RECORD(OrvantaMobileDoctorService_Patient, ORVANTA_PATIENT_FIELDS)

// Every kind, in a fixed order (used by tools and tests).
const std::vector<const RecordKind*>& allRecordKinds();

// "number : name"; "-" when there is no room.
QString roomLabel(const OrvantaMobileDoctorService_Room* room);

}  // namespace orvanta
