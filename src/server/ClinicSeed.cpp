/*
 * Fills an empty clinic with demonstration doctors, rooms, patients and six weeks of appointments
 * around the seeding day. fill() inserts them in the order the foreign keys need and passes the
 * list of patients on to the appointments. One random generator, started from a constant and the
 * seeding day, runs through patients and then appointments, so adding, removing or reordering a
 * single draw changes everything generated after it. The caller provides the transaction and must
 * call this once on empty tables, since the ids are fixed.
 */
#include "ClinicSeed.h"

#include "ClinicDatabase.h"
#include "ClinicText.h"
#include "PasswordHash.h"

#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

namespace ClinicSeed {

namespace {

QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

QStringList u8List(std::initializer_list<const char*> items)
{
    QStringList list;
    for (const char* item : items)
        list << u8(item);
    return list;
}

// Minutes since midnight, with the end not included: 9 * 60 to 13 * 60 is 540 to 780, from 09:00
// to 13:00.
struct Interval {
    int start;
    int end;
};

// The room and workplace must match rows that insertRooms() creates, and the workplace must lie in
// that room, or the appointments' two-column foreign key refuses the insert. For example,
// workplace 31 goes with room 3.
struct DoctorSeed {
    qint64 id;
    QString login;
    const char* lastName;
    const char* firstName;
    const char* middleName;
    bool enabled;
    qint64 roomId;
    qint64 workplaceId;
    // When the seeded appointments fall: Monday to Friday, and Saturday (empty: off).
    QList<Interval> weekdayHours;
    // An empty list makes the booking loop run zero times that day.
    QList<Interval> saturdayHours;
};

// What insertAppointments() needs to know of an inserted patient: first visitors and registered
// patients are drawn from separate pools.
struct PatientSeed {
    qint64 id;
    bool firstVisit;
};

// Identifier ranges kept apart, so that an id of one kind never names a row of another.
constexpr qint64 firstPatientId = 3001;
constexpr qint64 firstAppointmentId = 90001;
// Gives ids 3001 to 3060. Twelve of them are first visitors, those with index 2, 7 and so on up to
// 57.
constexpr int patientCount = 60;

// The same demonstration clinic every time for the same seeding day.
constexpr quint32 randomSeed = 20240917;

// One draw for each digit, so leading zeros are kept and the text has exactly count characters.
QString randomDigits(QRandomGenerator& random, int count)
{
    QString digits;
    for (int i = 0; i < count; ++i)
        digits += QChar(u'0' + random.bounded(10));
    return digits;
}

// The list must not be empty, as there would be no valid index. The result refers into the list
// and lives no longer than it does.
template <typename T> const T& pick(QRandomGenerator& random, const QList<T>& list)
{
    return list.at(random.bounded(int(list.size())));
}

// Drawn from the system generator, not the seeded one, so it cannot be worked out from the seeding
// day and does not shift the reproducible sequence.
QString randomPassword()
{
    QByteArray bytes(24, Qt::Uninitialized);
    // Six 32-bit values fill the 24 bytes exactly. As 24 is divisible by 3, Base64 gives 32
    // characters without padding.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 6);
    return QString::fromLatin1(bytes.toBase64());
}

void insertDoctors(const ClinicDatabase& db, const QList<DoctorSeed>& doctors, const Options& options)
{
    for (const DoctorSeed& doctor : doctors) {
        const bool demo = doctor.login == QStringLiteral(ORVANTA_SEED_DEMO_LOGIN);
        // Without a staff password each of the other doctors gets a random one of his own. Only
        // its hash is stored, and the text is neither logged nor returned.
        const QString password = demo ? QStringLiteral(ORVANTA_SEED_DEMO_PASSWORD)
                                      : (options.staffPassword.isEmpty() ? randomPassword() : options.staffPassword);
        auto insert = db.prepare(
            QStringLiteral("INSERT INTO doctors (id, login, password_hash, last_name, first_name, middle_name, enabled)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?)"));
        insert.addBindValue(doctor.id);
        // Logins are stored case-folded, so a lookup has to fold the typed login to find the row.
        insert.addBindValue(doctor.login.toCaseFolded());
        insert.addBindValue(PasswordHash::create(password, options.hashIterations));
        insert.addBindValue(u8(doctor.lastName));
        insert.addBindValue(u8(doctor.firstName));
        insert.addBindValue(u8(doctor.middleName));
        insert.addBindValue(doctor.enabled ? 1 : 0);
        ClinicDatabase::exec(insert);
    }
}

void insertRooms(const ClinicDatabase& db)
{
    struct RoomSeed {
        qint64 id;
        const char* number;
        const char* name;
        std::initializer_list<const char*> workplaces;
    };
    const RoomSeed rooms[] = {
        {1, "101", "Терапевтичний кабінет", {"Крісло 1", "Крісло 2"}},
        {2, "102", "Хірургічний кабінет", {"Хірургічне крісло"}},
        {3, "201", "Ортопедичний кабінет", {"Крісло 1", "Крісло 2"}},
        {4, "202", "Дитячий кабінет", {"Дитяче крісло"}},
    };
    auto room = db.prepare(QStringLiteral("INSERT INTO rooms (id, number, name) VALUES (?, ?, ?)"));
    auto place = db.prepare(QStringLiteral("INSERT INTO workplaces (id, room_id, number, name) VALUES (?, ?, ?, ?)"));
    for (const RoomSeed& seed : rooms) {
        room.bindValue(0, seed.id);
        room.bindValue(1, u8(seed.number));
        room.bindValue(2, u8(seed.name));
        ClinicDatabase::exec(room);
        int number = 0;
        for (const char* name : seed.workplaces) {
            ++number;
            // The id is built from room and position: the first place of room 3 is 31, the second
            // 32. The ids in DoctorSeed rely on this, and it stays unique with up to nine places
            // in a room.
            place.bindValue(0, seed.id * 10 + number);
            place.bindValue(1, seed.id);
            place.bindValue(2, QString::number(number));
            place.bindValue(3, u8(name));
            ClinicDatabase::exec(place);
        }
    }
}

// Inserts the patients with names that fit their sex, then the card counters that match the card
// numbers given out. The result lists the patients in id order.
QList<PatientSeed> insertPatients(const ClinicDatabase& db, QRandomGenerator& random, const QDate& seedDay)
{
    // Surnames ending in -енко, -ук, -ак and the like serve both sexes; the others come in pairs.
    const QStringList sharedSurnames =
        u8List({"Шевченко", "Бондаренко", "Коваленко", "Ткаченко",  "Кравченко", "Олійник",   "Шевчук",   "Поліщук",
                "Бойко",    "Лисенко",    "Марченко",  "Руденко",   "Петренко",  "Кузьменко", "Павленко", "Гончаренко",
                "Мороз",    "Клименко",   "Панченко",  "Ковальчук", "Мельничук", "Гнатюк",    "Романюк",  "Левченко",
                "Харченко", "Литвиненко", "Яковенко",  "Сидоренко", "Зінченко",  "Дорошенко", "Костенко", "Гуменюк"});
    // The male form comes first, the female second; a surname with one form for both is written
    // twice.
    const QList<QPair<const char*, const char*>> pairedSurnames = {
        {"Ковальський", "Ковальська"}, {"Вишневський", "Вишневська"},
        {"Гайовий", "Гайова"},         {"Білий", "Біла"},
        {"Лозинський", "Лозинська"},   {"Заїка", "Заїка"}};
    const QStringList maleNames = u8List({"Андрій", "Богдан", "Василь",  "Віктор",    "Дмитро",    "Іван",  "Ігор",
                                          "Максим", "Микола", "Олег",    "Олександр", "Петро",     "Роман", "Сергій",
                                          "Тарас",  "Юрій",   "Ярослав", "Михайло",   "Володимир", "Євген"});
    const QStringList femaleNames = u8List(
        {"Анна",   "Валентина", "Галина", "Дарина",   "Ірина",  "Катерина", "Лариса", "Людмила", "Марія", "Наталія",
         "Оксана", "Олена",     "Ольга",  "Світлана", "Тетяна", "Юлія",     "Ярина",  "Мар'яна", "Софія", "Вікторія"});
    const QStringList malePatronymics =
        u8List({"Андрійович", "Богданович", "Васильович", "Вікторович", "Дмитрович", "Іванович", "Ігорович",
                "Миколайович", "Олегович", "Олександрович", "Петрович", "Романович", "Сергійович", "Тарасович",
                "Юрійович", "Михайлович", "Володимирович", "Степанович"});
    const QStringList femalePatronymics =
        u8List({"Андріївна", "Богданівна", "Василівна", "Вікторівна", "Дмитрівна", "Іванівна", "Ігорівна", "Миколаївна",
                "Олегівна", "Олександрівна", "Петрівна", "Романівна", "Сергіївна", "Тарасівна", "Юріївна", "Михайлівна",
                "Володимирівна", "Степанівна"});
    const QStringList notes =
        u8List({"Алергія на пеніцилін", "Гіпертонія, міряти тиск перед анестезією", "Боїться стоматологічних процедур",
                "Цукровий діабет II типу", "Приймає антикоагулянти", "Підвищена чутливість емалі",
                "Бажано записувати на ранок", "Алергія на лідокаїн", "Носить знімний протез"});
    const QStringList mobileCodes = u8List({"67", "68", "50", "63", "66", "93", "95", "96", "97", "98", "73"});

    auto insert = db.prepare(QStringLiteral(
        "INSERT INTO patients (id, last_name, first_name, middle_name, phone, mobile, birthday, sex, notes,"
        " card_number, first_visit) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // The last card number given out in each year. A year not seen before starts at 0, so its
    // first card gets number 1.
    QHash<int, int> cardsPerYear;
    QSet<QString> usedNames;
    QList<PatientSeed> patients;
    for (int i = 0; i < patientCount; ++i) {
        const bool female = random.bounded(2) == 1;
        QString last, first, middle;
        // Draws again until the full name is new, so no two seeded patients share one. The lists
        // allow far more than 60 combinations, so the loop ends quickly.
        do {
            if (random.bounded(5) == 0) {
                const auto& pair = pick(random, pairedSurnames);
                last = u8(female ? pair.second : pair.first);
            } else {
                last = pick(random, sharedSurnames);
            }
            first = pick(random, female ? femaleNames : maleNames);
            middle = pick(random, female ? femalePatronymics : malePatronymics);
        } while (usedNames.contains(ClinicText::fullName(last, first, middle)));
        usedNames.insert(ClinicText::fullName(last, first, middle));

        const qint64 id = firstPatientId + i;
        // Every fifth patient is a first visitor, booked by phone and without a card yet.
        const bool firstVisit = i % 5 == 2;
        // About six in ten have a landline: the prefix and seven digits, ten in all. The mobile
        // below has twelve: 380, a two-digit code and seven digits.
        const QString phone = random.bounded(10) < 6 ? QStringLiteral("044") + randomDigits(random, 7) : QString();
        const QString mobile = random.bounded(10) < 9
            ? QStringLiteral("380") + pick(random, mobileCodes) + randomDigits(random, 7)
            : QString();
        // Left invalid, the value is bound as NULL. Registered patients always get a birthday; a
        // first visitor gets one in about half the cases, and only for him is the extra draw made.
        QVariant birthday;
        if (!firstVisit || random.bounded(2) == 0) {
            // bounded() leaves out its upper limit, so the latest possible birthday is 2016-12-30.
            const QDate born =
                QDate(1948, 1, 1).addDays(random.bounded(int(QDate(1948, 1, 1).daysTo(QDate(2016, 12, 31)))));
            birthday = ClinicText::formatDate(born);
        }
        // Stays NULL for a first visitor: the table's CHECK demands a card number exactly when
        // first_visit is 0.
        QVariant card;
        if (!firstVisit) {
            // Any year from 2016 to the seeding year, both included: for 2024 the draw is 0 to 8.
            // The seeding day must not lie before 2016, or the range would be empty.
            const int year = 2016 + random.bounded(seedDay.year() - 2016 + 1);
            const int number = ++cardsPerYear[year];
            // The third card of 2019 becomes "2019-0003". Numbers are padded to four digits, and
            // longer ones are not cut.
            card = QString::number(year) + u'-' + QString::number(number).rightJustified(4, u'0');
        }
        insert.bindValue(0, id);
        insert.bindValue(1, last);
        insert.bindValue(2, first);
        insert.bindValue(3, middle);
        // Qt binds a null QString as NULL, which these NOT NULL columns refuse, so a missing
        // number is bound as a non-null text.
        insert.bindValue(4, phone.isNull() ? QStringLiteral("") : phone);
        insert.bindValue(5, mobile.isNull() ? QStringLiteral("") : mobile);
        insert.bindValue(6, birthday);
        insert.bindValue(7, female ? 1 : 0);
        insert.bindValue(8, random.bounded(10) < 3 ? pick(random, notes) : QStringLiteral(""));
        insert.bindValue(9, card);
        insert.bindValue(10, firstVisit ? 1 : 0);
        ClinicDatabase::exec(insert);
        patients << PatientSeed{id, firstVisit};
    }

    // Stores where each year's numbering stopped, so the next number can be taken without meeting
    // a seeded card. Years without a card get no row. The hash has no fixed order, which is
    // harmless as no random draw happens here.
    auto counter = db.prepare(QStringLiteral("INSERT INTO card_counters (year, last_number) VALUES (?, ?)"));
    for (auto it = cardsPerYear.cbegin(); it != cardsPerYear.cend(); ++it) {
        counter.bindValue(0, it.key());
        counter.bindValue(1, it.value());
        ClinicDatabase::exec(counter);
    }
    return patients;
}

// Walks each doctor's working hours with a cursor that moves past a gap, a booked appointment or a
// slot for which no patient was found. As the cursor never goes back, a doctor's appointments
// cannot overlap.
void insertAppointments(const ClinicDatabase& db, QRandomGenerator& random, const QDate& seedDay,
                        const QList<DoctorSeed>& doctors, const QList<PatientSeed>& patients)
{
    const QStringList treatments =
        u8List({"Лікування карієсу 36", "Професійна гігієна", "Пломбування 26", "Видалення зуба 48", "Консультація",
                "Ендодонтичне лікування 14", "Зняття зубних відкладень", "Контрольний огляд", "Примірка коронки 21",
                "Рентген-знімок", "Лікування пульпіту 46", "Фіксація коронки 11", "Реставрація 12", "Відбілювання"});
    const QStringList comments =
        u8List({"Повторний візит", "Передзвонити напередодні", "Прийде з дитиною", "Може запізнитися на 10 хв",
                "Оплата карткою", "Потрібен знімок перед прийомом", "Перенесено з минулого тижня"});
    // Repeated values act as weights: 30 minutes comes up in three of eight draws, 45 and 60 in
    // two each, 90 in one.
    const QList<int> durations = {30, 30, 30, 45, 45, 60, 60, 90};

    // A first-visit patient has no card yet and is booked with the one doctor who registered him. The demonstration doctor, whose day is the one shown first, has two of every three.
    QList<qint64> registered;
    // One pool for each doctor, in the order of the doctors list. Drawing from a pool needs at
    // least one patient in it.
    QList<QList<qint64>> firstVisitorsOf(doctors.size());
    qsizetype firstVisitors = 0;
    for (const PatientSeed& patient : patients) {
        if (!patient.firstVisit) {
            registered << patient.id;
            continue;
        }
        const qsizetype i = firstVisitors++;
        // With three doctors, visitors 0 and 1 go to doctor 0, visitor 2 to doctor 1, 3 and 4 to
        // doctor 0 and 5 to doctor 2. Of twelve visitors, doctor 0 gets eight and the others two
        // each. A sole doctor gets them all, which also avoids a division by zero.
        const qsizetype doctor = i % 3 != 2 || doctors.size() == 1 ? 0 : 1 + (i / 3) % (doctors.size() - 1);
        firstVisitorsOf[doctor] << patient.id;
    }

    auto insert = db.prepare(
        QStringLiteral("INSERT INTO appointments (id, doctor_id, patient_id, room_id, workplace_id, day, start_minute,"
                       " end_minute, work_description, comment) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    qint64 nextId = firstAppointmentId;
    // Covers 43 days, from two weeks before the seeding day to four weeks after it, without
    // Sundays.
    for (QDate day = seedDay.addDays(-14); day <= seedDay.addDays(28); day = day.addDays(1)) {
        if (day.dayOfWeek() == 7)
            continue;
        // A patient sees at most one doctor a day, so no two of his appointments can overlap.
        QSet<qint64> seenToday;
        // The demonstration doctor must stay first in the list, because index 0 gets special
        // treatment here and in the pools. The enabled flag is not looked at, so a disabled doctor
        // has appointments too.
        for (qsizetype d = 0; d < doctors.size(); ++d) {
            const DoctorSeed& doctor = doctors[d];
            // The demonstration doctor's every working day shows a first-visit patient.
            int booked = 0;
            bool firstVisitBooked = false;
            for (const Interval& interval : day.dayOfWeek() == 6 ? doctor.saturdayHours : doctor.weekdayHours) {
                int cursor = interval.start;
                // Stops when less than the shortest duration is left, and that remainder stays
                // free.
                while (interval.end - cursor >= 30) {
                    // About one draw in five leaves a gap. It may carry the cursor past the end of
                    // the interval, which just ends the loop.
                    if (random.bounded(100) < 22) {
                        cursor += random.bounded(2) == 0 ? 30 : 60;
                        continue;
                    }
                    // Cut to fit the interval: with the cursor at 735 and the end at 780, a drawn
                    // 90 becomes 45. The loop condition keeps the result at 30 or more, so the
                    // start stays before the end.
                    const int duration = std::min(pick(random, durations), interval.end - cursor);
                    // Besides the chance of 15 in 100, doctor 0's second booking of the day is
                    // made a first visit if the first was not. The draw stands first so that it is
                    // made in either case.
                    const bool firstVisit = random.bounded(100) < 15 || (d == 0 && booked == 1 && !firstVisitBooked);
                    const QList<qint64>& pool = firstVisit ? firstVisitorsOf[d] : registered;
                    qint64 patientId = 0;
                    // Patient ids start at 3001, so 0 can mean that none was found. The limit of
                    // 20 tries ends the search when everyone in a small pool has been seen that
                    // day.
                    for (int attempt = 0; attempt < 20 && patientId == 0; ++attempt) {
                        const qint64 candidate = pick(random, pool);
                        if (!seenToday.contains(candidate))
                            patientId = candidate;
                    }
                    // Gives up this slot but still moves on, so the loop cannot hang. booked stays
                    // unchanged, so a forced first visit is tried again at the next slot.
                    if (patientId == 0) {
                        cursor += duration;
                        continue;
                    }
                    seenToday.insert(patientId);
                    ++booked;
                    firstVisitBooked = firstVisitBooked || firstVisit;
                    const QString work = firstVisit
                        ? u8("Первинна консультація")
                        : (random.bounded(10) < 8 ? pick(random, treatments) : QStringLiteral(""));
                    insert.bindValue(0, nextId++);
                    insert.bindValue(1, doctor.id);
                    insert.bindValue(2, patientId);
                    insert.bindValue(3, doctor.roomId);
                    insert.bindValue(4, doctor.workplaceId);
                    insert.bindValue(5, ClinicText::formatDate(day));
                    insert.bindValue(6, cursor);
                    insert.bindValue(7, cursor + duration);
                    insert.bindValue(8, work);
                    insert.bindValue(9, random.bounded(10) < 3 ? pick(random, comments) : QStringLiteral(""));
                    ClinicDatabase::exec(insert);
                    cursor += duration;
                }
            }
        }
    }
}

}  // namespace

void fill(const ClinicDatabase& db, const Options& options)
{
    // Each doctor has a room of his own, so appointments of different doctors never compete for
    // one. Only the first works on Saturdays.
    const QList<DoctorSeed> doctors = {
        {11,
         QStringLiteral(ORVANTA_SEED_DEMO_LOGIN),
         "Коваленко",
         "Андрій",
         "Миколайович",
         true,
         1,
         11,
         {{9 * 60, 13 * 60}, {14 * 60, 18 * 60}},
         {{9 * 60, 14 * 60}}},
        {12,
         QString::fromUtf16(colleagueLogin),
         "Мельник",
         "Оксана",
         "Василівна",
         true,
         3,
         31,
         {{10 * 60, 14 * 60}, {15 * 60, 19 * 60}},
         {}},
        {13,
         QString::fromUtf16(disabledLogin),
         "Савчук",
         "Ігор",
         "Степанович",
         false,
         2,
         21,
         {{8 * 60, 12 * 60}, {13 * 60, 16 * 60}},
         {}},
    };
    // Mixing in the day number gives another clinic for another seeding day, while the same day
    // repeats the same patients and bookings.
    QRandomGenerator random(randomSeed ^ quint32(options.seedDay.toJulianDay()));
    // Doctors, rooms and patients must exist before the appointments that refer to them. Patients
    // also draw from the generator before appointments do.
    insertDoctors(db, doctors, options);
    insertRooms(db);
    const QList<PatientSeed> patients = insertPatients(db, random, options.seedDay);
    insertAppointments(db, random, options.seedDay, doctors, patients);
}

}  // namespace ClinicSeed
