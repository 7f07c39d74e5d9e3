#pragma once
// Proxy of the doctor's service: schedule, patient search, rooms, booking, cards.

#include "services/remoting/RemoteService.h"
#include "services/remoting/ServiceCatalog.h"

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

    // Texts may be none (null on the wire). Results as noted.
    // Lets the server know the record classes; untyped.
    Q_INVOKABLE orvanta::AsyncToken* registerTypes(const QVariant& taskPatient, const QVariant& lazyPatient,
                                                   const QVariant& room, const QVariant& workplace,
                                                   const QVariant& patient);
    // ListPtr of OrvantaMobileDoctorService_TaskPatient.
    Q_INVOKABLE orvanta::AsyncToken* getPatientsShedule(const QVariant& doctorId, const QVariant& date,
                                                        const QVariant& start, const QVariant& end);
    // ListPtr of OrvantaMobileDoctorService_LazyPatient.
    Q_INVOKABLE orvanta::AsyncToken* getLazyPatients(const QVariant& text);
    // ListPtr of OrvantaMobileDoctorService_Room.
    Q_INVOKABLE orvanta::AsyncToken* getRooms();
    // bool.
    Q_INVOKABLE orvanta::AsyncToken* addTask(const QVariant& task);
    // bool.
    Q_INVOKABLE orvanta::AsyncToken* deletePatients(const QVariant& first, const QVariant& doctorId,
                                                    const QVariant& taskId);
    // QString (a number the server sends comes as its text).
    Q_INVOKABLE orvanta::AsyncToken* getNextPatientCardNumber(int year);
    // bool.
    Q_INVOKABLE orvanta::AsyncToken* createPatientCard(const QVariant& patient);
};

}  // namespace orvanta
