#include "ClinicDatabase.h"

#include "ClinicFault.h"
#include "ClinicSeed.h"
#include "ClinicText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QUuid>
#include <QtDebug>

namespace {

// One schema step: its statements run in one transaction, then the version row is written.
struct Migration {
    // Compared with the highest number in schema_version to decide whether the step still has to
    // run.
    int version;
    const char* versionText;
    std::initializer_list<const char*> statements;
};

// Keep the steps in ascending order: latestSchemaVersion() takes the last entry as the newest. A
// step is skipped by number alone, so changing the statements of one already applied has no effect
// on existing databases; a schema change needs a new entry. The first step must create meta,
// because migrate() writes to it after each step.
const Migration migrations[] = {
    {1,
     "1.0.0",
     {
         "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
         "CREATE TABLE doctors ("
         " id INTEGER PRIMARY KEY AUTOINCREMENT,"
         " login TEXT NOT NULL UNIQUE,"
         " password_hash TEXT NOT NULL,"
         " last_name TEXT NOT NULL, first_name TEXT NOT NULL, middle_name TEXT NOT NULL DEFAULT '',"
         " enabled INTEGER NOT NULL DEFAULT 1 CHECK (enabled IN (0, 1)))",
         // A first-visit patient has no card yet; the card comes with registration.
         "CREATE TABLE patients ("
         " id INTEGER PRIMARY KEY AUTOINCREMENT,"
         " last_name TEXT NOT NULL, first_name TEXT NOT NULL, middle_name TEXT NOT NULL DEFAULT '',"
         " phone TEXT NOT NULL DEFAULT '', mobile TEXT NOT NULL DEFAULT '',"
         " birthday TEXT,"
         " sex INTEGER NOT NULL DEFAULT 0 CHECK (sex IN (0, 1)),"
         " notes TEXT NOT NULL DEFAULT '',"
         " card_number TEXT UNIQUE,"
         " first_visit INTEGER NOT NULL DEFAULT 1 CHECK (first_visit IN (0, 1)),"
         " CHECK ((first_visit = 1) = (card_number IS NULL)))",
         "CREATE TABLE rooms ("
         " id INTEGER PRIMARY KEY AUTOINCREMENT,"
         " number TEXT NOT NULL UNIQUE, name TEXT NOT NULL)",
         "CREATE TABLE workplaces ("
         " id INTEGER PRIMARY KEY AUTOINCREMENT,"
         " room_id INTEGER NOT NULL REFERENCES rooms(id) ON DELETE CASCADE,"
         " number TEXT NOT NULL, name TEXT NOT NULL,"
         " UNIQUE (room_id, number), UNIQUE (id, room_id))",
         // AUTOINCREMENT: a deleted appointment's id never comes back for another one.
         "CREATE TABLE appointments ("
         " id INTEGER PRIMARY KEY AUTOINCREMENT,"
         " doctor_id INTEGER NOT NULL REFERENCES doctors(id),"
         " patient_id INTEGER NOT NULL REFERENCES patients(id),"
         " room_id INTEGER NOT NULL REFERENCES rooms(id),"
         " workplace_id INTEGER,"
         " day TEXT NOT NULL,"
         " start_minute INTEGER NOT NULL, end_minute INTEGER NOT NULL,"
         " work_description TEXT NOT NULL DEFAULT '', comment TEXT NOT NULL DEFAULT '',"
         " created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')),"
         " CHECK (0 <= start_minute AND start_minute < end_minute AND end_minute <= 1440),"
         " FOREIGN KEY (workplace_id, room_id) REFERENCES workplaces(id, room_id))",
         "CREATE INDEX appointments_by_doctor ON appointments (doctor_id, day, start_minute)",
         "CREATE INDEX appointments_by_room ON appointments (room_id, day)",
         "CREATE INDEX appointments_by_patient ON appointments (patient_id, day)",
         "CREATE TABLE card_counters ("
         " year INTEGER PRIMARY KEY, last_number INTEGER NOT NULL DEFAULT 0 CHECK (last_number >= 0))",
     }},
    // Sign-ins outlive a restart of the server; each still ends at its time (epoch milliseconds).
    {2,
     "1.1.0",
     {
         "CREATE TABLE sign_ins ("
         " client_id TEXT PRIMARY KEY,"
         " doctor_id INTEGER NOT NULL REFERENCES doctors(id) ON DELETE CASCADE,"
         " expires_at_ms INTEGER NOT NULL)",
     }},
    // Who registered a first-visit patient and when, for the cap on new patients; the folded full
    // name, whose index bounds what a search costs.
    {3,
     "1.2.0",
     {
         "ALTER TABLE patients ADD COLUMN registered_by INTEGER REFERENCES doctors(id)",
         "ALTER TABLE patients ADD COLUMN registered_at_ms INTEGER",
         "ALTER TABLE patients ADD COLUMN search_key TEXT",
         "CREATE INDEX patients_by_search_key ON patients (search_key, id)",
         "CREATE INDEX patients_by_registrar ON patients (registered_by, registered_at_ms)",
     }},
};

// The driver's text goes to the log only; the caller gets a general message that shows nothing of
// the SQL or the file.
[[noreturn]] void failDatabase(const QString& what, const QSqlError& error)
{
    qWarning().noquote() << "clinic database:" << what << "failed:" << ClinicText::forLog(error.text());
    throw ClinicFault(ClinicFault::processing, QStringLiteral("The clinic database failed."));
}

}  // namespace

// The random part of the name keeps two instances in one process apart: addDatabase() replaces an
// existing connection that has the same name.
ClinicDatabase::ClinicDatabase(const Options& options)
    : m_connectionName(QStringLiteral("orvanta-clinic-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_hashIterations(options.hashIterations)
{
    if (options.path.isEmpty())
        throw ClinicFault(ClinicFault::processing, QStringLiteral("No database path given."));
    if (options.reset) {
        // The empty suffix stands for the database file itself. SQLite's side files go with it,
        // since a log left behind would belong to the old content. Files that do not exist are
        // skipped.
        for (const QString& suffix :
             {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
            const QString file = options.path + suffix;
            if (QFileInfo::exists(file) && !QFile::remove(file)) {
                throw ClinicFault(ClinicFault::processing,
                                  QStringLiteral("Cannot remove the old database file %1.").arg(file));
            }
        }
    }
    const QFileInfo info(options.path);
    // SQLite creates a missing file but not its folder. mkpath() also succeeds when the folder is
    // already there.
    if (!QDir().mkpath(info.absolutePath()))
        throw ClinicFault(ClinicFault::processing, QStringLiteral("Cannot create the database folder."));

    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    // The destructor does not run for an object whose constructor throws, so the connection is
    // unregistered here before the fault goes on to the caller.
    try {
        open(options);
    } catch (...) {
        closeConnection();
        throw;
    }
}

void ClinicDatabase::open(const Options& options)
{
    m_db.setDatabaseName(options.path);
    if (!m_db.open())
        failDatabase(QStringLiteral("opening %1").arg(options.path), m_db.lastError());

    applyPragmas();
    migrate();

    // The marker is written in the same transaction as the seeded rows. If seeding fails, both are
    // rolled back and the next start seeds again.
    auto seededQuery = prepare(QStringLiteral("SELECT value FROM meta WHERE key = 'seeded_on'"));
    exec(seededQuery);
    if (!seededQuery.next()) {
        // Ends the read before the write transaction begins, so no statement is left active on the
        // connection.
        seededQuery.finish();
        // ClinicSeed::fill() opens no transaction of its own; it relies on this one, as SQLite
        // does not nest BEGIN.
        Transaction transaction(*this);
        ClinicSeed::fill(*this, ClinicSeed::Options{options.seedDay, options.hashIterations, options.staffPassword});
        auto mark = prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES ('seeded_on', ?)"));
        mark.addBindValue(options.seedDay.toString(Qt::ISODate));
        exec(mark);
        transaction.commit();
        m_seeded = true;
    }
    // Runs at every opening, not just after seeding. Both steps select rows whose column is still
    // NULL, so rows filled earlier are left alone.
    fillDerivedColumns();
}

void ClinicDatabase::fillDerivedColumns()
{
    Transaction transaction(*this);
    // A first-visit patient from before the registrar was kept, or from the demonstration data:
    // the doctor of his first booking registered him.
    run(QStringLiteral("UPDATE patients SET registered_by = (SELECT a.doctor_id FROM appointments a"
                       " WHERE a.patient_id = patients.id ORDER BY a.id LIMIT 1)"
                       " WHERE first_visit = 1 AND registered_by IS NULL"));
    // The rows are collected first and updated afterwards, so the table is not changed while a
    // query is still stepping through it.
    auto missing =
        prepare(QStringLiteral("SELECT id, last_name, first_name, middle_name FROM patients WHERE search_key IS NULL"));
    exec(missing);
    QList<std::pair<qint64, QString>> keys;
    while (missing.next()) {
        keys.append({missing.value(0).toLongLong(),
                     searchKey(missing.value(1).toString(), missing.value(2).toString(), missing.value(3).toString())});
    }
    missing.finish();
    auto update = prepare(QStringLiteral("UPDATE patients SET search_key = ? WHERE id = ?"));
    for (const auto& [id, key] : keys) {
        update.bindValue(0, key);
        update.bindValue(1, id);
        exec(update);
    }
    transaction.commit();
}

QString ClinicDatabase::searchKey(const QString& last, const QString& first, const QString& middle)
{
    return ClinicText::foldForSearch(ClinicText::fullName(last, first, middle));
}

ClinicDatabase::~ClinicDatabase()
{
    closeConnection();
}

// The order matters: Qt wants no QSqlDatabase handle or query of a connection alive when it is
// removed. Assigning an empty handle lets go of the member's own reference first. Queries got from
// prepare() must be gone before this object is.
void ClinicDatabase::closeConnection()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

int ClinicDatabase::latestSchemaVersion()
{
    return std::end(migrations)[-1].version;
}

// Needs the schema_version table, which migrate() creates before its first call. With no rows yet,
// COALESCE turns the NULL maximum into 0, which is below the first step's number.
int ClinicDatabase::schemaVersion() const
{
    auto query = prepare(QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_version"));
    exec(query);
    return query.next() ? query.value(0).toInt() : 0;
}

// Gives the text of the step applied last, or a null string when meta has no such row.
QString ClinicDatabase::versionText() const
{
    auto query = prepare(QStringLiteral("SELECT value FROM meta WHERE key = 'db_version'"));
    exec(query);
    return query.next() ? query.value(0).toString() : QString();
}

QSqlQuery ClinicDatabase::prepare(const QString& sql) const
{
    QSqlQuery query(m_db);
    // Forward-only lets the driver skip caching rows it has passed, so results can be walked with
    // next() but not backwards. It has to be set before the query is executed.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        failDatabase(QStringLiteral("preparing a statement"), query.lastError());
    return query;
}

// Leaves the query before its first row; the caller moves to a row with next() before reading
// values.
void ClinicDatabase::exec(QSqlQuery& query)
{
    if (!query.exec())
        failDatabase(QStringLiteral("a statement"), query.lastError());
}

void ClinicDatabase::run(const QString& sql) const
{
    auto query = prepare(sql);
    exec(query);
}

// Has to run outside a transaction: SQLite ignores a change of foreign_keys while one is open.
// Foreign keys, synchronous and the busy timeout belong to the connection, so they are set again
// at each opening.
void ClinicDatabase::applyPragmas()
{
    auto journal = prepare(QStringLiteral("PRAGMA journal_mode = WAL"));
    exec(journal);
    // SQLite reports the mode now in force as a row and does not fail when it keeps another one,
    // so the answer has to be read. Another mode is only logged, and the server goes on with it.
    if (!journal.next() || journal.value(0).toString().compare(u"wal", Qt::CaseInsensitive) != 0)
        qWarning("clinic database: write-ahead logging is not available, using the default journal");
    journal.finish();
    run(QStringLiteral("PRAGMA foreign_keys = ON"));
    // An answered write is on the disk: with NORMAL, a power cut or an OS crash could undo
    // bookings already acknowledged to the app.
    run(QStringLiteral("PRAGMA synchronous = FULL"));
    // A statement that meets another connection's lock waits up to 5000 ms before it fails.
    run(QStringLiteral("PRAGMA busy_timeout = 5000"));
}

void ClinicDatabase::migrate()
{
    run(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version ("
                       " version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL)"));
    // Read once, before the loop. A new file gives 0 and runs steps 1, 2 and 3; a file at version
    // 1 runs 2 and 3 and ends with the text "1.2.0".
    const int current = schemaVersion();
    // A newer schema may hold tables and rules this code does not know, so the file is refused
    // before anything is migrated.
    if (current > latestSchemaVersion()) {
        throw ClinicFault(ClinicFault::processing,
                          QStringLiteral("The database has schema version %1, newer than this server's %2.")
                              .arg(current)
                              .arg(latestSchemaVersion()));
    }
    for (const Migration& migration : migrations) {
        if (migration.version <= current)
            continue;
        // Each step commits on its own. If step 3 fails, step 2 stays applied and recorded, and
        // the next start resumes at 3.
        Transaction transaction(*this);
        for (const char* statement : migration.statements)
            run(QString::fromUtf8(statement));
        auto version = prepare(QStringLiteral(
            "INSERT INTO schema_version (version, applied_at) VALUES (?, strftime('%Y-%m-%dT%H:%M:%SZ', 'now'))"));
        version.addBindValue(migration.version);
        exec(version);
        // The first step inserts the row; later ones meet the same key and replace its value.
        auto text = prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES ('db_version', ?)"
                                           " ON CONFLICT (key) DO UPDATE SET value = excluded.value"));
        text.addBindValue(QString::fromUtf8(migration.versionText));
        exec(text);
        transaction.commit();
    }
}

ClinicDatabase::Transaction::Transaction(const ClinicDatabase& db) : m_db(db)
{
    // Takes the write lock at once instead of at the first write, so a busy database shows up
    // here. If this throws, the object was never constructed and its destructor sends no ROLLBACK.
    m_db.run(QStringLiteral("BEGIN IMMEDIATE"));
}

ClinicDatabase::Transaction::~Transaction()
{
    if (!m_open)
        return;
    // No throwing here: this runs while a fault unwinds.
    QSqlQuery rollback(m_db.m_db);
    if (!rollback.prepare(QStringLiteral("ROLLBACK")) || !rollback.exec())
        qWarning().noquote() << "clinic database: rollback failed:" << ClinicText::forLog(rollback.lastError().text());
}

void ClinicDatabase::Transaction::commit()
{
    // The flag is cleared only after COMMIT succeeds. When it fails, run() throws with m_open
    // still true and the destructor rolls back.
    m_db.run(QStringLiteral("COMMIT"));
    m_open = false;
}
