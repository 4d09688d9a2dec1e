#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

class ClientDataSet;

// What a print layout sees: named values, records and row lists taken from
// datasets, all as text. Layouts refer to fields by column name ({{N_ID}}).
class ReportData
{
public:
    struct ListColumn
    {
        QString field;
        QString caption;
    };

    // The current row as section `name`; its fields are also reachable at
    // the top level, for layouts of a single document.
    void addRecord(const QString &name, const ClientDataSet &dataSet);
    // Every row as list section `name`, each row with its line number ROW_NO,
    // NOT_FIRST on every row but the first (a page break between documents)
    // and its cells in column order as CELLS. `columns` picks and captions
    // the columns (all but binary ones when empty); they are listed as
    // <name>_COLUMNS (NAME, CAPTION), the row count as <name>_COUNT.
    void addRows(const QString &name, const ClientDataSet &dataSet, const QList<ListColumn> &columns = {});
    // A plain value (title, printed date, user); wins over record fields.
    void setValue(const QString &name, const QString &text);

    // What the layout editor calls a field ("资产编码" for N_M_ID).
    void setCaption(const QString &field, const QString &caption);
    void setCaptions(const QList<QPair<QString, QString>> &captions); // field, caption
    // The caption given, else the column's usual one, else the field's name.
    QString caption(const QString &field) const;

    // The value a top-level {{name}} shows.
    QString value(const QString &name) const;
    // The whole tree: strings, maps and lists of maps.
    QVariantMap context() const;

private:
    QVariantMap m_fields;   // top-level fields of the records
    QVariantMap m_sections; // records and row lists
    QVariantMap m_values;
    QHash<QString, QString> m_captions;
};
