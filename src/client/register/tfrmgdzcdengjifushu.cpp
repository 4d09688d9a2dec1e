/*
 * Dialog for entering or editing one accessory item of an asset: name, specification, unit,
 * quantity and remark. setItem fills the fields from an AccessoryItem, and item() reads them back
 * in the same order. Saving requires a non-blank name and then hands the item to m_writer, if one
 * is set. A writer that returns false keeps the dialog open. The outcome is also stored in
 * loginValues().DialogOK: true on save, false on cancel.
 */
#include "tfrmgdzcdengjifushu.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "loginvalues.h"
#include "prompt.h"

TFrmGDZCDengJiFuShu::TFrmGDZCDengJiFuShu(QWidget *parent)
    : QDialog(parent),
      LabeledEditName(new QLineEdit(this)),
      LabeledEditGuiGe(new QLineEdit(this)),
      ComboBoxDanWei(new QComboBox(this)),
      LabeledEditNum(new QLineEdit(this)),
      MemoBeiZhu(new QPlainTextEdit(this)),
      BtnSave(new QPushButton(QStringLiteral("保存"), this)),
      BtnCancel(new QPushButton(QStringLiteral("取消"), this))
{
    setWindowTitle(QStringLiteral("资产附属设备"));
    // Object names match the member names, so findChild can locate each field by name.
    LabeledEditName->setObjectName(QStringLiteral("LabeledEditName"));
    LabeledEditGuiGe->setObjectName(QStringLiteral("LabeledEditGuiGe"));
    ComboBoxDanWei->setObjectName(QStringLiteral("ComboBoxDanWei"));
    LabeledEditNum->setObjectName(QStringLiteral("LabeledEditNum"));
    MemoBeiZhu->setObjectName(QStringLiteral("MemoBeiZhu"));
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

    ComboBoxDanWei->setEditable(true);
    ComboBoxDanWei->addItems({QStringLiteral("个"), QStringLiteral("张"), QStringLiteral("本"), QStringLiteral("台"),
                              QStringLiteral("只"), QStringLiteral("箱"), QStringLiteral("条"), QStringLiteral("册")});
    // With no index set, a new item starts with no unit instead of the first entry "个".
    ComboBoxDanWei->setCurrentIndex(-1);
    // Tab moves to the next control instead of typing a tab into the remark.
    MemoBeiZhu->setTabChangesFocus(true);
    MemoBeiZhu->setFixedHeight(70);
    // Enter triggers save.
    BtnSave->setDefault(true);

    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("资产名称："), LabeledEditName);
    layout->addRow(QStringLiteral("规格型号："), LabeledEditGuiGe);
    layout->addRow(QStringLiteral("计量单位："), ComboBoxDanWei);
    layout->addRow(QStringLiteral("资产数量："), LabeledEditNum);
    layout->addRow(QStringLiteral("备    注："), MemoBeiZhu);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnCancel);
    layout->addRow(buttons);

    connect(BtnSave, &QPushButton::clicked, this, &TFrmGDZCDengJiFuShu::save);
    // Cancel goes through the overridden reject(), as Esc also does, so DialogOK is cleared either
    // way.
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmGDZCDengJiFuShu::reject);
    resize(380, 300);
}

void TFrmGDZCDengJiFuShu::setItem(const AccessoryItem &item)
{
    LabeledEditName->setText(item.name);
    LabeledEditGuiGe->setText(item.specification);
    // On the editable list this sets the edit text even when the unit is not one of the preset
    // entries.
    ComboBoxDanWei->setCurrentText(item.unit);
    LabeledEditNum->setText(item.quantity);
    MemoBeiZhu->setPlainText(item.remark);
}

AccessoryItem TFrmGDZCDengJiFuShu::item() const
{
    // The quantity is returned as entered text and is not checked as a number.
    return {LabeledEditName->text(), LabeledEditGuiGe->text(), ComboBoxDanWei->currentText(), LabeledEditNum->text(),
            MemoBeiZhu->toPlainText()};
}

void TFrmGDZCDengJiFuShu::save()
{
    // A name of only spaces counts as empty.
    if (LabeledEditName->text().trimmed().isEmpty()) {
        inform(this, QStringLiteral("资产名称不允许为空"));
        LabeledEditName->setFocus();
        return;
    }
    // With no writer set, save accepts right away.
    if (m_writer && !m_writer(item()))
        return;
    // DialogOK is set before accept(), so a caller that reads it after exec() sees true.
    loginValues().DialogOK = true;
    accept();
}

void TFrmGDZCDengJiFuShu::reject()
{
    loginValues().DialogOK = false;
    QDialog::reject();
}
