#pragma once

#include <QDialog>
#include <QVariantMap>

#include "clientdataset.h"

class DataGrid;
class DateBox;
class PickerEdit;
class QComboBox;

// Picks an asset to lend (available assets) or a lending to return (open
// lendings). The mode is fixed for the picker's life; it returns the chosen
// row and writes nothing.
class Tfrmselect_GDZCG_JCorGH : public QDialog
{
    Q_OBJECT

public:
    enum class Mode {
        Lend,   // "JC"
        Return, // "GH"
    };

    explicit Tfrmselect_GDZCG_JCorGH(Mode mode, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    ClientDataSet &result() { return m_result; }
    QVariantMap chosenRow() const { return m_result.rowMap(); }
    DataGrid *grid() const { return m_grid; }

    QComboBox *ComboBoxLB;
    QComboBox *ComboBoxZL;
    QComboBox *ComboBoxXL;
    PickerEdit *EditGYS;
    PickerEdit *EditBM;
    DateBox *DateFrom; // return mode only
    DateBox *DateTo;

    QString querySql() const;
    void query();
    void clearFilters();
    void choose();

private:
    Mode m_mode;
    ClientDataSet m_result;
    DataGrid *m_grid;
};
