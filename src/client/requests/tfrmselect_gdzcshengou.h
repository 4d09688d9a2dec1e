#pragma once

#include <QDialog>

#include "clientdataset.h"

class DataGrid;
class QComboBox;
class QLineEdit;

// Picks an approved purchase request that still has fewer asset cards
// than it asked for; the asset card takes its starting values from it.
class TFrmselect_GDZCShenGou : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmselect_GDZCShenGou(QWidget *parent = nullptr);

    ClientDataSet &result() { return m_result; }
    QComboBox *ComboBoxWPLB;
    QLineEdit *LabeledEditPiZR;

    void query();
    void clearFilters();
    void choose();

private:
    ClientDataSet m_result;
    DataGrid *m_grid;
};
