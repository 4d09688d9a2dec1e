#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QVariant>

#include <vector>

#include "datatable.h"
#include "resultset.h"

class RemoteClient;

// A query result held on the client: SQL text sent to one provider of the
// server object, all rows kept locally with a current row, column by column
// (a DataTable, filled as the reply is decoded). Rows may also be appended,
// edited and deleted locally; such edits never go to the server (every
// change the server sees is a statement).
class ClientDataSet : public QObject
{
    Q_OBJECT

public:
    ClientDataSet(RemoteClient *connection, const QString &providerName, QObject *parent = nullptr);

    QString providerName() const { return m_provider; }
    void setProviderName(const QString &name) { m_provider = name; }
    QString commandText() const { return m_commandText; }
    void setCommandText(const QString &sql);

    // Sends the command text and keeps every row; moves to the first row.
    void open();
    // Sends the command text as a statement; returns the rows it changed.
    qint64 execute();
    void close();
    bool isOpen() const { return m_open; }
    // A dataset filled from elsewhere (a worksheet), not from the server.
    void load(const ResultSet &result);
    // A copy of the columns and rows, as another thread may use them.
    ResultSet toResultSet() const;

    // Navigation. bof/eof as usual: set after moving before the first or
    // past the last row; both set when the dataset is empty.
    void first();
    void prior();
    void next();
    void last();
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const { return m_table.rowCount() == 0; }
    int recordCount() const { return int(m_table.rowCount()); }
    int currentRow() const { return m_current; } // -1 when empty
    void setCurrentRow(int row);

    const QList<Column> &columns() const { return m_columns; }
    int fieldIndex(const QString &name) const; // -1 when absent; case-insensitive

    // Field access on the current row; NULL, absent fields and an empty
    // dataset give empty values, never an error.
    QVariant value(const QString &field) const;
    QVariant valueAt(int row, int column) const;
    bool isNull(const QString &field) const { return value(field).isNull(); }
    QString text(const QString &field) const;
    qint64 integer(const QString &field) const;
    double real(const QString &field) const;
    QDate date(const QString &field) const;
    QDateTime dateTime(const QString &field) const;
    QByteArray bytes(const QString &field) const;
    bool boolean(const QString &field) const;
    // The current row by column name; where a join repeats a name, the first
    // column wins, as value() does.
    QVariantMap rowMap() const;

    // Moves to the first row whose field equals the value; false leaves
    // the current row where it was.
    bool locate(const QString &field, const QVariant &value,
                Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);

    // Local edits.
    void append(); // a new empty row, made current
    void setValue(const QString &field, const QVariant &value);
    void deleteCurrent();

    // A handle to a row that survives appends and deletes of other rows.
    using Bookmark = quint64;
    Bookmark bookmark() const;
    bool gotoBookmark(Bookmark mark);

signals:
    // The whole content changed (opened, closed, loaded).
    void reset();
    void rowInserted(int row);
    void rowRemoved(int row);
    void valueChanged(int row, int column);
    void currentChanged(int row);

private:
    void moveTo(int row);
    void ensureColumn(const QString &field);
    void loaded();
    void keepRowIds();

    RemoteClient *m_connection;
    QString m_provider;
    QString m_commandText;
    bool m_open = false;
    QList<Column> m_columns;
    DataTable m_table;
    // Row handles; while empty, row i's handle is m_firstId + i.
    std::vector<Bookmark> m_rowIds;
    Bookmark m_firstId = 1;
    Bookmark m_nextId = 1;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
};
