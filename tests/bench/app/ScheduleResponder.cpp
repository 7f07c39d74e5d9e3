/*
 * Serves generated clinic data to AMF remoting calls over HTTP. The server callback passes each
 * request to answer(), which decodes it, picks a generator by operation name and encodes one reply
 * body per call. Sign-in puts the wanted schedule length into the user id, and getPatientsShedule
 * reads a length back from its first argument, so no session is kept here. Records are computed
 * from the arguments alone, so equal requests get equal data; only day schedules are cached.
 */
#include "ScheduleResponder.h"

#include "services/amf/AmfRemoting.h"
#include "services/remoting/RecordMapping.h"
#include "valueObjects/Records.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <cstdio>

namespace appbench {

namespace {

const QStringList kLastNames{QStringLiteral("Коваленко"), QStringLiteral("Шевченко"),  QStringLiteral("Бондаренко"),
                             QStringLiteral("Ткаченко"),  QStringLiteral("Кравченко"), QStringLiteral("Олійник")};
const QStringList kFirstNames{QStringLiteral("Олена"), QStringLiteral("Андрій"), QStringLiteral("Ірина"),
                              QStringLiteral("Богдан"), QStringLiteral("Марія")};

// Hours are not padded but minutes are: 547 gives 9:07.
QString timeText(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// A missing or non-string argument becomes an empty string. For a schedule length that then reads
// as 0, which yields an empty day.
QString textArgument(const amf::IncomingCall& call, size_t i)
{
    return i < call.arguments.size() && call.arguments[i].isString() ? call.arguments[i].asString() : QString();
}

amf::Value signInResult(const QString& login)
{
    auto user = orvanta::OrvantaMobileServiceModuleUserObject::create();
    // The doctor's identifier carries the schedule length the login asked for.
    const int entries = login.startsWith(u'n') ? login.mid(1).toInt() : 0;
    user->set_user_id(QString::number(entries > 0 ? entries : 100));
    user->set_user_lname(QStringLiteral("Гнатюк"));
    user->set_user_fname(QStringLiteral("Ярослав"));
    user->set_user_mname(QStringLiteral("Іванович"));
    user->set_user_shortname(QStringLiteral("Гнатюк Я. І."));
    user->set_checkItems(QVariantList{QStringLiteral("3")});
    return orvanta::recordToAmf(*user);
}

amf::Value rooms()
{
    amf::Array list;
    for (int r = 1; r <= 3; ++r) {
        auto room = orvanta::OrvantaMobileDoctorService_Room::create();
        room->set_room_id(QString::number(r));
        room->set_room_number(QString::number(100 + r));
        room->set_room_name(QStringLiteral("Кабінет %1").arg(r));
        QVariantList places;
        for (int w = 1; w <= 2; ++w) {
            auto place = orvanta::OrvantaMobileDoctorService_WPlace::create();
            // Ids stay distinct across rooms: room 2, place 1 is 21, and room 3, place 1 is 31.
            place->set_workplace_id(QString::number(r * 10 + w));
            place->set_workplace_number(QString::number(w));
            place->set_workplace_name(QStringLiteral("Крісло %1").arg(w));
            places << QVariant::fromValue(orvanta::RecordPtr(place));
        }
        room->set_workplaces(places);
        list.dense.push_back(orvanta::recordToAmf(*room));
    }
    return amf::Value(std::move(list));
}

}  // namespace

// Splits 9:00 to 21:00 into equal parts by integer arithmetic, so rounding never accumulates. With
// 100 entries, entry 1 runs from 540 + 720 / 100 = 547 to 540 + 1440 / 100 = 554, that is 9:07 to
// 9:14, and the next one starts where it ends. With 0 entries the loop, and so the division, is
// never reached.
amf::Value ScheduleResponder::schedule(int entries, const QString& date)
{
    // The day's number changes the names, so a swipe shows other rows.
    const int day = date.right(2).toInt();
    const int span = 12 * 60;
    amf::Array list;
    list.dense.reserve(size_t(entries));
    for (int i = 0; i < entries; ++i) {
        const int from = 9 * 60 + i * span / entries;
        // Above 720 entries a share is shorter than a minute, so the end is pushed to at least one
        // minute after the start. With 1000 entries, both entry 0 and entry 1 run from 9:00 to
        // 9:01.
        const int to = std::max(from + 1, 9 * 60 + (i + 1) * span / entries);
        auto e = orvanta::OrvantaMobileDoctorService_TaskPatient::create();
        e->set_task_startTime(timeText(from));
        e->set_task_endTime(timeText(to));
        e->set_task_interval_minutes(to - from);
        // Indexes 2, 5, 8 and so on are free, so a day of 10 has 3 free slots and 7 appointments.
        // A free slot carries only its times and the flag.
        if (i % 3 == 2) {  // a free slot
            e->set_is_plus_object(0);
        } else {
            const QString last = kLastNames[(i + day) % kLastNames.size()];
            const QString first = kFirstNames[(i / 2 + day) % kFirstNames.size()];
            e->set_is_plus_object(1);
            // The day goes in front of the index, so ids differ between days of a month: day 17,
            // entry 3 is 1700003.
            e->set_task_id(QString::number(day * 100000 + i));
            e->set_task_range(timeText(from) + QStringLiteral(" - ") + timeText(to));
            e->set_task_workdescription(QStringLiteral("Огляд, чистка"));
            e->set_task_comment(QStringLiteral("Повторний візит"));
            e->set_patient_id(QString::number(5000 + i));
            e->set_patient_lname(last);
            e->set_patient_fname(first);
            e->set_patient_sname(QStringLiteral("Петрович"));
            e->set_patient_fio(last + u' ' + first + QStringLiteral(" Петрович"));
            e->set_patient_fullcardnumber(QStringLiteral("2024-%1").arg(i));
            e->set_patient_primaryflag(i % 7 == 0 ? 0 : 1);
            e->set_patient_mobile(QStringLiteral("380501234567"));
            e->set_patient_phone(QStringLiteral("0441234567"));
            e->set_patient_birthday(QStringLiteral("1980-05-17"));
            e->set_patient_ages(QStringLiteral("44"));
            e->set_patient_notes(QStringLiteral("Алергія на лідокаїн"));
        }
        list.dense.push_back(orvanta::recordToAmf(*e));
    }
    return amf::Value(std::move(list));
}

amf::Value ScheduleResponder::lazyPatients(const QString& text)
{
    amf::Array list;
    const QString needle = text.toLower();
    int n = 0;
    // The name lists have 6 and 5 entries, so the pairs repeat after 30; the index at the end
    // keeps each name distinct, and also lets digits match. An empty text matches everything and
    // returns the first 15.
    for (int i = 0; i < 200 && n < 15; ++i) {
        const QString fio = kLastNames[i % kLastNames.size()] + u' ' + kFirstNames[i % kFirstNames.size()]
            + QStringLiteral(" %1").arg(i);
        if (!fio.toLower().contains(needle))
            continue;
        auto p = orvanta::OrvantaMobileDoctorService_LazyPatient::create();
        p->set_patient_id(QString::number(7000 + i));
        p->set_patient_fio(fio);
        list.dense.push_back(orvanta::recordToAmf(*p));
        ++n;
    }
    return amf::Value(std::move(list));
}

// Entries are never evicted, so the map grows by one for each new pair of length and date. The key
// is the whole date, although schedule() uses only its last two characters.
amf::Value ScheduleResponder::scheduleOf(int entries, const QString& date)
{
    const std::pair<int, QString> day(entries, date);
    auto it = m_schedules.find(day);
    if (it == m_schedules.end())
        it = m_schedules.emplace(day, schedule(entries, date)).first;
    return it->second;
}

// The callback uses this object, including m_schedules. That map is declared before m_server, so
// it exists before the server can call back and outlives it on destruction.
ScheduleResponder::ScheduleResponder()
    // Keeps the connection open between calls, as a real gateway does.
    : m_server([this](const testsupport::HttpRequest& r, QTcpSocket* s) {
          s->write(testsupport::StandInServer::response(200, answer(r.target, r.body), "application/x-amf", {}, false));
      })
{
}

QByteArray ScheduleResponder::answer(const QByteArray& target, const QByteArray& body)
{
    const amf::Result<amf::IncomingRequest> request = amf::decodeIncomingRequest(body);
    // An undecodable or empty request yields an empty body, which the callback still sends with
    // status 200.
    if (!request.ok() || request->calls.empty())
        return {};
    std::vector<amf::Body> bodies;
    for (const amf::IncomingCall& call : request->calls) {
        amf::ReplyInfo info;
        const qsizetype q = target.indexOf('?');
        // Whatever follows the question mark is echoed as the id; a target without one gets a
        // fresh id.
        info.dsId = q >= 0 ? QString::fromLatin1(target.mid(q + 1)) : amf::newMessageId();
        amf::Value result;
        // Only the operation name selects the answer, compared exactly as spelled here. Operations
        // not listed are acknowledged with true.
        if (call.operation == u"check")
            result = signInResult(textArgument(call, 0));
        else if (call.operation == u"getRooms")
            result = rooms();
        else if (call.operation == u"getPatientsShedule")
            result = scheduleOf(textArgument(call, 0).toInt(), textArgument(call, 1));
        else if (call.operation == u"getLazyPatients")
            result = lazyPatients(textArgument(call, 0));
        else if (call.operation == u"getNextPatientCardNumber")
            result = amf::Value("2024-9001");
        else
            result = amf::Value(true);
        bodies.push_back(amf::acknowledgeBody(call, result, info));
    }
    return amf::encodeReply(bodies);
}

// Needs an existing QCoreApplication, since exec() serves the requests. The record aliases are
// registered before the responder starts listening, so they are in place for the first reply.
int runResponder()
{
    for (const orvanta::RecordKind* kind : orvanta::allRecordKinds())
        kind->registerAlias();
    ScheduleResponder responder;
    if (responder.port() == 0)
        return 1;
    std::printf("listening %u\n", unsigned(responder.port()));
    // Standard output to a pipe is buffered in blocks; without the flush the parent would wait in
    // vain for the line it reads the port from.
    std::fflush(stdout);
    return QCoreApplication::exec();
}

}  // namespace appbench
