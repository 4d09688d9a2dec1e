/*
 * Builds the text-only tree a print layout renders. addRecord and addRows turn dataset rows into
 * string maps, skipping blob columns and formatting amount columns through amount::displayText,
 * and setValue adds plain values. context() merges the three maps in the order fields, sections,
 * values; each insert replaces keys already present, so a plain value wins over a same-named
 * section and a section over a record field. Captions are kept apart and only feed the column
 * heads and caption().
 */
#include "reportdata.h"

#include "amount.h"
#include "clientdataset.h"
#include "printcaptions.h"

namespace {

// The text ClientDataSet::text() gives for a value; used for rows other
// than the current one, so that building a report never moves the dataset.
QString cellText(const QVariant &value)
{
    // Fifteen significant digits in 'g' form, so 1234.5 prints as "1234.5" and 1e20 as "1e+20".
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

// A cell as printed: amounts as everywhere else, the rest as stored.
QString printedText(const Column &column, const QVariant &value)
{
    return amount::isAmountColumn(column.name, column.type) ? amount::displayText(value) : cellText(value);
}

bool printable(const Column &column)
{
    return column.type != u"blob";
}

} // namespace

void ReportData::addRecord(const QString &name, const ClientDataSet &dataSet)
{
    // Dropping the section first means an empty dataset leaves no stale section under this name,
    // though top-level fields from an earlier call remain in m_fields.
    m_sections.remove(name);
    if (dataSet.isEmpty())
        return; // {{#name}} stays hidden, {{^name}} shows
    QVariantMap record;
    for (const ::Column &column : dataSet.columns()) {
        if (!printable(column))
            continue;
        const QString text = printedText(column, dataSet.value(column.name));
        record.insert(column.name, text);
        // The top level is shared by all records, so a second addRecord with the same column name
        // overwrites the first one's top-level value.
        m_fields.insert(column.name, text);
    }
    m_sections.insert(name, record);
}

void ReportData::addRows(const QString &name, const ClientDataSet &dataSet, const QList<ListColumn> &columns)
{
    QList<ListColumn> chosen = columns;
    // Default columns get a caption equal to the field, which the loop below treats as no caption
    // given.
    if (chosen.isEmpty()) {
        for (const ::Column &column : dataSet.columns()) {
            if (printable(column))
                chosen.append({column.name, column.name});
        }
    }
    QVariantList heads;
    QList<int> chosenIndex;
    for (const ListColumn &column : chosen) {
        // A distinct caption is stored only when none is known yet, so one set through setCaption
        // beforehand keeps priority.
        if (column.caption != column.field && !m_captions.contains(column.field))
            m_captions.insert(column.field, column.caption);
        // A column given without a caption prints under its usual one.
        const QString shown = column.caption == column.field ? caption(column.field) : column.caption;
        heads.append(QVariantMap{{QStringLiteral("NAME"), column.field}, {QStringLiteral("CAPTION"), shown}});
        chosenIndex.append(dataSet.fieldIndex(column.field));
    }

    QVariantList rows;
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        QVariantMap fields;
        // Besides CELLS, every printable column is reachable by name inside the row section, e.g.
        // {{N_ID}}.
        for (int c = 0; c < dataSet.columns().size(); ++c) {
            const ::Column &column = dataSet.columns()[c];
            if (printable(column))
                fields.insert(column.name, printedText(column, dataSet.valueAt(row, c)));
        }
        QVariantList cells;
        for (int index : chosenIndex)
            cells.append(index >= 0 ? printedText(dataSet.columns()[index], dataSet.valueAt(row, index)) : QString());
        // ROW_NO counts from one: the third row (row 2) gets "3".
        fields.insert(QStringLiteral("ROW_NO"), QString::number(row + 1));
        if (row > 0)
            fields.insert(QStringLiteral("NOT_FIRST"), QStringLiteral("1"));
        fields.insert(QStringLiteral("CELLS"), cells);
        rows.append(fields);
    }
    m_sections.insert(name, rows);
    m_sections.insert(name + QStringLiteral("_COLUMNS"), heads);
    // The count is text; zero rows give "0" and an empty list.
    m_sections.insert(name + QStringLiteral("_COUNT"), QString::number(rows.size()));
}

void ReportData::setValue(const QString &name, const QString &text)
{
    m_values.insert(name, text);
}

void ReportData::setCaption(const QString &field, const QString &caption)
{
    m_captions.insert(field, caption);
}

void ReportData::setCaptions(const QList<QPair<QString, QString>> &captions)
{
    for (const auto &[field, caption] : captions)
        m_captions.insert(field, caption);
}

QString ReportData::caption(const QString &field) const
{
    if (const auto given = m_captions.constFind(field); given != m_captions.cend())
        return *given;
    const QString usual = printcaptions::usual(field);
    return usual.isEmpty() ? field : usual;
}

QString ReportData::value(const QString &name) const
{
    const QVariant found = context().value(name);
    // Looking through the merged context lets plain values win; a section, being a map or list,
    // yields an empty string.
    return found.typeId() == QMetaType::QString ? found.toString() : QString();
}

QVariantMap ReportData::context() const
{
    QVariantMap all = m_fields;
    all.insert(m_sections);
    all.insert(m_values);
    return all;
}
