#pragma once
// The clinic's operations as the two remoting services offer them, over the clinic database.
// Every refusal is a ClinicFault: to the client any result means success.

#include "ClinicRecords.h"

#include <QCollator>
#include <QDate>
#include <QList>
#include <QString>

class ClinicDatabase;
class SignInRegistry;

class ClinicService {
public:
    ClinicService(ClinicDatabase& db, SignInRegistry& signIns);

    // The day used for patients' ages; today unless a test fixes it.
    void setToday(const QDate& day) { m_today = day; }
    // New patients a doctor may register (book as first-visit patients) in any hour.
    void setMaxNewPatientsPerHour(int count) { m_maxNewPatientsPerHour = count; }
    static constexpr int defaultMaxNewPatientsPerHour = 30;

    // Signs the client in (an empty client id signs nobody in, the answer is the same). A failed
    // sign-in leaves the client's earlier one as it was: anyone may send a wrong password.
    clinic::OrvantaMobileServiceModuleUserObject check(const QString& clientId, const QString& login,
                                                       const QString& password);

    // check() in three steps, so that the costly middle one runs off the database's thread.
    struct SignInAttempt {
        qint64 doctorId = 0;  // 0: no such login
        bool enabled = false;
        QString storedHash;
        int burnIterations = 0;  // for a login that does not exist, the cost of a real one
    };
    SignInAttempt beginCheck(const QString& login);
    // Thread-safe; takes as long for an unknown login as for a known one.
    static bool passwordMatches(const SignInAttempt& attempt, const QString& password);
    clinic::OrvantaMobileServiceModuleUserObject finishCheck(const QString& clientId, const SignInAttempt& attempt,
                                                             bool passwordOk);

    // The calls below need a signed-in client; those naming a doctor need it to be that doctor.

    // The day's appointments that reach into [start, end), in time order, with a free slot for every
    // gap between them inside it: the two times are the doctor's own working day.
    QList<clinic::OrvantaMobileDoctorService_TaskPatient> getPatientsShedule(const QString& clientId,
                                                                             const QString& doctorId,
                                                                             const QString& date, const QString& start,
                                                                             const QString& end);
    QList<clinic::OrvantaMobileDoctorService_LazyPatient> getLazyPatients(const QString& clientId, const QString& text);
    QList<clinic::OrvantaMobileDoctorService_Room> getRooms(const QString& clientId);
    bool addTask(const QString& clientId, const clinic::OrvantaMobileDoctorService_Task& task);
    // The first argument is reserved: the client always sends it empty.
    bool deletePatients(const QString& clientId, const QString& reserved, const QString& doctorId,
                        const QString& taskId);
    QString getNextPatientCardNumber(const QString& clientId, qint64 year);
    bool createPatientCard(const QString& clientId, const clinic::OrvantaMobileDoctorService_Patient& patient);
    void registerTypes(const QString& clientId);

    static constexpr int maxSearchHits = 50;

private:
    // The signed-in doctor of the client, still known and enabled.
    qint64 requireSignedIn(const QString& clientId);
    // requireSignedIn(), and the named doctor must be that doctor.
    qint64 requireDoctor(const QString& clientId, const QString& doctorId);
    QDate today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }

    ClinicDatabase& m_db;
    SignInRegistry& m_signIns;
    QCollator m_collator;
    QDate m_today;
    int m_maxNewPatientsPerHour = defaultMaxNewPatientsPerHour;
};
