#pragma once
// The remoting side of the gateway: decodes a request packet, runs each call on the clinic service
// and encodes the answers. AMF values are mapped onto the clinic records by their field tables,
// as leniently as the client reads them (a number in a text field is its text, and so on).

#include "ClinicFault.h"
#include "ClinicService.h"

#include "AmfRemoting.h"

#include <QByteArray>
#include <QString>

class SignInRegistry;

class GatewayDispatcher {
public:
    static inline const QString authenticationService = QStringLiteral("OrvantaMobileServiceModule");
    static inline const QString doctorService = QStringLiteral("OrvantaMobileDoctorService");

    GatewayDispatcher(ClinicService& service, SignInRegistry& signIns);

    struct Reply {
        bool malformed = false;  // the packet itself could not be read
        QByteArray bytes;  // the answer packet
    };
    // Answers one POSTed packet; `clientId` is the installation's identifier from the URL query.
    Reply handle(QByteArrayView packet, const QString& clientId);

private:
    amf::Body answer(const amf::IncomingCall& call, const QString& clientId, const amf::ReplyInfo& info);
    amf::Value invoke(const amf::IncomingCall& call, const QString& clientId);
    amf::Value invokeDoctorService(const QString& operation, const std::vector<amf::Value>& args,
                                   const QString& clientId);

    ClinicService& m_service;
    SignInRegistry& m_signIns;
};
