/*
 * Lets the user pick one department from the same tree the department screen maintains. Choosing,
 * by double-click or the picker toolbar, sets loginValues().DialogOK and leaves the result in the
 * shared ADOQryComm for the caller to read.
 */
#include "tfrmselect_depart.h"

#include <QToolBar>
#include <QVBoxLayout>

#include "loginvalues.h"
#include "referencesql.h"
#include "referencetree.h"
#include "sqlroutines.h"
#include "pickertoolbar.h"
#include "tfrmdatamodule.h"
#include "tfrmset_depart.h"

TfrmSelect_Depart::TfrmSelect_Depart(QWidget *parent)
    : QDialog(parent), m_tree(new ReferenceTree(this))
{
    setWindowTitle(QStringLiteral("请选择部门"));
    QToolBar *toolBar = pickerToolBar(this, [this] { choose(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(m_tree, 1);
    resize(320, 420);

    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &TfrmSelect_Depart::choose);

    // DialogOK is cleared before the tree loads, so closing the picker without choosing leaves it
    // false.
    loginValues().DialogOK = false;
    m_tree->fill(TfrmSet_Depart::departTable(), dataModule().ADOQryComm);
}

void TfrmSelect_Depart::choose()
{
    loginValues().DialogOK = true;
    ClientDataSet &query = dataModule().ADOQryComm;
    QTreeWidgetItem *current = m_tree->currentItem();
    // A real department is looked up by its displayed name; with no selection or the root
    // selected, the query is closed instead.
    if (current && !m_tree->isRoot(current))
        OpenSql(query, referencesql::departByName(current->text(0)));
    else
        query.close(); // the root is no department: the caller finds nothing
    accept();
}
