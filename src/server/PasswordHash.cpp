/*
 * Creates and checks password hashes that carry their own iteration count and salt, so hashes of
 * different cost can be verified side by side. create() and verify() share derive(), and verify()
 * repeats the derivation with the stored parameters before comparing the keys.
 */
#include "PasswordHash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace PasswordHash {

namespace {

constexpr int saltLength = 16;
constexpr int keyLength = 32;
// Bounds what a damaged or hostile stored hash can cost one sign-in.
constexpr int maxIterations = 10'000'000;
const QString scheme = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              keyLength);
}

}  // namespace

QString create(const QString& password, int iterations)
{
    QByteArray salt(saltLength, Qt::Uninitialized);
    // Fills 16 / 4 = 4 words of 32 bits, so saltLength must stay a multiple of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), saltLength / 4);
    const QByteArray key = derive(password, salt, iterations);
    return scheme + u'$' + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$'
        + QString::fromLatin1(key.toBase64());
}

bool verify(const QString& password, const QString& stored)
{
    const QStringList parts = stored.split(u'$');
    if (parts.size() != 4 || parts[0] != scheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > maxIterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts[3].toLatin1());
    // fromBase64 skips invalid characters instead of failing, so damaged text shows up only as a
    // wrong length.
    if (salt.isEmpty() || key.size() != keyLength)
        return false;
    return constantTimeEquals(derive(password, salt, iterations), key);
}

// The result is dropped; only the work counts. It matches a real check only if `iterations` equals
// that of the stored hashes.
void burn(const QString& password, int iterations)
{
    derive(password, QByteArray(saltLength, '\0'), iterations);
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    // Collects the differing bits of all bytes instead of stopping at the first difference.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace PasswordHash
