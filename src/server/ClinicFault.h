#pragma once
// A refused or failed operation, answered to the caller as a remoting fault.

#include <QString>

#include <exception>

class ClinicFault : public std::exception {
public:
    // Fault codes: what kind of failure, for the caller's program; the message is for people.
    static inline const QString argument = QStringLiteral("Client.Argument");
    static inline const QString notSignedIn = QStringLiteral("Client.Authentication");
    static inline const QString signInLocked = QStringLiteral("Client.Authentication.Locked");
    static inline const QString accessDenied = QStringLiteral("Client.Authorization");
    static inline const QString notFound = QStringLiteral("Client.NotFound");
    static inline const QString conflict = QStringLiteral("Client.Conflict");
    static inline const QString request = QStringLiteral("Client.Request");
    static inline const QString processing = QStringLiteral("Server.Processing");

    // `detail`: a value for the caller's program to use, e.g. the minutes to wait.
    ClinicFault(QString code, QString message, QString detail = QString())
        : m_code(std::move(code)), m_message(std::move(message)), m_detail(std::move(detail))
    {
    }

    const QString& code() const noexcept { return m_code; }
    const QString& message() const noexcept { return m_message; }
    const QString& detail() const noexcept { return m_detail; }
    const char* what() const noexcept override { return "clinic fault"; }

private:
    QString m_code;
    QString m_message;
    QString m_detail;
};
