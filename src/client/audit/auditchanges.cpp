/*
 * Turns an audit record's JSON "changes" text into per-column old and new values, then into one
 * line a user reads. columnChanges parses the text and sorts each key by the record's kind,
 * valueText formats each value, and columnCaption picks a label through a chain of fallbacks;
 * describe joins them. distinctCaptions runs over a whole batch first and gives describe a caption
 * function under which columns that share a screen caption fall back to their usual captions.
 * Nothing is kept between calls except the static lookup tables.
 */
#include "auditchanges.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "amount.h"
#include "auditrecord.h"
#include "printcaptions.h"

namespace audit {

namespace {

const QString Arrow = QStringLiteral(" → ");
const QString Empty = QStringLiteral("（空）");

// Bookkeeping every write touches: not a change anybody made.
bool isBookkeeping(const QString &column)
{
    return column.compare(u"I_VERSION", Qt::CaseInsensitive) == 0;
}

// Who registered or last modified the row: after the changes themselves.
bool isRegistrant(const QString &column)
{
    static const QStringList registrant = {QStringLiteral("N_REG_ID_FK"), QStringLiteral("N_REG_NAME"),
                                           QStringLiteral("D_REG_DATE")};
    return registrant.contains(column, Qt::CaseInsensitive);
}

// Columns no screen or layout captions, though the trail names them.
QString ownCaption(const QString &column)
{
    // Looked up by the upper-cased column, so every key here must be upper case; an unlisted
    // column gives an empty string and the caller moves on to the bare column name.
    static const QHash<QString, QString> captions = {
        {QStringLiteral("N_ID"), QStringLiteral("内部编号")},
        {QStringLiteral("N_TONGYSHANG"), QStringLiteral("供应商")},
        {QStringLiteral("I_IMG"), QStringLiteral("资产图片")},
        {QStringLiteral("N_REG_ID_FK"), QStringLiteral("制单人编码")},
        {QStringLiteral("N_ZC_ID"), QStringLiteral("资产")},
        {QStringLiteral("N_ZC_ID_FK"), QStringLiteral("资产")},
        {QStringLiteral("N_ZJ_DANWEI"), QStringLiteral("期间")},
        {QStringLiteral("F_ZJ_MONEY"), QStringLiteral("折旧额")},
        {QStringLiteral("F_ZJ_A_MONEY"), QStringLiteral("累计折旧额")},
        {QStringLiteral("F_ZJ_Y_MONEY"), QStringLiteral("结余")},
        {QStringLiteral("YHMC"), QStringLiteral("姓名")},
        {QStringLiteral("YHQX"), QStringLiteral("权限")},
        {QStringLiteral("BZ"), QStringLiteral("备注")},
        // What a restore tells of the file it read.
        {QStringLiteral("FILE"), QStringLiteral("备份文件")},
        {QStringLiteral("SHA256"), QStringLiteral("文件校验码")},
        {QStringLiteral("BACKUPRECORDS"), QStringLiteral("备份中的审计记录")},
        {QStringLiteral("BACKUPLAST"), QStringLiteral("备份中最后的校验码")},
    };
    return captions.value(column.toUpper());
}

bool isBlank(const QJsonValue &value)
{
    // A string of only spaces counts as blank, so "  " and null both read as empty and compare
    // equal in describe.
    return value.isNull() || value.isUndefined() || (value.isString() && value.toString().trimmed().isEmpty());
}

} // namespace

QList<ColumnChange> columnChanges(const AuditRecord &record)
{
    // Invalid JSON and a JSON array both fail isObject and give an empty list.
    const QJsonDocument document = QJsonDocument::fromJson(record.changes.toUtf8());
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    const QString kind = record.kind.toLower();
    QList<ColumnChange> changes;
    QList<ColumnChange> registrant;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (isBookkeeping(it.key()))
            continue;
        ColumnChange change{it.key(), QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Undefined)};
        if (kind == u"insert") {
            change.after = it.value();
        } else if (kind == u"delete") {
            change.before = it.value();
        } else if (it.value().isArray() && it.value().toArray().size() == 2) {
            change.before = it.value().toArray().at(0);
            change.after = it.value().toArray().at(1);
        } else {
            change.after = it.value();
        }
        (isRegistrant(it.key()) ? registrant : changes).append(change);
    }
    return changes + registrant;
}

QString valueText(const QString &column, const QJsonValue &value)
{
    // Whatever JSON type the value came as: a price stored as text is still a price.
    if (amount::isAmountColumn(column, QStringLiteral("real")) || amount::isAmountColumn(column, QStringLiteral("text")))
        return isBlank(value) ? amount::display(0) : amount::displayText(value.toVariant());
    if (isBlank(value))
        return Empty;
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    return value.toString();
}

QString columnCaption(const QString &column, const CaptionOf &captions)
{
    // The order is screen caption, usual caption as given, usual caption upper-cased, this file's
    // own table, and then the bare name, so a non-empty column never gets an empty caption.
    QString caption = captions ? captions(column) : QString();
    // PostgreSQL names the columns in lower case.
    if (caption.isEmpty())
        caption = printcaptions::usual(column);
    if (caption.isEmpty())
        caption = printcaptions::usual(column.toUpper());
    if (caption.isEmpty())
        caption = ownCaption(column);
    return caption.isEmpty() ? column : caption;
}

CaptionOf distinctCaptions(const QList<AuditRecord> &records, const CaptionOf &captions)
{
    QHash<QString, QString> shown; // column in upper case -> caption
    QHash<QString, int> uses;
    for (const AuditRecord &record : records) {
        for (const ColumnChange &change : columnChanges(record)) {
            const QString column = change.column.toUpper();
            // Each distinct column is counted once, however many records name it, so uses counts
            // columns and not occurrences.
            if (shown.contains(column))
                continue;
            const QString caption = columnCaption(change.column, captions);
            shown.insert(column, caption);
            ++uses[caption];
        }
    }
    // The returned function gives the screen's caption unless two or more columns share it; then
    // it gives the usual caption. If the screen labels both A and B "X", uses["X"] is 2 and both
    // fall back. The closure holds copies of the hashes and outlives records.
    return [captions, shown, uses](const QString &column) -> QString {
        const QString caption = shown.value(column.toUpper());
        if (uses.value(caption) > 1)
            return columnCaption(column);
        return captions ? captions(column) : QString();
    };
}

QString describe(const AuditRecord &record, const CaptionOf &captions)
{
    const QList<ColumnChange> changes = columnChanges(record);
    if (changes.isEmpty()) {
        // Not a column map (an event's own text), or nothing but bookkeeping.
        const QJsonDocument document = QJsonDocument::fromJson(record.changes.toUtf8());
        // An object whose only key was I_VERSION gives an empty string; the caller decides whether
        // to show such a record.
        return document.isObject() ? QString() : record.changes;
    }
    QStringList parts;
    for (const ColumnChange &change : changes) {
        const QString caption = columnCaption(change.column, captions) + QStringLiteral("：");
        if (change.before.isUndefined()) {
            if (!isBlank(change.after)) // an insert names what it filled in
                parts << caption + valueText(change.column, change.after);
        } else if (change.after.isUndefined()) {
            // A delete likewise names only the non-blank values it removed.
            if (!isBlank(change.before))
                parts << caption + valueText(change.column, change.before);
        } else {
            const QString before = valueText(change.column, change.before);
            const QString after = valueText(change.column, change.after);
            // NULL to an empty text, or no amount to 0: nothing a user could see changed.
            if (before != after)
                parts << caption + before + Arrow + after;
        }
    }
    // When nothing is left, for example an update whose pairs all read alike, the result is an
    // empty string.
    return parts.join(QStringLiteral("；"));
}

} // namespace audit
