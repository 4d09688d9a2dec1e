#pragma once

#include <QDialog>

#include "accountsetfiles.h"
#include "clientdataset.h"

class DataGrid;
class QAction;
class QLineEdit;

// "帐套设置": the list of account sets in the master database; adds
// (a row and a fresh file), renames and deletes (row and file) them.
class TfrmSet_zt : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSet_zt(QWidget *parent = nullptr);
    ~TfrmSet_zt() override;

    static constexpr int HelpTopic = 1035;
    static constexpr int MaxAccountSets = 10;

    DataGrid *grid() const { return m_grid; }
    QLineEdit *nameEdit() const { return m_name; }
    bool editing() const { return m_mode != Mode::Browse; }

    void addAccountSet();
    void modifyAccountSet();
    void deleteAccountSet();
    void saveAccountSet();
    void cancelEdit();

    // The smallest number from 1 to 10 the numbers do not use; 0 when none.
    static int freeNumber(const QList<int> &used);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    enum class Mode { Browse, New, Modify };

    void reread(const QString &number = {});
    void showCurrentRow();
    void setBrowseState();
    void setEditState(Mode mode);
    bool mayClose();
    QList<int> usedNumbers();
    bool nameTaken(const QString &name);
    // Inside the master transaction: the new row and its file.
    QString insertNew(const QString &name);
    void updateCurrent(const QString &name);
    static QString currentSetNumber();

    ClientDataSet m_list;
    ClientDataSet m_statements;
    AccountSetFiles m_files;
    DataGrid *m_grid;
    QLineEdit *m_name;
    QAction *m_new;
    QAction *m_delete;
    QAction *m_modify;
    QAction *m_save;
    QAction *m_cancel;
    QString m_number; // not shown: the row's ZTBH
    QString m_remark; // not shown: the row's BZ
    Mode m_mode = Mode::Browse;
    bool m_connected = false;
};
