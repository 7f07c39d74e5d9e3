#pragma once
// A stand-in clinic gateway for the whole-app figures: answers sign-in, rooms, the day schedule
// and the patient search with generated data, encoded by our own server-side reply encoder. The
// schedule's length is chosen by the login: "n1000" signs in a doctor whose every day has 1000
// entries. It runs in its own process, as a real server would.

#include "StandInServer.h"

#include "services/amf/AmfValue.h"

#include <map>

namespace appbench {

class ScheduleResponder {
public:
    ScheduleResponder();  // listens on loopback at once
    quint16 port() const { return m_server.port(); }

    // The generated day: appointments with free slots between them, across the working hours.
    static amf::Value schedule(int entries, const QString& date);
    // Up to 15 patients whose names contain the text.
    static amf::Value lazyPatients(const QString& text);

private:
    // Each day is built once and then answered as it is, as a server answers from its database:
    // building and freeing a day of 1000 records took the stand-in about 8 ms a request, which no
    // figure of the app should carry.
    amf::Value scheduleOf(int entries, const QString& date);
    QByteArray answer(const QByteArray& target, const QByteArray& body);

    std::map<std::pair<int, QString>, amf::Value> m_schedules;
    testsupport::StandInServer m_server;
};

// The child process: listens, prints "listening PORT", serves until killed.
int runResponder();

}  // namespace appbench
