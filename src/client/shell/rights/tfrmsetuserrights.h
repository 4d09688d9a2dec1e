#pragma once

#include <QDialog>

#include "clientdataset.h"

class QAction;
class QLineEdit;
class QStatusBar;
class DataGrid;
class RightsTreeWidget;

// Users of the account set with their names, remarks and rights.
class TFrmsetUserRights : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmsetUserRights(QWidget *parent = nullptr);

    // "TRUE" while adding, "FALSE" while modifying, "0" in browse state.
    QString editMode() const { return m_editMode; }

    QAction *newButton() const { return m_new; }
    QAction *deleteButton() const { return m_delete; }
    QAction *modifyButton() const { return m_modify; }
    QAction *saveButton() const { return m_save; }
    QAction *cancelButton() const { return m_cancel; }
    QAction *helpButton() const { return m_help; }
    QAction *closeButton() const { return m_close; }
    DataGrid *grid() const { return m_grid; }
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *remarkEdit() const { return m_remark; }
    RightsTreeWidget *rightsTree() const { return m_tree; }
    QStatusBar *statusBar() const { return m_statusBar; }

    void addUser();    // "增加"
    void deleteUser(); // "删除"
    void modifyUser(); // "修改"
    void save();       // "保存"
    void cancelEdit(); // "取消"

public slots:
    // Closing with unsaved changes asks first; "No" keeps the screen open.
    void reject() override;

signals:
    // The logged-in user's name or rights were saved here.
    void currentUserChanged();

private:
    void reopen();
    void showUser();
    void setBrowseState(bool browse);
    void rightClicked(int position);
    bool nameTaken(const QString &name, const QString &ownCode);
    void showNameTaken();
    QString loadedUserCondition() const;
    QString chooseNewCode();
    QString currentCode() const;

    ClientDataSet m_users;
    QAction *m_new;
    QAction *m_delete;
    QAction *m_modify;
    QAction *m_save;
    QAction *m_cancel;
    QAction *m_help;
    QAction *m_close;
    DataGrid *m_grid;
    QLineEdit *m_name;
    QLineEdit *m_remark;
    RightsTreeWidget *m_tree;
    QStatusBar *m_statusBar;

    QString m_editMode = QStringLiteral("0");
    QString m_rememberedName;
    QString m_newCode;
};
