#pragma once

#include <QDialog>
#include <QVariantMap>

#include "clientdataset.h"

class DataGrid;
class PickerEdit;
class QComboBox;
class QLineEdit;

// Picks one asset. Document screens see only available assets; query
// screens see every asset. The mode is fixed for the picker's life.
class Tfrmselect_Asset : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { AvailableOnly, AllAssets };

    explicit Tfrmselect_Asset(Mode mode, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    ClientDataSet &result() { return m_result; }
    // The chosen asset with its supplier's columns.
    QVariantMap chosenRow() const { return m_result.rowMap(); }

    QComboBox *ComboBoxLB;
    QComboBox *ComboBoxZL;
    QComboBox *ComboBoxXL;
    QLineEdit *EditSB;      // 所属设备
    PickerEdit *EditBM;     // 所属部门
    PickerEdit *EditGYS;    // 供应商

    QString querySql() const;
    void query();
    void clearFilters();
    void choose();

private:
    Mode m_mode;
    ClientDataSet m_result;
    DataGrid *m_grid;
};
