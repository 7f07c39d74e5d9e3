#pragma once
// The signed-in doctor's days kept on the device, so that a dead link still shows the day: the
// schedule answers from a week back to two weeks ahead and the rooms list, nothing else. The copy
// is encrypted at rest (AES-256-GCM) under a random key held in protected storage; without
// protected storage nothing is kept.

#include "valueObjects/Record.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace orvanta {

class KeptDays {
public:
    KeptDays() = delete;

    // A kept answer and when it was read from the server.
    struct Kept {
        ListPtr items;
        QDateTime readAt;
    };

    // Days kept around today: further back or ahead they are dropped.
    static constexpr int DAYS_BACK = 7;
    static constexpr int DAYS_AHEAD = 14;

    // "Keep my days on this device": on by default; turning it off removes the copy.
    static bool enabled();
    static void setEnabled(bool on);

    // The doctor has signed in with `login`: the copy is opened for him. Another doctor's copy is
    // removed first. False when nothing can be kept (switched off, or no protected storage).
    static bool open(const QVariant& doctorId, const QString& login = {});
    // A remembered sign-in that cannot reach the server: the copy is opened to be read, if it is
    // the one of that login. Nothing is signed in. Returns the doctor's id, none without a copy.
    static QVariant openToRead(const QString& login);
    // Opened by openToRead and not signed in since.
    static bool isOpenToRead();
    static bool isOpen();

    // Keeps an answer of the open doctor, read now. Days outside the bounds are not kept.
    static void keepDay(const QDate& day, const ListPtr& tasks);
    static void keepRooms(const ListPtr& rooms);
    static std::optional<Kept> day(const QDate& day);
    static std::optional<Kept> rooms();

    // Whether a record was read from the copy rather than from the server: what needs the
    // server's word on it (deleting it, a card) is not offered.
    static bool isKeptCopy(const Record* record);

    // Whose copy lies on the device, opening nothing; none when there is no readable copy.
    static QVariant keptDoctor();

    // Removes the copy and its key (sign-out, switch off, a copy that does not open).
    static void forget();

    static QString fileName();
    static void resetForTests();  // what is held in memory; the file and the key stay
};

}  // namespace orvanta

using orvanta::KeptDays;
