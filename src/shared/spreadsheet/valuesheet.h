#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// One worksheet of typed values, as a grid export writes it: text as
// QString, amounts and fractions as double, whole numbers as qlonglong,
// dates as QDate or QDateTime, an empty cell as an invalid QVariant.
struct ValueSheet {
    QString name;
    QStringList headers;
    QList<QVariantList> rows;
    QVariantList totals; // the footer's 合计 row; empty when there is none
};
