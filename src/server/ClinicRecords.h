#pragma once
// The seven wire records of the clinic services. Each record lists its fields once, in wire order,
// through fields(); the gateway maps AMF objects onto records by that table alone.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace clinic {

// A text field: absent (null on the wire) or a text.
using Text = std::optional<QString>;

struct OrvantaMobileServiceModuleUserObject {
    static constexpr const char16_t *alias = u"OrvantaMobileServiceModuleUserObject";
    std::optional<QStringList> checkItems;
    Text err_msg, user_id, user_shortname, user_lname, user_fname, user_mname;

    template <typename Self, typename F>
    static void fields(Self &r, F &&f)
    {
        f(u"checkItems", r.checkItems);
        f(u"err_msg", r.err_msg);
        f(u"user_id", r.user_id);
        f(u"user_shortname", r.user_shortname);
        f(u"user_lname", r.user_lname);
        f(u"user_fname", r.user_fname);
        f(u"user_mname", r.user_mname);
    }
};

// One schedule entry: an appointment (is_plus_object 1) or a free slot (0).
struct OrvantaMobileDoctorService_TaskPatient {
    static constexpr const char16_t *alias = u"OrvantaMobileDoctorService_TaskPatient";
    Text task_id, task_startTime, task_endTime;
    qint32 task_interval_minutes = 0;
    Text task_workdescription, task_comment, patient_id, patient_lname, patient_fname, patient_sname,
        patient_fullcardnumber;
    qint32 patient_primaryflag = 0;
    Text patient_phone, patient_mobile, patient_birthday;
    qint32 patient_sex = 0;
    Text task_range, patient_fio, patient_ages, patient_notes;
    qint32 is_plus_object = 0;

    template <typename Self, typename F>
    static void fields(Self &r, F &&f)
    {
        f(u"task_id", r.task_id);
        f(u"task_startTime", r.task_startTime);
        f(u"task_endTime", r.task_endTime);
        f(u"task_interval_minutes", r.task_interval_minutes);
        f(u"task_workdescription", r.task_workdescription);
        f(u"task_comment", r.task_comment);
        f(u"patient_id", r.patient_id);
        f(u"patient_lname", r.patient_lname);
        f(u"patient_fname", r.patient_fname);
        f(u"patient_sname", r.patient_sname);
        f(u"patient_fullcardnumber", r.patient_fullcardnumber);
        f(u"patient_primaryflag", r.patient_primaryflag);
        f(u"patient_phone", r.patient_phone);
        f(u"patient_mobile", r.patient_mobile);
        f(u"patient_birthday", r.patient_birthday);
        f(u"patient_sex", r.patient_sex);
        f(u"task_range", r.task_range);
        f(u"patient_fio", r.patient_fio);
        f(u"patient_ages", r.patient_ages);
        f(u"patient_notes", r.patient_notes);
        f(u"is_plus_object", r.is_plus_object);
    }
};

struct OrvantaMobileDoctorService_WPlace {
    static constexpr const char16_t *alias = u"OrvantaMobileDoctorService_WPlace";
    Text workplace_id, workplace_number, workplace_name;

    template <typename Self, typename F>
    static void fields(Self &r, F &&f)
    {
        f(u"workplace_id", r.workplace_id);
        f(u"workplace_number", r.workplace_number);
        f(u"workplace_name", r.workplace_name);
    }
};

struct OrvantaMobileDoctorService_Room {
    static constexpr const char16_t *alias = u"OrvantaMobileDoctorService_Room";
    Text room_id, room_number, room_name;
    std::optional<QList<OrvantaMobileDoctorService_WPlace>> workplaces;

    template <typename Self, typename F>
    static void fields(Self &r, F &&f)
    {
        f(u"room_id", r.room_id);
        f(u"room_number", r.room_number);
        f(u"room_name", r.room_name);
        f(u"workplaces", r.workplaces);
    }
};

struct OrvantaMobileDoctorService_LazyPatient {
    static constexpr const char16_t *alias = u"OrvantaMobileDoctorService_LazyPatient";
    Text patient_id, patient_fio;

    template <typename Self, typename F>
    static void fields(Self &r, F &&f)
    {
        f(u"patient_id", r.patient_id);
        f(u"patient_fio", r.patient_fio);
    }
};

// A new appointment as the booking screens send it.
struct OrvantaMobileDoctorService_Task {
    static constexpr const char16_t *alias = u"OrvantaMobileDoctorService_Task";
    Text task_date, task_begin, task_end, patient_id, patient_fname, patient_lname, patient_sname,
        patient_phone, doctor_id, task_room_id, task_workplace_id, task_wd, task_cm;

    template <typename Self, typename F>
    static void fields(Self &r, F &&f)
    {
        f(u"task_date", r.task_date);
        f(u"task_begin", r.task_begin);
        f(u"task_end", r.task_end);
        f(u"patient_id", r.patient_id);
        f(u"patient_fname", r.patient_fname);
        f(u"patient_lname", r.patient_lname);
        f(u"patient_sname", r.patient_sname);
        f(u"patient_phone", r.patient_phone);
        f(u"doctor_id", r.doctor_id);
        f(u"task_room_id", r.task_room_id);
        f(u"task_workplace_id", r.task_workplace_id);
        f(u"task_wd", r.task_wd);
        f(u"task_cm", r.task_cm);
    }
};

// The card of a first-visit patient as the card screen sends it.
struct OrvantaMobileDoctorService_Patient {
    static constexpr const char16_t *alias = u"OrvantaMobileDoctorService_Patient";
    Text patient_id, patient_comment, patient_lname, patient_fname, patient_sname, patient_cardnumber,
        patient_phone, patient_mobile, patient_birthday;
    qint32 patient_sex = 0;

    template <typename Self, typename F>
    static void fields(Self &r, F &&f)
    {
        f(u"patient_id", r.patient_id);
        f(u"patient_comment", r.patient_comment);
        f(u"patient_lname", r.patient_lname);
        f(u"patient_fname", r.patient_fname);
        f(u"patient_sname", r.patient_sname);
        f(u"patient_cardnumber", r.patient_cardnumber);
        f(u"patient_phone", r.patient_phone);
        f(u"patient_mobile", r.patient_mobile);
        f(u"patient_birthday", r.patient_birthday);
        f(u"patient_sex", r.patient_sex);
    }
};

} // namespace clinic
