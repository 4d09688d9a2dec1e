#pragma once

#include <QDialog>

#include "clientdataset.h"

class DataGrid;

// Supplier picker. On "选择" it sets DialogOK; the caller reads the chosen
// supplier from dataSet() before freeing the picker.
class TFrmselect_GDZCGYShang : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmselect_GDZCGYShang(QWidget *parent = nullptr);

    const ClientDataSet &dataSet() const { return m_list; }
    DataGrid *grid() const { return m_grid; }

private:
    void choose();

    ClientDataSet m_list;
    DataGrid *m_grid;
};
