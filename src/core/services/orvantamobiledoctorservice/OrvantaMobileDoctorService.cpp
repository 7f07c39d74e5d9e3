/*
 * Turns each operation of the doctor's service into one remote call: a method packs its arguments
 * by position, passes them to invoke() with the operation's name and returns the token without
 * waiting. operations() describes the same calls with their result types and argument hints. Names
 * and argument order appear in both places, so a change to one belongs in the other too.
 */
#include "OrvantaMobileDoctorService.h"

#include "valueObjects/Records.h"

namespace orvanta {

OrvantaMobileDoctorService::OrvantaMobileDoctorService(QObject* parent) : RemoteService(serviceName(), parent)
{
    // Done in both constructors, so the record kinds have their aliases before this proxy can send
    // a call. It runs again for each proxy built.
    registerAliases();
}

OrvantaMobileDoctorService::OrvantaMobileDoctorService(const QString& gatewayUrl, QObject* parent)
    : RemoteService(serviceName(), gatewayUrl, parent)
{
    registerAliases();
}

void OrvantaMobileDoctorService::registerAliases()
{
    OrvantaMobileDoctorService_TaskPatient::staticKind().registerAlias();
    OrvantaMobileDoctorService_LazyPatient::staticKind().registerAlias();
    OrvantaMobileDoctorService_Room::staticKind().registerAlias();  // and with it the workplace
}

const std::vector<OperationInfo>& OrvantaMobileDoctorService::operations()
{
    // Built on the first call, so the record kinds are asked for then and not during static
    // initialisation; later calls return the same vector.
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

AsyncToken* OrvantaMobileDoctorService::registerTypes(const QVariant& taskPatient, const QVariant& lazyPatient,
                                                      const QVariant& room, const QVariant& workplace,
                                                      const QVariant& patient)
{
    return invoke(QStringLiteral("registerTypes"), {taskPatient, lazyPatient, room, workplace, patient});
}

AsyncToken* OrvantaMobileDoctorService::getPatientsShedule(const QVariant& doctorId, const QVariant& date,
                                                           const QVariant& start, const QVariant& end)
{
    // Date and times go out as given; the text forms named in the table are for the caller to
    // keep.
    return invoke(QStringLiteral("getPatientsShedule"), {doctorId, date, start, end});
}

AsyncToken* OrvantaMobileDoctorService::getLazyPatients(const QVariant& text)
{
    // The lower case and the minimum of three characters are not enforced here, so a shorter text
    // is sent as well.
    return invoke(QStringLiteral("getLazyPatients"), {text});
}

AsyncToken* OrvantaMobileDoctorService::getRooms()
{
    return invoke(QStringLiteral("getRooms"), {});
}

AsyncToken* OrvantaMobileDoctorService::addTask(const QVariant& task)
{
    return invoke(QStringLiteral("addTask"), {task});
}

AsyncToken* OrvantaMobileDoctorService::deletePatients(const QVariant& first, const QVariant& doctorId,
                                                       const QVariant& taskId)
{
    // The order is fixed by position: the text the table gives as "" comes first, before the
    // doctor and the task.
    return invoke(QStringLiteral("deletePatients"), {first, doctorId, taskId});
}

AsyncToken* OrvantaMobileDoctorService::getNextPatientCardNumber(int year)
{
    // A plain int, so unlike the QVariant arguments of the other calls the year cannot be null.
    return invoke(QStringLiteral("getNextPatientCardNumber"), {QVariant(year)});
}

AsyncToken* OrvantaMobileDoctorService::createPatientCard(const QVariant& patient)
{
    return invoke(QStringLiteral("createPatientCard"), {patient});
}

}  // namespace orvanta
