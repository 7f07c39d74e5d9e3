#pragma once
// The clinic's SQLite file: opened on one connection, migrated to the current schema and, when new,
// filled with the demonstration data. Every statement is prepared with bound values.

#include "PasswordHash.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

class ClinicDatabase {
public:
    struct Options {
        QString path;
        bool reset = false;  // start again from fresh demonstration data
        int hashIterations = PasswordHash::defaultIterations;
        QString staffPassword;  // of the seeded doctors besides the demonstration one
        QDate seedDay = QDate::currentDate();
    };

    // Opens (creating, migrating and seeding as needed); throws ClinicFault when it cannot.
    explicit ClinicDatabase(const Options& options);
    ~ClinicDatabase();
    ClinicDatabase(const ClinicDatabase&) = delete;
    ClinicDatabase& operator=(const ClinicDatabase&) = delete;

    // Latest schema version this server knows.
    static int latestSchemaVersion();
    int schemaVersion() const;
    // The database version text the sign-in answer carries first in checkItems.
    QString versionText() const;
    bool wasSeeded() const { return m_seeded; }
    int hashIterations() const { return m_hashIterations; }

    QSqlQuery prepare(const QString& sql) const;
    // Runs a prepared statement; throws ClinicFault (logging the driver's text) when it fails.
    static void exec(QSqlQuery& query);
    // prepare() and exec() of a statement without parameters.
    void run(const QString& sql) const;
    // The patients.search_key of a name: folded as searches are.
    static QString searchKey(const QString& last, const QString& first, const QString& middle);

    // BEGIN IMMEDIATE ... COMMIT; rolled back unless commit() was reached.
    class Transaction {
    public:
        explicit Transaction(const ClinicDatabase& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        const ClinicDatabase& m_db;
        bool m_open = true;
    };

private:
    void open(const Options& options);
    void closeConnection();
    void applyPragmas();
    void migrate();
    void fillDerivedColumns();

    QString m_connectionName;
    QSqlDatabase m_db;
    bool m_seeded = false;
    int m_hashIterations;
};
