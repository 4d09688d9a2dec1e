#pragma once

#include <QDialog>

class ClientDataSet;
class DataGrid;
class QCheckBox;
class QRadioButton;
class QToolButton;

// The reminders: overhaul and maintenance orders due today or earlier and
// not completed; "单据" opens the selected order on its own screen. The
// switch "不再提醒" keeps the window from opening at start-up.
class TFrmGDZCTixing : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmGDZCTixing(QWidget *parent = nullptr);
    ~TFrmGDZCTixing() override;

    QToolButton *ToolBtnBill;
    QToolButton *ToolBtnClose;
    QRadioButton *RadioJianXiu; // 检修单
    QRadioButton *RadioBaoYang; // 保养单
    QCheckBox *CheckBoxTag;     // 不再提醒
    DataGrid *DBGridTixing;
    ClientDataSet *list() const { return m_list; }

    // The list's statement for today (the workstation's date).
    QString listSql() const;
    void reload();
    void openSelected();

    // Whether the reminders open at start-up on this workstation.
    static bool showAtStartup();

private:
    void rememberSwitch(bool off);

    ClientDataSet *m_list;
};
