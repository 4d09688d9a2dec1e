#pragma once

#include <QDate>
#include <QWidget>

class ClientDataSet;
class DataGrid;
class QComboBox;
class QLabel;
class AmountEdit;
class QLineEdit;
class QPushButton;

// What the depreciation tab needs of the card that is shown.
struct AssetFigures
{
    QString key;
    double price = 0;
    QDate start;
    QString method;
    QString salvage;
    QString life;
    QString used;
    QString version; // the card's row version as shown
};

// The card's tab "折旧计算": the method and its parameters, the schedule
// of the shown asset and this year's amount; "保存" rebuilds the schedule.
class DepreciationTab : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ScheduleRows = 10; // a ten-year schedule at a glance

    explicit DepreciationTab(QWidget *parent = nullptr);

    void showAsset(const AssetFigures &figures);
    void clear();
    // The schedule only shown, never stored anew.
    void setReadOnly(bool readOnly);

    ClientDataSet &schedule() const { return *m_schedule; }

signals:
    // The asset's method and parameters were stored with a new schedule.
    void parametersSaved();
    // The card was changed by another workstation since it was shown.
    void cardChanged();

private:
    bool isWorkload() const;
    void applyMethod();
    int yearsInUse() const;
    void openSchedule();
    void showPosted();
    void showPostedBeside();
    void rebuild();
    void refresh();

    AssetFigures m_figures;
    ClientDataSet *m_schedule;
    DataGrid *m_grid;
    QComboBox *m_method;
    AmountEdit *m_salvage;
    QLabel *m_lifeLabel;
    QLineEdit *m_life;
    QLabel *m_usedLabel;
    QLineEdit *m_used;
    QLineEdit *m_yearAmount;
    // What the monthly runs posted: months, accumulated, net book value.
    QLineEdit *m_postedMonths;
    QLineEdit *m_postedAccumulated;
    QLineEdit *m_netValue;
    QPushButton *m_save;
    QPushButton *m_refresh;
};
