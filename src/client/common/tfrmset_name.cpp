/*
 * A modal dialog that asks for a non-empty name. It passes the result through
 * loginValues().DialogResultText. The text is cleared on construction and on cancel, so a caller
 * reading it after exec() sees an empty string unless the user confirmed.
 */
#include "tfrmset_name.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "loginvalues.h"
#include "prompt.h"

TfrmSet_Name::TfrmSet_Name(QWidget *parent)
    : QDialog(parent), m_edit(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("请输入名称"));
    // Cleared here so that a stale name from an earlier dialog is never taken as this one's
    // answer.
    loginValues().DialogResultText.clear();
    auto *layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("名称："), m_edit);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmSet_Name::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        loginValues().DialogResultText.clear();
        reject();
    });
}

void TfrmSet_Name::confirm()
{
    loginValues().DialogResultText = m_edit->text();
    // A name of only spaces is refused: the stored text is cleared again and the dialog stays
    // open.
    if (m_edit->text().trimmed().isEmpty()) {
        loginValues().DialogResultText.clear();
        inform(this, QStringLiteral("名称不能为空！"));
        return;
    }
    // The stored text is the field's untrimmed text.
    accept();
}
