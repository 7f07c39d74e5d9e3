/*
 * Answers a clinic app's calls: sign-in, a doctor's day plan, patient search, rooms, bookings and
 * patient cards, all kept in an SQL store. check() ties a client id to a doctor in m_signIns, and
 * the other calls look that tie up through requireSignedIn() or requireDoctor() before they touch
 * data. Input is then trimmed and checked by the file-local helpers, and refusals leave as a
 * ClinicFault with a code and a message, whereas a failed sign-in is reported in the answer's
 * err_msg. Calls that check first and write afterwards do both inside one Transaction that ends
 * with commit(). Times of day are handled as minutes, and days are stored and compared as
 * formatted text.
 */
#include "ClinicService.h"

#include "ClinicDatabase.h"
#include "ClinicFault.h"
#include "ClinicText.h"
#include "PasswordHash.h"
#include "SignInRegistry.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

using namespace clinic;

namespace {

// Length limits are compared with QString::size(), so they count UTF-16 units, and they apply
// after trimming.
constexpr int maxNameLength = 60;
constexpr int maxPhoneLength = 32;
constexpr int maxCardNumberLength = 32;
constexpr int maxNoteLength = 1000;
constexpr int maxSearchLength = 100;
constexpr int maxCardYearsBack = 10;
// A search needs this many letters or digits: fewer match most of the clinic.
constexpr int minSearchLetters = 3;
// Appointments: at most this long, and at most this many years before or after today.
constexpr int maxAppointmentMinutes = 12 * 60;
constexpr int maxAppointmentYears = 10;

// Marked noreturn because callers rely on it: parseId(), parseTime() and parseDay() go on to use
// their result without an else branch.
[[noreturn]] void refuse(const QString& code, const QString& message)
{
    throw ClinicFault(code, message);
}

// Turns an absent field into an empty one, for fields where the two mean the same. Card fields
// where they differ go through cardText() or has_value() instead.
QString text(const Text& value)
{
    return value.value_or(QString());
}

// Trimmed input text within a length limit; line breaks only where a note allows them.
QString cleanText(const QString& raw, int maxLength, const QString& what, bool multiLine = false)
{
    // Trimming comes first, so spaces or line breaks around the text neither count towards the
    // limit nor trip the control-character check.
    const QString trimmed = raw.trimmed();
    if (trimmed.size() > maxLength)
        refuse(ClinicFault::argument, QStringLiteral("The %1 is too long.").arg(what));
    for (const QChar c : trimmed) {
        // Without multiLine even a tab is refused; with it, only line feed, carriage return and
        // tab pass.
        if (c.category() == QChar::Other_Control && !(multiLine && (c == u'\n' || c == u'\t' || c == u'\r')))
            refuse(ClinicFault::argument, QStringLiteral("The %1 holds control characters.").arg(what));
    }
    // Never null: a null QString binds as SQL NULL, and the text columns are NOT NULL.
    return trimmed.isEmpty() ? QStringLiteral("") : trimmed;
}

// A phone number or a comment: cleanText(), and no direction controls, which turn how the text
// and what follows it read (a number shown backwards dials someone else).
QString cleanPlainText(const QString& raw, int maxLength, const QString& what, bool multiLine = false)
{
    const QString cleaned = cleanText(raw, maxLength, what, multiLine);
    if (std::any_of(cleaned.begin(), cleaned.end(),
                    [](QChar c) { return ClinicText::isDirectionControl(c.unicode()); }))
        refuse(ClinicFault::argument, QStringLiteral("The %1 holds text-direction control characters.").arg(what));
    return cleaned;
}

// Counts letters, digits, punctuation and symbols as visible. Spaces and combining marks alone do
// not count, so a name made only of those is refused by cleanName().
bool isVisible(QChar c)
{
    return c.isLetterOrNumber() || c.isPunct() || c.isSymbol();
}

// A person's name: cleanText(), and nothing that reads as something else or as nothing.
QString cleanName(const QString& raw, const QString& what)
{
    // Names are single-line, so a tab or line break inside one is refused here.
    const QString name = cleanPlainText(raw, maxNameLength, what);
    // The decoder turns bytes that are not UTF-8 into U+FFFD; no name is spelt with it.
    if (name.contains(QChar::ReplacementCharacter))
        refuse(ClinicFault::argument, QStringLiteral("The %1 holds bytes that are not UTF-8 text.").arg(what));
    // A name that looks blank or shorter than it is finds no patient, and two such look alike.
    if (ClinicText::hasHiddenCharacter(name))
        refuse(ClinicFault::argument, QStringLiteral("The %1 holds characters that show nothing.").arg(what));
    // An empty name passes, since a middle name may be missing. Callers that need a last and a
    // first name test for emptiness themselves.
    if (!name.isEmpty() && std::none_of(name.begin(), name.end(), isVisible))
        refuse(ClinicFault::argument, QStringLiteral("The %1 has no visible characters.").arg(what));
    return name;
}

// A text field of a card: absent keeps what is stored (NULL binds as "leave it"), given is cleaned.
QVariant cardText(const Text& raw, int maxLength, const QString& what, bool multiLine = false)
{
    // This NULL is what COALESCE in createPatientCard() turns into the stored value. A field given
    // as "" comes back from cleanText() as an empty, non-null string and therefore overwrites:
    // absent keeps the phone, "" clears it.
    if (!raw)
        return QVariant(QMetaType::fromType<QString>());
    return cleanPlainText(*raw, maxLength, what, multiLine);
}

// Accepts positive decimal numbers only. Zero is refused, which keeps it free as the mark for "no
// such doctor" in a SignInAttempt. "12" and " 12 " both give 12; "0", "-3" and "12a" are refused.
qint64 parseId(const QString& raw, const QString& what)
{
    bool ok = false;
    const qint64 id = raw.trimmed().toLongLong(&ok);
    if (!ok || id <= 0)
        refuse(ClinicFault::argument, QStringLiteral("The %1 is not a valid identifier.").arg(what));
    return id;
}

// Gives the time as minutes, the unit of start_minute and end_minute, so lengths and overlaps are
// plain integer arithmetic.
int parseTime(const QString& raw, const QString& what)
{
    const auto minutes = ClinicText::parseTimeOfDay(raw);
    if (!minutes)
        refuse(ClinicFault::argument, QStringLiteral("The %1 is not a time of day (H:MM).").arg(what));
    return *minutes;
}

// Returns a real QDate, so callers can compare it with today() and format it again in the one
// spelling used for storage.
QDate parseDay(const QString& raw, const QString& what)
{
    const auto date = ClinicText::parseDate(raw.trimmed());
    if (!date)
        refuse(ClinicFault::argument, QStringLiteral("The %1 is not a date (YYYY-MM-DD).").arg(what));
    return *date;
}

// True when the query gives at least one row. Values are bound by position, so their order must
// follow the question marks in the SQL, including those in a fragment appended to it.
bool exists(const ClinicDatabase& db, const QString& sql, const QVariantList& values)
{
    auto query = db.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    ClinicDatabase::exec(query);
    return query.next();
}

// A gap in the day plan, shaped like an appointment but with no task or patient filled in.
// is_plus_object is 0 here and 1 for a booking, which is how a reader of the list tells them
// apart.
OrvantaMobileDoctorService_TaskPatient freeSlot(int start, int end)
{
    OrvantaMobileDoctorService_TaskPatient slot;
    slot.task_startTime = ClinicText::formatTimeOfDay(start);
    slot.task_endTime = ClinicText::formatTimeOfDay(end);
    slot.task_interval_minutes = end - start;
    slot.task_range = ClinicText::formatRange(start, end);
    slot.is_plus_object = 0;
    return slot;
}

// Booked time in minutes, with the end not included: 600 to 660 and 660 to 720 touch but do not
// overlap.
struct Interval {
    int start;
    int end;
};

}  // namespace

// The collator gives search hits Ukrainian alphabetical order without regard to case, which the
// database's own ordering of folded keys need not match.
ClinicService::ClinicService(ClinicDatabase& db, SignInRegistry& signIns)
    : m_db(db), m_signIns(signIns), m_collator(QLocale(QLocale::Ukrainian, QLocale::Ukraine))
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

// Runs the three sign-in steps in a row. They are separate because only the first and last use the
// database and the sign-in registry, while passwordMatches() works from the attempt alone and can
// take long. Anything that may change in between is read again in finishCheck().
OrvantaMobileServiceModuleUserObject ClinicService::check(const QString& clientId, const QString& login,
                                                          const QString& password)
{
    const SignInAttempt attempt = beginCheck(login);
    return finishCheck(clientId, attempt, passwordMatches(attempt, password));
}

ClinicService::SignInAttempt ClinicService::beginCheck(const QString& login)
{
    // The login is case-folded before the lookup, so "Melnyk" finds "melnyk". Logins must be
    // stored folded, or this comparison misses them.
    auto query = m_db.prepare(QStringLiteral("SELECT id, password_hash, enabled FROM doctors WHERE login = ?"));
    query.addBindValue(login.toCaseFolded());
    ClinicDatabase::exec(query);
    SignInAttempt attempt;
    if (!query.next()) {
        // For an unknown login doctorId stays 0, which the later steps test for. The iteration
        // count is copied here so that passwordMatches() needs no database.
        attempt.burnIterations = m_db.hashIterations();
        return attempt;
    }
    attempt.doctorId = query.value(0).toLongLong();
    attempt.storedHash = query.value(1).toString();
    attempt.enabled = query.value(2).toInt() == 1;
    return attempt;
}

// Touches neither the database nor any member, only its arguments. An unknown login still goes
// through PasswordHash::burn() with the attempt's iteration count before it fails, rather than
// returning at once.
bool ClinicService::passwordMatches(const SignInAttempt& attempt, const QString& password)
{
    if (attempt.doctorId == 0) {
        PasswordHash::burn(password, attempt.burnIterations);
        return false;
    }
    return PasswordHash::verify(password, attempt.storedHash);
}

OrvantaMobileServiceModuleUserObject ClinicService::finishCheck(const QString& clientId, const SignInAttempt& attempt,
                                                                bool passwordOk)
{
    OrvantaMobileServiceModuleUserObject answer;
    // An unknown login and a wrong password give the same code, so the answer does not tell which
    // it was. The client's existing sign-in, if there is one, is left as it is.
    if (attempt.doctorId == 0 || !passwordOk) {
        answer.err_msg = QStringLiteral("x101");
        return answer;
    }
    // Reached only with the right password, so x102 tells of a disabled account only to someone
    // who knows its password. The client's earlier sign-in is dropped as well.
    if (!attempt.enabled) {
        m_signIns.unbind(clientId);
        answer.err_msg = QStringLiteral("x102");
        return answer;
    }
    // Reads the doctor again instead of relying on attempt.enabled, which dates from before the
    // password check.
    auto query = m_db.prepare(
        QStringLiteral("SELECT last_name, first_name, middle_name FROM doctors WHERE id = ? AND enabled = 1"));
    query.addBindValue(attempt.doctorId);
    ClinicDatabase::exec(query);
    if (!query.next()) {
        // Disabled or removed while the password was checked.
        m_signIns.unbind(clientId);
        answer.err_msg = QStringLiteral("x102");
        return answer;
    }
    const QString last = query.value(0).toString();
    const QString first = query.value(1).toString();
    const QString middle = query.value(2).toString();
    query.finish();
    // From here on requireSignedIn() accepts this client id. The binding comes after the last
    // check, so no failed path leaves a new one behind.
    m_signIns.bind(clientId, attempt.doctorId);

    answer.err_msg = QStringLiteral("");
    answer.checkItems = QStringList{m_db.versionText()};
    answer.user_id = QString::number(attempt.doctorId);
    answer.user_shortname = ClinicText::shortName(last, first, middle);
    answer.user_lname = last;
    answer.user_fname = first;
    answer.user_mname = middle;
    return answer;
}

// Looks the client up in the registry and then asks the database again whether the doctor is still
// enabled. A doctor disabled in the middle of a session is therefore turned away at the next call,
// and the stale binding is removed. Both cases give the same refusal.
qint64 ClinicService::requireSignedIn(const QString& clientId)
{
    const auto doctorId = m_signIns.doctorOf(clientId);
    if (!doctorId)
        refuse(ClinicFault::notSignedIn, QStringLiteral("Not signed in."));
    if (!exists(m_db, QStringLiteral("SELECT 1 FROM doctors WHERE id = ? AND enabled = 1"), {*doctorId})) {
        m_signIns.unbind(clientId);
        refuse(ClinicFault::notSignedIn, QStringLiteral("Not signed in."));
    }
    return *doctorId;
}

// For calls that name a doctor: the name must be the signed-in doctor's own id. The sign-in is
// checked first, so a client that is not signed in gets notSignedIn even when the id is malformed.
// Callers use the returned id, not the text they were sent.
qint64 ClinicService::requireDoctor(const QString& clientId, const QString& doctorId)
{
    const qint64 signedIn = requireSignedIn(clientId);
    if (parseId(doctorId, QStringLiteral("doctor identifier")) != signedIn)
        refuse(ClinicFault::accessDenied, QStringLiteral("Access denied: another doctor's data."));
    return signedIn;
}

// Builds one doctor's day as a list ordered by start time, in which bookings and the free gaps
// between them alternate as needed. Bookings come from the database; gaps are worked out from them
// within the asked hours. A booking that reaches over the edge of those hours is listed with its
// full times.
QList<OrvantaMobileDoctorService_TaskPatient> ClinicService::getPatientsShedule(
    const QString& clientId, const QString& doctorId, const QString& date, const QString& start, const QString& end)
{
    const qint64 doctor = requireDoctor(clientId, doctorId);
    const QDate day = parseDay(date, QStringLiteral("date"));
    const int windowStart = parseTime(start, QStringLiteral("start of the day"));
    const int windowEnd = parseTime(end, QStringLiteral("end of the day"));
    if (windowEnd <= windowStart)
        refuse(ClinicFault::argument, QStringLiteral("The end of the day is not after its start."));

    auto appointments =
        m_db.prepare(QStringLiteral("SELECT a.id, a.start_minute, a.end_minute, a.work_description, a.comment,"
                                    " p.id, p.last_name, p.first_name, p.middle_name, p.card_number, p.first_visit,"
                                    " p.phone, p.mobile, p.birthday, p.sex, p.notes"
                                    " FROM appointments a JOIN patients p ON p.id = a.patient_id"
                                    " WHERE a.doctor_id = ? AND a.day = ? AND a.start_minute < ? AND a.end_minute > ?"
                                    " ORDER BY a.start_minute, a.end_minute, a.id"));
    // The end of the window is bound before its start: a booking overlaps when it starts before
    // the window ends and ends after the window starts. With 540 to 1080 asked, one from 500 to
    // 540 is left out and one from 500 to 560 is included.
    appointments.addBindValue(doctor);
    appointments.addBindValue(ClinicText::formatDate(day));
    appointments.addBindValue(windowEnd);
    appointments.addBindValue(windowStart);
    ClinicDatabase::exec(appointments);

    const QDate ageDay = today();
    // Entries with their start, merged by start below; free slots come from the booked times.
    QList<std::pair<int, OrvantaMobileDoctorService_TaskPatient>> entries;
    QList<Interval> bookedTimes;
    while (appointments.next()) {
        OrvantaMobileDoctorService_TaskPatient entry;
        const int from = appointments.value(1).toInt();
        const int to = appointments.value(2).toInt();
        const QString last = appointments.value(6).toString();
        const QString first = appointments.value(7).toString();
        const QString middle = appointments.value(8).toString();
        const QString birthday = appointments.value(13).toString();
        entry.task_id = QString::number(appointments.value(0).toLongLong());
        entry.task_startTime = ClinicText::formatTimeOfDay(from);
        entry.task_endTime = ClinicText::formatTimeOfDay(to);
        entry.task_interval_minutes = to - from;
        entry.task_workdescription = appointments.value(3).toString();
        entry.task_comment = appointments.value(4).toString();
        entry.patient_id = QString::number(appointments.value(5).toLongLong());
        entry.patient_lname = last;
        entry.patient_fname = first;
        entry.patient_sname = middle;
        entry.patient_fullcardnumber = appointments.value(9).toString();
        // The flag is the inverse of first_visit: 0 for a patient still on the first visit, 1 once
        // createPatientCard() has cleared first_visit.
        entry.patient_primaryflag = appointments.value(10).toInt() == 1 ? 0 : 1;
        entry.patient_phone = appointments.value(11).toString();
        entry.patient_mobile = appointments.value(12).toString();
        entry.patient_birthday = birthday;
        entry.patient_sex = appointments.value(14).toInt();
        entry.task_range = ClinicText::formatRange(from, to);
        entry.patient_fio = ClinicText::fullName(last, first, middle);
        entry.patient_ages = ClinicText::ageText(birthday, ageDay);
        entry.patient_notes = appointments.value(15).toString();
        entry.is_plus_object = 1;
        entries.append({from, std::move(entry)});
        // Uses the copied numbers, since entry has just been moved from.
        bookedTimes << Interval{from, to};
    }
    appointments.finish();

    // Free slots: the asked hours (the doctor's own working day) less the booked time.
    int cursor = windowStart;
    // Walks the bookings in start order, with cursor at the end of the time covered so far. For
    // 540 to 1080 with bookings 600-660, 630-690 and 720-750 the gaps are 540-600, 690-720 and
    // 750-1080. The query's ORDER BY is what makes one pass enough.
    for (const Interval& taken : bookedTimes) {
        if (taken.start > cursor)
            entries.append({cursor, freeSlot(cursor, taken.start)});
        // The maximum matters when a short booking lies inside a longer one: after 600-720, a
        // booking 630-660 must not pull cursor back to 660 and report booked time as free.
        cursor = std::max(cursor, taken.end);
    }
    if (cursor < windowEnd)
        entries.append({cursor, freeSlot(cursor, windowEnd)});
    // Stable, so bookings that start in the same minute keep the query's order by end and then id.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    QList<OrvantaMobileDoctorService_TaskPatient> result;
    result.reserve(entries.size());
    for (auto& entry : entries)
        result << std::move(entry.second);
    return result;
}

// Finds patients whose folded name holds the folded search text anywhere. Any signed-in doctor may
// search the whole patient table, and the answer carries only id and full name.
QList<OrvantaMobileDoctorService_LazyPatient> ClinicService::getLazyPatients(const QString& clientId,
                                                                             const QString& searchText)
{
    requireSignedIn(clientId);
    const QString needle =
        ClinicText::foldForSearch(cleanText(searchText, maxSearchLength, QStringLiteral("search text")));
    // An empty search is answered with an empty list, not a refusal; only a search that is too
    // short is refused below.
    if (needle.isEmpty())
        return {};

    // Counted on the folded text, where spaces and punctuation add nothing: "a-b" has two letters
    // and is refused.
    if (std::count_if(needle.begin(), needle.end(), [](QChar c) { return c.isLetterOrNumber(); }) < minSearchLetters)
        refuse(ClinicFault::argument, QStringLiteral("A search needs at least %1 letters.").arg(minSearchLetters));

    // The folded names are stored, and read in the order of their index: the scan stops at the
    // last hit returned, so a search costs what its hits cost, however many patients match.
    auto query = m_db.prepare(QStringLiteral("SELECT id, last_name, first_name, middle_name FROM patients"
                                             " WHERE instr(search_key, ?) > 0 ORDER BY search_key, id LIMIT ?"));
    // instr() takes the needle literally, so a percent sign or underscore in it is no wildcard, as
    // it would be with LIKE.
    query.addBindValue(needle);
    query.addBindValue(maxSearchHits);
    ClinicDatabase::exec(query);
    struct Hit {
        qint64 id;
        QString fio;
    };
    QList<Hit> hits;
    while (query.next()) {
        hits << Hit{
            query.value(0).toLongLong(),
            ClinicText::fullName(query.value(1).toString(), query.value(2).toString(), query.value(3).toString())};
    }
    // Puts the hits into reading order. This happens after LIMIT, so it changes only how the hits
    // are arranged; which patients are returned is settled by the order of search_key. The id
    // breaks ties, so equal names come out in a fixed order.
    std::sort(hits.begin(), hits.end(), [this](const Hit& a, const Hit& b) {
        const int order = m_collator.compare(a.fio, b.fio);
        return order != 0 ? order < 0 : a.id < b.id;
    });

    QList<OrvantaMobileDoctorService_LazyPatient> result;
    for (const Hit& found : std::as_const(hits)) {
        OrvantaMobileDoctorService_LazyPatient hit;
        hit.patient_id = QString::number(found.id);
        hit.patient_fio = found.fio;
        result << hit;
    }
    return result;
}

// Reads rooms and workplaces with one query each and joins them in memory, so the number of
// queries does not grow with the number of rooms.
QList<OrvantaMobileDoctorService_Room> ClinicService::getRooms(const QString& clientId)
{
    requireSignedIn(clientId);
    auto rooms = m_db.prepare(QStringLiteral("SELECT id, number, name FROM rooms ORDER BY number, id"));
    ClinicDatabase::exec(rooms);
    QList<OrvantaMobileDoctorService_Room> result;
    QHash<qint64, qsizetype> indexOfRoom;
    while (rooms.next()) {
        OrvantaMobileDoctorService_Room room;
        room.room_id = QString::number(rooms.value(0).toLongLong());
        room.room_number = rooms.value(1).toString();
        room.room_name = rooms.value(2).toString();
        // Set to an empty list, so a room without workplaces answers with an empty list and the
        // append below has a list to add to.
        room.workplaces = QList<OrvantaMobileDoctorService_WPlace>();
        // Remembers the room's position, taken before it is appended. A position stays valid while
        // result grows, where a pointer into the list might not.
        indexOfRoom.insert(rooms.value(0).toLongLong(), result.size());
        result << room;
    }
    auto places =
        m_db.prepare(QStringLiteral("SELECT id, room_id, number, name FROM workplaces ORDER BY room_id, number, id"));
    ClinicDatabase::exec(places);
    while (places.next()) {
        const auto it = indexOfRoom.constFind(places.value(1).toLongLong());
        // A workplace whose room was not read by the first query is left out.
        if (it == indexOfRoom.constEnd())
            continue;
        OrvantaMobileDoctorService_WPlace place;
        place.workplace_id = QString::number(places.value(0).toLongLong());
        place.workplace_number = places.value(2).toString();
        place.workplace_name = places.value(3).toString();
        result[*it].workplaces->append(place);
    }
    return result;
}

// Books an appointment for the signed-in doctor and, when no patient id is given, registers the
// patient along with it. All parsing and cleaning comes before the transaction; the checks that
// depend on stored rows and the inserts share it, so a refusal leaves neither a patient without
// the booking nor a booking without its checks.
bool ClinicService::addTask(const QString& clientId, const OrvantaMobileDoctorService_Task& task)
{
    const qint64 doctor = requireDoctor(clientId, text(task.doctor_id));
    // Parsed and formatted again, so the stored day has the spelling that the overlap checks and
    // getPatientsShedule() compare with as text.
    const QString day = ClinicText::formatDate(parseDay(text(task.task_date), QStringLiteral("appointment date")));
    const int begin = parseTime(text(task.task_begin), QStringLiteral("appointment start"));
    const int end = parseTime(text(task.task_end), QStringLiteral("appointment end"));
    if (end <= begin)
        refuse(ClinicFault::argument, QStringLiteral("The appointment ends before it starts."));
    if (end - begin > maxAppointmentMinutes)
        refuse(ClinicFault::argument,
               QStringLiteral("An appointment lasts at most %1 hours.").arg(maxAppointmentMinutes / 60));
    {
        const QDate on = *ClinicText::parseDate(day);
        // Both ends are allowed: a day exactly ten years from today can still be booked.
        if (on < today().addYears(-maxAppointmentYears) || on > today().addYears(maxAppointmentYears))
            refuse(ClinicFault::argument,
                   QStringLiteral("Appointments are booked within %1 years of today.").arg(maxAppointmentYears));
    }
    const QString workDescription =
        cleanPlainText(text(task.task_wd), maxNoteLength, QStringLiteral("work description"), true);
    const QString comment = cleanPlainText(text(task.task_cm), maxNoteLength, QStringLiteral("comment"), true);

    const qint64 room = parseId(text(task.task_room_id), QStringLiteral("room identifier"));
    const QString workplaceText = text(task.task_workplace_id).trimmed();
    // An invalid QVariant binds as NULL.
    const QVariant workplace =
        workplaceText.isEmpty() ? QVariant() : QVariant(parseId(workplaceText, QStringLiteral("workplace identifier")));

    const QString patientText = text(task.patient_id).trimmed();
    // The empty id alone decides this. When an id is given, the name and phone fields of the task
    // are not read.
    const bool newPatient = patientText.isEmpty();
    QString last, first, middle, phone;
    qint64 patient = 0;
    if (newPatient) {
        last = cleanName(text(task.patient_lname), QStringLiteral("last name"));
        first = cleanName(text(task.patient_fname), QStringLiteral("first name"));
        middle = cleanName(text(task.patient_sname), QStringLiteral("middle name"));
        phone = cleanPlainText(text(task.patient_phone), maxPhoneLength, QStringLiteral("phone number"));
        if (last.isEmpty() || first.isEmpty())
            refuse(ClinicFault::argument, QStringLiteral("A new patient needs a last and a first name."));
    } else {
        patient = parseId(patientText, QStringLiteral("patient identifier"));
    }

    ClinicDatabase::Transaction transaction(m_db);
    if (!exists(m_db, QStringLiteral("SELECT 1 FROM rooms WHERE id = ?"), {room}))
        refuse(ClinicFault::notFound, QStringLiteral("No such room."));
    // The room is part of the test, so a workplace cannot be combined with a room it does not
    // belong to.
    if (workplace.isValid()
        && !exists(m_db, QStringLiteral("SELECT 1 FROM workplaces WHERE id = ? AND room_id = ?"), {workplace, room})) {
        refuse(ClinicFault::notFound, QStringLiteral("No such workplace in that room."));
    }
    if (!newPatient && !exists(m_db, QStringLiteral("SELECT 1 FROM patients WHERE id = ?"), {patient}))
        refuse(ClinicFault::notFound, QStringLiteral("No such patient."));

    // Shared tail of the overlap checks; its values are bound as day, end, begin, after those of
    // the leading condition. The comparisons are strict, so back-to-back bookings are allowed:
    // against a stored 600-660, a request for 660-720 passes and one for 650-700 conflicts.
    const QString overlapping = QStringLiteral(" AND day = ? AND start_minute < ? AND end_minute > ? LIMIT 1");
    if (exists(m_db, QStringLiteral("SELECT 1 FROM appointments WHERE doctor_id = ?") + overlapping,
               {doctor, day, end, begin})) {
        refuse(ClinicFault::conflict, QStringLiteral("The doctor has another appointment at that time."));
    }
    // A booking without a workplace takes the whole room.
    const bool placeTaken = !workplace.isValid()
        ? exists(m_db, QStringLiteral("SELECT 1 FROM appointments WHERE room_id = ?") + overlapping,
                 {room, day, end, begin})
        : exists(m_db,
                 QStringLiteral("SELECT 1 FROM appointments WHERE room_id = ?"
                                " AND (workplace_id = ? OR workplace_id IS NULL)")
                     + overlapping,
                 {room, workplace, day, end, begin});
    if (placeTaken)
        refuse(ClinicFault::conflict, QStringLiteral("The workplace is taken at that time."));
    // A new patient has no id yet and so no appointments to clash with.
    if (!newPatient
        && exists(m_db, QStringLiteral("SELECT 1 FROM appointments WHERE patient_id = ?") + overlapping,
                  {patient, day, end, begin})) {
        refuse(ClinicFault::conflict, QStringLiteral("The patient has another appointment at that time."));
    }

    if (newPatient) {
        // One reading of the clock serves both the limit and the stored registration time. The
        // limit looks at the last 3,600,000 milliseconds, a sliding hour and not a clock hour, and
        // counts only patients this doctor registered.
        const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
        auto recent = m_db.prepare(
            QStringLiteral("SELECT COUNT(*) FROM patients WHERE registered_by = ? AND registered_at_ms > ?"));
        recent.addBindValue(doctor);
        recent.addBindValue(nowMs - 3'600'000);
        ClinicDatabase::exec(recent);
        if (recent.next() && recent.value(0).toLongLong() >= m_maxNewPatientsPerHour)
            refuse(ClinicFault::conflict,
                   QStringLiteral("A doctor registers at most %1 new patients an hour.").arg(m_maxNewPatientsPerHour));
        recent.finish();
        // first_visit is set to 1, which createPatientCard() later requires. The search key is
        // stored with the names because getLazyPatients() looks at nothing else.
        auto insert = m_db.prepare(
            QStringLiteral("INSERT INTO patients (last_name, first_name, middle_name, phone, first_visit,"
                           " registered_by, registered_at_ms, search_key) VALUES (?, ?, ?, ?, 1, ?, ?, ?)"));
        for (const QVariant& value :
             QVariantList{last, first, middle, phone, doctor, nowMs, ClinicDatabase::searchKey(last, first, middle)})
            insert.addBindValue(value);
        ClinicDatabase::exec(insert);
        // The new row's id feeds the appointment insert below, so the patient must be inserted
        // first.
        patient = insert.lastInsertId().toLongLong();
    }
    auto insert = m_db.prepare(QStringLiteral(
        "INSERT INTO appointments (doctor_id, patient_id, room_id, workplace_id, day, start_minute, end_minute,"
        " work_description, comment) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The order must match the column list above. An invalid workplace is stored as NULL, which
    // later overlap checks read as the whole room being taken.
    for (const QVariant& value :
         QVariantList{doctor, patient, room, workplace, day, begin, end, workDescription, comment})
        insert.addBindValue(value);
    ClinicDatabase::exec(insert);
    transaction.commit();
    return true;
}

// Deletes one appointment; the patient's row stays. The doctor is part of the DELETE's condition,
// so ownership is tested and the row removed in a single statement, and the number of rows
// affected tells whether there was one.
bool ClinicService::deletePatients(const QString& clientId, const QString& reserved, const QString& doctorId,
                                   const QString& taskId)
{
    Q_UNUSED(reserved);
    const qint64 doctor = requireDoctor(clientId, doctorId);
    const qint64 task = parseId(taskId, QStringLiteral("appointment identifier"));
    auto remove = m_db.prepare(QStringLiteral("DELETE FROM appointments WHERE id = ? AND doctor_id = ?"));
    remove.addBindValue(task);
    remove.addBindValue(doctor);
    ClinicDatabase::exec(remove);
    // Another doctor's appointment reads as unknown: its existence is not this doctor's business.
    if (remove.numRowsAffected() != 1)
        refuse(ClinicFault::notFound, QStringLiteral("No such appointment of this doctor."));
    return true;
}

// Hands out the next card number of a year from a counter row kept for that year. The counter
// moves on at commit whether or not a card is ever made with the number, so gaps in the sequence
// are normal. Nothing is written to a patient here; createPatientCard() receives the number back
// as input.
QString ClinicService::getNextPatientCardNumber(const QString& clientId, qint64 year)
{
    requireSignedIn(clientId);
    // The app asks for the year of the day it shows, which may be a past one; the next year leaves
    // room for clocks around New Year. Farther years' counters are nobody's to push on.
    const int thisYear = today().year();
    if (year < thisYear - maxCardYearsBack || year > thisYear + 1)
        refuse(ClinicFault::argument,
               QStringLiteral("Card numbers are given for the years from %1 to %2.")
                   .arg(thisYear - maxCardYearsBack)
                   .arg(thisYear + 1));

    ClinicDatabase::Transaction transaction(m_db);
    // Makes sure the year has a row for the UPDATE below to raise. An existing counter is left
    // alone, and a new one starts at 0, so the first number tried is 1.
    auto create = m_db.prepare(
        QStringLiteral("INSERT INTO card_counters (year, last_number) VALUES (?, 0) ON CONFLICT (year) DO NOTHING"));
    create.addBindValue(year);
    ClinicDatabase::exec(create);
    QString number;
    // Skips numbers that a card was given by hand, so a number is never handed out twice.
    do {
        auto next = m_db.prepare(QStringLiteral(
            "UPDATE card_counters SET last_number = last_number + 1 WHERE year = ? RETURNING last_number"));
        next.addBindValue(year);
        ClinicDatabase::exec(next);
        if (!next.next())
            refuse(ClinicFault::processing, QStringLiteral("The card counter failed."));
        // Padded to four digits but not cut: a counter of 7 in 2024 gives "2024-0007", and 10000
        // gives "2024-10000". If a card already bears 2024-0007, the loop goes round again and
        // tries 2024-0008.
        number = QString::number(year) + u'-' + QString::number(next.value(0).toLongLong()).rightJustified(4, u'0');
    } while (exists(m_db, QStringLiteral("SELECT 1 FROM patients WHERE card_number = ?"), {number}));
    transaction.commit();
    return number;
}

// Turns a first-visit patient into one with a card: names, sex and card number are replaced, while
// phone, mobile, comment and birthday change only if they were given. Input is checked before the
// transaction, the patient's state inside it.
bool ClinicService::createPatientCard(const QString& clientId, const OrvantaMobileDoctorService_Patient& card)
{
    const qint64 doctor = requireSignedIn(clientId);
    const qint64 patient = parseId(text(card.patient_id), QStringLiteral("patient identifier"));
    const QString number = cleanText(text(card.patient_cardnumber), maxCardNumberLength, QStringLiteral("card number"));
    if (number.isEmpty())
        refuse(ClinicFault::argument, QStringLiteral("The card needs a number."));
    const QString last = cleanName(text(card.patient_lname), QStringLiteral("last name"));
    const QString first = cleanName(text(card.patient_fname), QStringLiteral("first name"));
    // May be empty and is written as given, so leaving it out clears a stored middle name, unlike
    // the optional fields below.
    const QString middle = cleanName(text(card.patient_sname), QStringLiteral("middle name"));
    if (last.isEmpty() || first.isEmpty())
        refuse(ClinicFault::argument, QStringLiteral("The card needs a last and a first name."));
    const QVariant phone = cardText(card.patient_phone, maxPhoneLength, QStringLiteral("phone number"));
    const QVariant mobile = cardText(card.patient_mobile, maxPhoneLength, QStringLiteral("mobile number"));
    const QVariant notes = cardText(card.patient_comment, maxNoteLength, QStringLiteral("comment"), true);
    // Absent keeps the stored date; given empty clears it.
    const bool birthdayGiven = card.patient_birthday.has_value();
    // NULL alone could not tell "keep" from "clear", so birthdayGiven goes into the UPDATE beside
    // it. Absent binds 0 and the stored date stays; "" binds 1 with NULL and clears it; a date
    // binds 1 with its formatted text.
    QVariant birthday = QVariant(QMetaType::fromType<QString>());
    if (birthdayGiven && !text(card.patient_birthday).trimmed().isEmpty()) {
        const QDate born = parseDay(text(card.patient_birthday), QStringLiteral("birthday"));
        // Today is accepted, so a newborn can have a card.
        if (born > today())
            refuse(ClinicFault::argument, QStringLiteral("The birthday lies in the future."));
        birthday = ClinicText::formatDate(born);
    }
    if (card.patient_sex != 0 && card.patient_sex != 1)
        refuse(ClinicFault::argument, QStringLiteral("The sex is 1 (female) or 0 (male)."));

    ClinicDatabase::Transaction transaction(m_db);
    // A card is made once, for a first-visit patient booked with the calling doctor. A booking any
    // doctor can make gives no right to rewrite a card that exists.
    auto current = m_db.prepare(QStringLiteral("SELECT first_visit FROM patients WHERE id = ?"));
    current.addBindValue(patient);
    ClinicDatabase::exec(current);
    // Another doctor's patient reads as unknown, as in deletePatients.
    if (!current.next()
        || !exists(m_db, QStringLiteral("SELECT 1 FROM appointments WHERE patient_id = ? AND doctor_id = ?"),
                   {patient, doctor}))
        refuse(ClinicFault::notFound, QStringLiteral("No such patient among this doctor's appointments."));
    // Read only after current.next() has succeeded above, and before finish() ends the query.
    if (current.value(0).toInt() != 1)
        refuse(ClinicFault::conflict, QStringLiteral("The patient has a card already."));
    current.finish();
    // Numbers may be typed by hand, so they are checked here too and not only when
    // getNextPatientCardNumber() gives one out.
    if (exists(m_db, QStringLiteral("SELECT 1 FROM patients WHERE card_number = ?"), {number}))
        refuse(ClinicFault::conflict, QStringLiteral("That card number is taken."));

    // search_key is written together with the names it is built from; otherwise searches would go
    // on finding the old name. Clearing first_visit is what makes a second call for the same
    // patient end in a conflict.
    auto update = m_db.prepare(
        QStringLiteral("UPDATE patients SET last_name = ?, first_name = ?, middle_name = ?, search_key = ?,"
                       " phone = COALESCE(?, phone), mobile = COALESCE(?, mobile),"
                       " birthday = CASE WHEN ? THEN ? ELSE birthday END, sex = ?, notes = COALESCE(?, notes),"
                       " card_number = ?, first_visit = 0 WHERE id = ? AND first_visit = 1"));
    // The values follow the question marks: the birthday takes two places, first the flag and then
    // the date, and the patient id comes last, for the WHERE.
    for (const QVariant& value :
         QVariantList{last, first, middle, ClinicDatabase::searchKey(last, first, middle), phone, mobile,
                      birthdayGiven ? 1 : 0, birthday, card.patient_sex, notes, number, patient}) {
        update.addBindValue(value);
    }
    ClinicDatabase::exec(update);
    // The WHERE asks for first_visit = 1 once more, so no updated row means the card was not
    // written, and the call fails before commit().
    if (update.numRowsAffected() != 1)
        refuse(ClinicFault::processing, QStringLiteral("The card was not stored."));
    transaction.commit();
    return true;
}

// Does nothing but check the sign-in: a signed-in client gets a plain return, others the
// notSignedIn refusal.
void ClinicService::registerTypes(const QString& clientId)
{
    requireSignedIn(clientId);
}
