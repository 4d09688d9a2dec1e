#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// One accessory item of an asset, as the entry dialog edits it.
struct AccessoryItem
{
    QString name;
    QString specification;
    QString unit;
    QString quantity;
    QString remark;
};

// The entry dialog of an accessory item ("资产附属设备"). "保存" sets
// DialogOK and accepts; "取消" and the close box clear it.
class TFrmGDZCDengJiFuShu : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmGDZCDengJiFuShu(QWidget *parent = nullptr);

    void setItem(const AccessoryItem &item);
    AccessoryItem item() const;

    QLineEdit *LabeledEditName;
    QLineEdit *LabeledEditGuiGe;
    QComboBox *ComboBoxDanWei;
    QLineEdit *LabeledEditNum;
    QPlainTextEdit *MemoBeiZhu;
    QPushButton *BtnSave;
    QPushButton *BtnCancel;

public slots:
    void reject() override;

private:
    void save();
};
