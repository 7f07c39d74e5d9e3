#pragma once
// Which certificate authorities the process trusts for https gateways: the system's, plus a
// clinic's own CA where one is given. Verification itself is never switched off.

#include <QString>

namespace orvanta {

// Adds the CA certificates of a PEM file to those every later connection of the process
// trusts; the system's stay trusted. False, with a sentence saying why, when the file cannot be
// read or holds no certificate (then nothing changes).
bool trustCaFile(const QString& path, QString* why);

// The clinic CA file the app trusts at start-up when it is there:
// <configuration folder>/clinic-ca.pem, e.g. ~/.config/orvanta/orvantamobile/clinic-ca.pem.
QString clinicCaFile();
// Trusts clinicCaFile() when it exists; false, with the reason, when it exists but is unusable.
// The file is read at once; the system's CAs, which stay trusted with it, are read on another
// thread and join before the first TLS connection (awaitCaTrust()).
bool trustClinicCaFile(QString* why);

// Called before every TLS connection: what trustClinicCaFile() left pending joins the default
// configuration, after waiting for the system's CAs when they are not read yet.
void awaitCaTrust();

}  // namespace orvanta
