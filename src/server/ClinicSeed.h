#pragma once
// Demonstration data that makes a new clinic look alive: three doctors (one disabled), about sixty
// patients, four rooms and six weeks of appointments around the seeding day.

#include <QDate>
#include <QString>

class ClinicDatabase;

namespace ClinicSeed {

struct Options {
    QDate seedDay;
    int hashIterations;
    QString staffPassword;  // empty: the other doctors get a random password nobody knows
};

// Runs inside the caller's transaction on an empty, migrated database.
void fill(const ClinicDatabase& db, const Options& options);

// Seeded logins of the two doctors besides the demonstration account.
inline constexpr const char16_t* colleagueLogin = u"melnyk";
inline constexpr const char16_t* disabledLogin = u"savchuk";

}  // namespace ClinicSeed
