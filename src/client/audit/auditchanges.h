#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>

struct AuditRecord;

// A record's changed columns in words: "购买价格：50,000.00 → 1.00".
namespace audit {

// The caption a screen gives a column; empty when it has none, and then
// the usual caption (printcaptions) or the column's name is used.
using CaptionOf = std::function<QString(const QString &column)>;

struct ColumnChange
{
    QString column;
    QJsonValue before; // Undefined when the kind has no old value (insert)
    QJsonValue after;  // Undefined for a delete
};

// The columns of the record's "changes" that say something to a user (the
// row version is left out), the registrant's columns last; empty when the
// text is no JSON object.
QList<ColumnChange> columnChanges(const AuditRecord &record);
// A stored value as the screens show it: amounts "12,345.67", an empty
// value "（空）".
QString valueText(const QString &column, const QJsonValue &value);
// The caption of a column: `captions` first, then the usual one.
QString columnCaption(const QString &column, const CaptionOf &captions = {});
// `captions` for the columns `records` name, but columns that would read
// alike (a change request's 保管员 before and after) take their usual
// captions, so no two read the same where the usual ones differ.
CaptionOf distinctCaptions(const QList<AuditRecord> &records, const CaptionOf &captions);
// Every change, "；" between them: "caption：old → new" for an update
// (one whose two values read alike is left out),
// "caption：value" for an insert or a delete. A record with changes that
// are no JSON object shows them as they are.
QString describe(const AuditRecord &record, const CaptionOf &captions = {});

} // namespace audit
