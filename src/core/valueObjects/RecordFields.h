#pragma once
// The wire records of the clinic services: one field table per record kind, and the list of the
// kinds. These tables are the only place where a record's fields are written down. The client core
// (Records.h) and the demo server (src/server/ClinicRecords.h) both expand them into their own
// types, so a field's name, kind and place in the wire order are stated once, for both.
//
// Only preprocessor tables are here: no includes and no types of either side, so the server takes
// this header without the client's QObject records.
//
// A field is X(name, kind, element):
//   name     the wire name, which is also the name of the accessor or member on both sides;
//   kind     Text (a text, or absent), Integer (a 32-bit integer) or List;
//   element  for a List, the record kind of its items, or void for a list of plain values;
//            void for a Text or an Integer field.
// The fields are listed in wire order: the order of the sealed members of the record's traits.
//
// A kind is K(alias, FIELDS): the alias is the class name the records travel under. Each side also
// names its type for the kind after it. A kind that is the element of another kind's list comes
// before that kind.

// clang-format off
#define ORVANTA_USEROBJECT_FIELDS(X) \
    X(checkItems, List, void) X(err_msg, Text, void) X(user_id, Text, void) \
    X(user_shortname, Text, void) X(user_lname, Text, void) X(user_fname, Text, void) \
    X(user_mname, Text, void)
// clang-format on

// One schedule entry: an appointment (is_plus_object 1) or a free slot (0).
// clang-format off
#define ORVANTA_TASKPATIENT_FIELDS(X) \
    X(task_id, Text, void) X(task_startTime, Text, void) X(task_endTime, Text, void) \
    X(task_interval_minutes, Integer, void) X(task_workdescription, Text, void) \
    X(task_comment, Text, void) X(patient_id, Text, void) X(patient_lname, Text, void) \
    X(patient_fname, Text, void) X(patient_sname, Text, void) \
    X(patient_fullcardnumber, Text, void) X(patient_primaryflag, Integer, void) \
    X(patient_phone, Text, void) X(patient_mobile, Text, void) \
    X(patient_birthday, Text, void) X(patient_sex, Integer, void) X(task_range, Text, void) \
    X(patient_fio, Text, void) X(patient_ages, Text, void) X(patient_notes, Text, void) \
    X(is_plus_object, Integer, void)
// clang-format on

// clang-format off
#define ORVANTA_WPLACE_FIELDS(X) \
    X(workplace_id, Text, void) X(workplace_number, Text, void) X(workplace_name, Text, void)
// clang-format on

// clang-format off
#define ORVANTA_ROOM_FIELDS(X) \
    X(room_id, Text, void) X(room_number, Text, void) X(room_name, Text, void) \
    X(workplaces, List, OrvantaMobileDoctorService_WPlace)
// clang-format on

#define ORVANTA_LAZYPATIENT_FIELDS(X) X(patient_id, Text, void) X(patient_fio, Text, void)

// A new appointment as the booking screens send it.
// clang-format off
#define ORVANTA_TASK_FIELDS(X) \
    X(task_date, Text, void) X(task_begin, Text, void) X(task_end, Text, void) \
    X(patient_id, Text, void) X(patient_fname, Text, void) X(patient_lname, Text, void) \
    X(patient_sname, Text, void) X(patient_phone, Text, void) X(doctor_id, Text, void) \
    X(task_room_id, Text, void) X(task_workplace_id, Text, void) X(task_wd, Text, void) \
    X(task_cm, Text, void)
// clang-format on

// The card of a first-visit patient as the card screen sends it.
// clang-format off
#define ORVANTA_PATIENT_FIELDS(X) \
    X(patient_id, Text, void) X(patient_comment, Text, void) X(patient_lname, Text, void) \
    X(patient_fname, Text, void) X(patient_sname, Text, void) \
    X(patient_cardnumber, Text, void) X(patient_phone, Text, void) \
    X(patient_mobile, Text, void) X(patient_birthday, Text, void) X(patient_sex, Integer, void)
// clang-format on

// Every kind, in this fixed order.
// clang-format off
#define ORVANTA_RECORD_KINDS(K) \
    K(OrvantaMobileServiceModuleUserObject, ORVANTA_USEROBJECT_FIELDS) \
    K(OrvantaMobileDoctorService_TaskPatient, ORVANTA_TASKPATIENT_FIELDS) \
    K(OrvantaMobileDoctorService_WPlace, ORVANTA_WPLACE_FIELDS) \
    K(OrvantaMobileDoctorService_Room, ORVANTA_ROOM_FIELDS) \
    K(OrvantaMobileDoctorService_LazyPatient, ORVANTA_LAZYPATIENT_FIELDS) \
    K(OrvantaMobileDoctorService_Task, ORVANTA_TASK_FIELDS) \
    K(OrvantaMobileDoctorService_Patient, ORVANTA_PATIENT_FIELDS)
// clang-format on
