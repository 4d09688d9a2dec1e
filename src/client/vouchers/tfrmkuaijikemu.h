#pragma once

#include <QDialog>

#include "accountchart.h"
#include "accountmapping.h"

class ClientDataSet;
class DataGrid;
class MappingPage;
class QLineEdit;
class QTabWidget;
class QToolButton;

// "会计科目": the chart of accounts vouchers post to (add, add a detail
// under the chosen account, rename, delete) and which account each asset
// type, department, source, disposal and stock-take difference posts to.
// Every change is one transaction with its log row, written over the row
// as the screen loaded it.
class TfrmKuaiJiKeMu : public QDialog
{
    Q_OBJECT

public:
    static constexpr int Right = 55; // 会计科目设置
    enum Page { AccountsPage, CategoryPage, DepartmentPage, SourcePage, BusinessPage };

    explicit TfrmKuaiJiKeMu(QWidget *parent = nullptr);

    void reload();
    bool isEditing() const { return m_editing; }
    MappingPage *mappingPage(Page page) const;
    ClientDataSet &accounts() const { return *m_accounts; }
    const AccountMapping &mapping() const { return m_mapping; }

    QToolButton *ToolBtnNew;
    QToolButton *ToolBtnDetail;
    QToolButton *ToolBtnEdit;
    QToolButton *ToolBtnDel;
    QToolButton *ToolBtnSave;
    QToolButton *ToolBtnCancel;
    QToolButton *ToolBtnHelp;
    QToolButton *ToolBtnExit;
    QTabWidget *PageControl;
    QLineEdit *EditCode;
    QLineEdit *EditName;
    DataGrid *GridAccounts;

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Mode { Browse, Adding, Renaming };

    QWidget *accountsPage();
    void showCurrentAccount();
    void setMode(Mode mode);
    void addAccount(bool detail);
    void renameAccount();
    void deleteAccount();
    void saveAccount();
    void cancelAccount();
    void saveMapping(MappingPage *page, const QString &key, const QString &name, const QStringList &codes);
    AccountChart::Account currentAccount() const;
    // Runs `write` in one transaction with its log row; false after telling the user why not.
    bool write(const std::function<void()> &write, const QString &remark, const QString &action);
    void locateAccount(const QString &code);

    ClientDataSet *m_accounts;
    AccountChart m_chart;
    AccountMapping m_mapping;
    QList<MappingPage *> m_pages;
    Mode m_mode = Mode::Browse;
    bool m_editing = false;
};
