#pragma once
// The first value of a query's first row, or an invalid value when there is none.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

inline QVariant sqlScalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        return QVariant();
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec() || !query.next())
        return QVariant();
    return query.value(0);
}
