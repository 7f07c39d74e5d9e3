/*
 * Turns the doctor's screens' requests into named remote calls of one service. Each method packs
 * its arguments in order and passes them with the operation's name to the inherited call(), whose
 * template argument fixes the type of the answer. A separate table describes the same operations
 * by name, result type and argument hint, so a changed operation has to be changed in both places.
 * Building a proxy registers the record aliases first.
 */
#include "OrvantaMobileDoctorService.h"

namespace orvanta {

OrvantaMobileDoctorService::OrvantaMobileDoctorService(QObject* parent) : RemoteService(serviceName(), parent)
{
    registerAliases();
}

OrvantaMobileDoctorService::OrvantaMobileDoctorService(const QString& gatewayUrl, QObject* parent)
    : RemoteService(serviceName(), gatewayUrl, parent)
{
    // Repeated in both constructors, as neither delegates to the other; a further constructor
    // needs it too.
    registerAliases();
}

// Static, so the kinds can be registered without building a proxy. It covers records that come in
// answers; the task and patient records travel only as arguments.
void OrvantaMobileDoctorService::registerAliases()
{
    OrvantaMobileDoctorService_TaskPatient::staticKind().registerAlias();
    OrvantaMobileDoctorService_LazyPatient::staticKind().registerAlias();
    OrvantaMobileDoctorService_Room::staticKind().registerAlias();  // and with it the workplace
}

// Built on the first call and shared afterwards, so the returned reference stays valid. Each row's
// result type pairs with the method's template argument: listOf(OrvantaMobileDoctorService_Room)
// here is call<Rooms> in getRooms().
const std::vector<OperationInfo>& OrvantaMobileDoctorService::operations()
{
    static const std::vector<OperationInfo> ops{
        {QStringLiteral("registerTypes"), ResultType::untyped(),
         QStringLiteral("TASKPATIENT LAZYPATIENT ROOM WPLACE PATIENT (one record of each kind)")},
        {QStringLiteral("getPatientsShedule"), ResultType::listOf(OrvantaMobileDoctorService_TaskPatient::staticKind()),
         QStringLiteral("DOCTOR_ID DATE START END (texts: \"YYYY-MM-DD\", \"H:MM\")")},
        {QStringLiteral("getLazyPatients"), ResultType::listOf(OrvantaMobileDoctorService_LazyPatient::staticKind()),
         QStringLiteral("TEXT (lower case, 3 characters or more)")},
        {QStringLiteral("getRooms"), ResultType::listOf(OrvantaMobileDoctorService_Room::staticKind()), QString()},
        {QStringLiteral("addTask"), ResultType::boolean(),
         QStringLiteral("TASK (record OrvantaMobileDoctorService_Task)")},
        {QStringLiteral("deletePatients"), ResultType::boolean(),
         QStringLiteral("FIRST DOCTOR_ID TASK_ID (texts; FIRST is \"\")")},
        {QStringLiteral("getNextPatientCardNumber"), ResultType::text(), QStringLiteral("YEAR (integer)")},
        {QStringLiteral("createPatientCard"), ResultType::boolean(),
         QStringLiteral("PATIENT (record OrvantaMobileDoctorService_Patient)")},
    };
    return ops;
}

// The answer has no fixed type, hence untyped() in the table and a plain QVariant here.
Call<QVariant> OrvantaMobileDoctorService::registerTypes(const QVariant& taskPatient, const QVariant& lazyPatient,
                                                         const QVariant& room, const QVariant& workplace,
                                                         const QVariant& patient)
{
    return call<QVariant>(QStringLiteral("registerTypes"), {taskPatient, lazyPatient, room, workplace, patient});
}

// The arguments go by position, not by name: a start of "9:30" must stay third, after doctor and
// date, or it is read as another field.
Call<OrvantaMobileDoctorService::TaskPatients> OrvantaMobileDoctorService::getPatientsShedule(const QVariant& doctorId,
                                                                                              const QVariant& date,
                                                                                              const QVariant& start,
                                                                                              const QVariant& end)
{
    return call<TaskPatients>(QStringLiteral("getPatientsShedule"), {doctorId, date, start, end});
}

Call<OrvantaMobileDoctorService::LazyPatients> OrvantaMobileDoctorService::getLazyPatients(const QVariant& text)
{
    return call<LazyPatients>(QStringLiteral("getLazyPatients"), {text});
}

// No arguments: the list is empty, and the table's hint is a null text.
Call<OrvantaMobileDoctorService::Rooms> OrvantaMobileDoctorService::getRooms()
{
    return call<Rooms>(QStringLiteral("getRooms"), {});
}

Call<bool> OrvantaMobileDoctorService::addTask(const QVariant& task)
{
    return call<bool>(QStringLiteral("addTask"), {task});
}

// All three are plain variants, so the compiler does not notice two swapped identifiers.
Call<bool> OrvantaMobileDoctorService::deletePatients(const QVariant& first, const QVariant& doctorId,
                                                      const QVariant& taskId)
{
    return call<bool>(QStringLiteral("deletePatients"), {first, doctorId, taskId});
}

// The year is an int, so unlike the variant parameters it cannot be left out as null.
Call<QString> OrvantaMobileDoctorService::getNextPatientCardNumber(int year)
{
    return call<QString>(QStringLiteral("getNextPatientCardNumber"), {QVariant(year)});
}

Call<bool> OrvantaMobileDoctorService::createPatientCard(const QVariant& patient)
{
    return call<bool>(QStringLiteral("createPatientCard"), {patient});
}

}  // namespace orvanta
