#pragma once
// A private settings store for one test process, and reads of what actually reached the disk.

#include "statics/Setting.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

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

// Settings and keyring files are small; what is larger (builds left in the temporary folder) is
// not what a run writes a secret to.
constexpr qint64 kLargestFileRead = 16 * 1024 * 1024;

// Files holding the UTF-8 or UTF-16 form of `text`, under the folders a run writes to.
inline QStringList filesContaining(const QString& text, const QStringList& roots)
{
    const QByteArray utf8 = text.toUtf8();
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QStringList hits;
    for (const QString& root : roots) {
        struct stat rootStat = {};
        if (root.isEmpty() || ::stat(QFile::encodeName(root).constData(), &rootStat) != 0)
            continue;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!it.fileInfo().isFile() || it.fileInfo().size() > kLargestFileRead)
                continue;
            // Another file system mounted below a root (a /proc in a test's chroot, say) holds
            // nothing a run wrote, and some of its files never end or never answer.
            struct stat fileStat = {};
            if (::stat(QFile::encodeName(path).constData(), &fileStat) != 0 || fileStat.st_dev != rootStat.st_dev)
                continue;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = f.readAll();
            if (bytes.contains(utf8) || bytes.contains(utf16))
                hits << path;
        }
    }
    return hits;
}

// Runs the case `testFunction` in a new process of this test program, with `childVar` set (its
// main() then runs the child cases) and this process's store; true when it passed.
inline bool runChild(const char* testFunction, const char* childVar, QProcessEnvironment env)
{
    env.insert(QString::fromLatin1(childVar), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome().path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(testFunction)});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        qWarning("child %s did not finish", testFunction);
        return false;
    }
    const bool passed = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!passed)
        qWarning("%s", p.readAll().constData());
    return passed;
}

}  // namespace storefixture
