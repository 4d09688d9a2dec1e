#pragma once

#include <QDialog>

#include "initialisationplan.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

// "数据库初始化": empties the business data of the current account set,
// keeping its users and the reference data the user keeps ticked off.
class TFrm_dbCsh : public QDialog
{
    Q_OBJECT

public:
    explicit TFrm_dbCsh(QWidget *parent = nullptr);

    static constexpr int HelpTopic = 1031;

    // The boxes in screen order: 全部初始化, 档案数据, 资产类型数据, 部门数据,
    // 位置管理数据, 来源管理数据, 用途管理数据, 供应商数据.
    QList<QCheckBox *> boxes() const { return m_boxes; }
    QProgressBar *progressBar() const { return m_progress; }
    QLineEdit *dateField() const { return m_date; }
    InitialisationPlan plan() const;

    void startInitialisation();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QCheckBox *addBox(const QString &caption, const char *name);
    void offerBackup();
    // False, with nothing done, while another workstation uses the set.
    bool run(const InitialisationPlan &plan);

    QList<QCheckBox *> m_boxes;
    QLineEdit *m_date;
    QProgressBar *m_progress;
    QPushButton *m_start;
};
