#pragma once

#include <QDialog>

#include "clientdataset.h"

class DataGrid;
class QPushButton;
class RemoteClient;

// Chooses the category a contact moves to: any named category but the one
// it is in. Sets DialogOK when the user confirms.
class TfrmJXC_DNZY : public QDialog
{
    Q_OBJECT

public:
    TfrmJXC_DNZY(RemoteClient *connection, const QString &excludedCode, QWidget *parent = nullptr);

    ClientDataSet &categories() { return m_categories; }
    DataGrid *grid() const { return m_grid; }
    QPushButton *okButton() const { return m_ok; }
    QString chosenCode() const;

    void confirm();
    void reject() override;

private:
    void updateOk();

    ClientDataSet m_categories;
    QString m_excludedCode;
    DataGrid *m_grid;
    QPushButton *m_ok;
};
