#pragma once
// A private settings store for one test process, and reads of what actually reached the disk.

#include "statics/Setting.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace storefixture {

// Must run before the first QSettings of the process: the user folder is fixed at first use.
inline QTemporaryDir& configHome()
{
    static QTemporaryDir dir;
    return dir;
}

inline void useScratchStore()
{
    QVERIFY(configHome().isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome().path()));
    QVERIFY2(orvanta::Setting::storeFileName().startsWith(configHome().path()),
             qPrintable(orvanta::Setting::storeFileName()));
}

inline void clearStore()
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("orvanta"), QStringLiteral("orvanta"));
    s.clear();
    s.sync();
}

// Another writer's change, straight into the file.
inline void removeBehindItsBack(const QString& key)
{
    QSettings s(orvanta::Setting::storeFileName(), QSettings::IniFormat);
    s.remove(key);
    s.sync();
}

// The value on disk, none only when the key is absent: a copy of the file is read under another name, so nothing cached
// in this process can answer instead.
inline QVariant onDisk(const QString& key)
{
    static QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.ini"));
    QFile::remove(copy);
    if (!QFile::exists(orvanta::Setting::storeFileName()) || !QFile::copy(orvanta::Setting::storeFileName(), copy))
        return {};
    QSettings s(copy, QSettings::IniFormat);
    if (!s.contains(key))
        return {};
    // A key written with none ("@Invalid()") is still there and must not pass for absent.
    const QVariant v = s.value(key);
    return v.isValid() ? v : QVariant(QStringLiteral("@Invalid()"));
}

inline QByteArray fileBytes()
{
    QFile f(orvanta::Setting::storeFileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace storefixture
