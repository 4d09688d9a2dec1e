/*
 * Dialog that lists every category in DNLB so the user can pick the one a contact moves to. The OK
 * button is enabled only on a named category other than the excluded one. Confirming asks once
 * more, then sets DialogOK and accepts, and closing clears DialogOK. The caller reads chosenCode
 * from the category row that is still current.
 */
#include "tfrmjxc_dnzy.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "datagrid.h"
#include "loginvalues.h"
#include "prompt.h"
#include "sqlroutines.h"

// The categories are read through the caller's connection under the provider name
// DataSetProvider1.
TfrmJXC_DNZY::TfrmJXC_DNZY(RemoteClient *connection, const QString &excludedCode, QWidget *parent)
    : QDialog(parent),
      m_categories(connection, QStringLiteral("DataSetProvider1")),
      m_excludedCode(excludedCode),
      m_grid(new DataGrid(this)),
      m_ok(new QPushButton(QStringLiteral("确定"), this))
{
    setWindowTitle(QStringLiteral("档案转移"));
    auto *note = new QLabel(QStringLiteral("提示：本操作将会把你在【通信档案】里选择的档案，转移至以下你将选择的『档案类别』内。"), this);
    note->setWordWrap(true);
    m_grid->setObjectName(QStringLiteral("DBGridLB"));
    m_grid->setColumns({{QStringLiteral("DNLBCODE"), QStringLiteral("编号"), 60},
                        {QStringLiteral("DNLBMC"), QStringLiteral("档案类别名称"), 200}});
    m_grid->setDataSet(&m_categories);
    auto *close = new QPushButton(QStringLiteral("关闭 "), this);
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    close->setObjectName(QStringLiteral("BtnClose"));
    // Both buttons give up auto-default, so Enter does not trigger OK or close by accident.
    m_ok->setAutoDefault(false);
    close->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(360, 320);

    connect(m_ok, &QPushButton::clicked, this, &TfrmJXC_DNZY::confirm);
    connect(close, &QPushButton::clicked, this, &TfrmJXC_DNZY::reject);
    // The OK state is recomputed on every row move, so it always reflects the row that chosenCode
    // would return.
    connect(&m_categories, &ClientDataSet::currentChanged, this, &TfrmJXC_DNZY::updateOk);
    // The rows are ordered by code. Opening them moves to the first row and updates OK through
    // currentChanged.
    OpenSql(m_categories, QStringLiteral("select * from DNLB order by DNLBCODE "));
    // Called once more directly, so OK starts disabled when the list opened empty and no row
    // change was signalled.
    updateOk();
}

QString TfrmJXC_DNZY::chosenCode() const
{
    // Reads the current row. Over an empty list this returns whatever text gives for no row, which
    // updateOk guards against.
    return m_categories.text(QStringLiteral("DNLBCODE"));
}

void TfrmJXC_DNZY::updateOk()
{
    // For example, with the excluded code 02, OK is disabled on row 02, on any row whose name is
    // blank or only spaces, and on an empty list.
    m_ok->setEnabled(!m_categories.isEmpty() && chosenCode() != m_excludedCode
                     && !m_categories.text(QStringLiteral("DNLBMC")).trimmed().isEmpty());
}

void TfrmJXC_DNZY::confirm()
{
    // confirm is public, so a direct call is held to the same rule as the button.
    if (!m_ok->isEnabled())
        return;
    if (prompt().message(this, QString(), QStringLiteral("你确定要转移成此档案类别吗?"),
                         QMessageBox::Yes | QMessageBox::No, Prompt::Icon::Question)
        != QMessageBox::Yes)
        return;
    // DialogOK is set only after the user answers Yes. Answering No leaves the dialog open and the
    // flag unchanged.
    loginValues().DialogOK = true;
    accept();
}

void TfrmJXC_DNZY::reject()
{
    // The flag is cleared on every close, so the caller never acts on a move that was not
    // confirmed.
    loginValues().DialogOK = false;
    QDialog::reject();
}
