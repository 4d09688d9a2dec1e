#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "gridcolumn.h"

// The contact workbook: one sheet, one column per field, the first three
// (category, company, name) marked as the ones to fill.
inline const QString ContactSheetName = QStringLiteral("通信档案");

// The eighteen headers of the workbook, in order.
const QStringList &contactSheetHeaders();
// The same columns over the contact list, for the export.
QList<GridColumn> contactExportColumns();

// Writes the empty import workbook; false with the reason in *error.
bool writeContactTemplate(const QString &path, QString *error);
