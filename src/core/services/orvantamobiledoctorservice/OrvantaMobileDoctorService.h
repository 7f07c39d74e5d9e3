#pragma once
// Proxy of the doctor's service: schedule, patient search, rooms, booking, cards.

#include "services/remoting/RemoteService.h"
#include "services/remoting/ServiceCatalog.h"
#include "valueObjects/Records.h"

namespace orvanta {

class OrvantaMobileDoctorService : public RemoteService {
    Q_OBJECT

public:
    // Building one registers the aliases of the records its answers carry.
    explicit OrvantaMobileDoctorService(QObject* parent = nullptr);
    OrvantaMobileDoctorService(const QString& gatewayUrl, QObject* parent);

    static QString serviceName() { return QStringLiteral("OrvantaMobileDoctorService"); }
    static const std::vector<OperationInfo>& operations();
    static void registerAliases();

    using TaskPatients = RecordList<OrvantaMobileDoctorService_TaskPatient>;
    using LazyPatients = RecordList<OrvantaMobileDoctorService_LazyPatient>;
    using Rooms = RecordList<OrvantaMobileDoctorService_Room>;

    // Texts may be none (null on the wire). Each call's answer comes as its Call's type.
    // Lets the server know the record classes; never called by the app.
    Call<QVariant> registerTypes(const QVariant& taskPatient, const QVariant& lazyPatient, const QVariant& room,
                                 const QVariant& workplace, const QVariant& patient);
    Call<TaskPatients> getPatientsShedule(const QVariant& doctorId, const QVariant& date, const QVariant& start,
                                          const QVariant& end);
    Call<LazyPatients> getLazyPatients(const QVariant& text);
    Call<Rooms> getRooms();
    Call<bool> addTask(const QVariant& task);
    Call<bool> deletePatients(const QVariant& first, const QVariant& doctorId, const QVariant& taskId);
    // A number the server sends comes as its text.
    Call<QString> getNextPatientCardNumber(int year);
    Call<bool> createPatientCard(const QVariant& patient);
};

}  // namespace orvanta
