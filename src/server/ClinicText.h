#pragma once
// Date, time-of-day and name texts as the clinic's wire uses them.

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace ClinicText {

// Minutes since midnight from "H:MM" or "HH:MM" (24:00 allowed as the end of a day).
std::optional<int> parseTimeOfDay(QStringView text);
// "H:MM": hours without a leading zero, as the client writes and reads them.
QString formatTimeOfDay(int minutes);
// "H:MM - H:MM".
QString formatRange(int startMinutes, int endMinutes);

// A calendar date from exactly "YYYY-MM-DD".
std::optional<QDate> parseDate(QStringView text);
QString formatDate(const QDate& date);

// "Last First Middle", leaving out empty parts.
QString fullName(const QString& last, const QString& first, const QString& middle);
// "Last F. M.".
QString shortName(const QString& last, const QString& first, const QString& middle);
// Whole years from the birthday to the given day; empty when the birthday is unknown or later.
QString ageText(const QString& birthday, const QDate& onDay);

// Name text folded for case-insensitive matching in any script; apostrophe variants unified.
QString foldForSearch(QStringView text);

// Bidirectional marks, embeddings, overrides and isolates: they change how the text around reads.
bool isDirectionControl(char32_t c);
// Whether a name holds a character that draws nothing or reorders text: format characters
// (a zero-width joiner or non-joiner between two letters aside), line and paragraph separators,
// private-use and unassigned code points, lone surrogates, the Hangul fillers and the blank
// Braille pattern.
bool hasHiddenCharacter(QStringView name);

// A text for one log line: control characters (line breaks included) written as \xNN or \uNNNN,
// so that what a client sent cannot forge or split a line.
QString forLog(QStringView text);

}  // namespace ClinicText
