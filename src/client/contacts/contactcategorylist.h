#pragma once

#include <QObject>
#include <QStringList>

#include "clientdataset.h"

class RemoteClient;

// The categories (DNLB) as the screen's grid shows them. Names typed into
// the grid and rows added at its end stay local until applyUpdates() writes
// them, one statement each.
class ContactCategoryList : public QObject
{
    Q_OBJECT

public:
    ContactCategoryList(RemoteClient *connection, const QString &provider, QObject *parent = nullptr);

    ClientDataSet &dataSet() { return m_dataSet; }
    void open();
    // A new category row at the end, made current; none while the last row
    // is a new one still without a name.
    void appendRow();

    bool hasPendingEdits() const;
    // Writes the pending edits and reads the list again, staying on the
    // same category; returns the server's text for each rejected edit.
    QStringList applyUpdates();

    QString currentCode() const;
    QString currentName() const;
    bool locateCode(const QString &code);

private:
    QString nameAt(int row) const;
    QString codeAt(int row) const;
    bool isNamedNewRow(int row) const;

    ClientDataSet m_dataSet;
    ClientDataSet m_command;
    // Names as read; rows are only ever added at the end, so a row keeps
    // its index until the next open().
    QStringList m_originalNames;
};
