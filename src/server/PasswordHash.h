#pragma once
// Salted PBKDF2-HMAC-SHA256 password hashes, stored as
// "pbkdf2-sha256$<iterations>$<salt base64>$<key base64>" so that each hash keeps its own cost.

#include <QByteArray>
#include <QString>

namespace PasswordHash {

// Cost of new hashes unless a test lowers it.
constexpr int defaultIterations = 120000;

QString create(const QString& password, int iterations = defaultIterations);
// Constant-time comparison of the derived key; false for a malformed stored hash.
bool verify(const QString& password, const QString& stored);
// Same comparison for a login that does not exist, so that the answer time tells nothing.
void burn(const QString& password, int iterations);

// Equal-length byte comparison whose time does not depend on where the inputs differ.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

}  // namespace PasswordHash
