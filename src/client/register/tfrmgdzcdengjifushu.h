#pragma once

#include <QDialog>

#include <functional>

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
// DialogOK and accepts; "取消" and the close box clear it. With a writer,
// "保存" stores the item first and stays open with the input when the
// writer refuses it.
class TFrmGDZCDengJiFuShu : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmGDZCDengJiFuShu(QWidget *parent = nullptr);

    void setItem(const AccessoryItem &item);
    AccessoryItem item() const;
    // Stores the item; false when it was refused (the writer told the user).
    void setWriter(std::function<bool(const AccessoryItem &)> writer) { m_writer = std::move(writer); }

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

    std::function<bool(const AccessoryItem &)> m_writer;
};
