#pragma once

#include <QList>
#include <QPair>
#include <QString>

// How the audit trail's database names read to a user.
namespace audit {

// The tables whose changes are recorded, in the order the table filter
// offers them: table name and its Chinese name.
const QList<QPair<QString, QString>> &tables();
// "资产登记" for T_ENTERPRISE; an unknown table as it is named.
QString tableName(const QString &table);
// "新增", "修改", "删除"; events by their Chinese name, unknown ones as given.
QString kindName(const QString &kind);
// The document a cause "TABLE/KEY" names: "借出单 ZCJC00000012"; empty
// for an empty cause.
QString documentName(const QString &cause);

} // namespace audit
