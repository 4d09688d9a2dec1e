#pragma once

#include <QDialog>

#include "clientdataset.h"
#include "gridcolumn.h"
#include "lifecycle.h"

class DataGrid;
class QAction;
class QFormLayout;
class QLineEdit;

// The maintenance screen of a flat list of reference data (suppliers,
// dictionaries): fields above a grid on the shared browse dataset
// ADOQryScan, "新增" / "修改" / "删除" / "保存" / "取消". A new entry is only
// a local row until it is saved; every write is one transaction with one
// log row.
class ReferenceListScreen : public QDialog
{
    Q_OBJECT

public:
    DataGrid *grid() const { return m_grid; }
    QString currentId() const { return m_id; }
    bool isEditing() const { return m_editing; }

    // Escape and the close box ask before unsaved input is dropped.
    void reject() override;

protected:
    enum class WriteMode { Insert, Update, Delete };

    struct Setup
    {
        QString counterTable;  // the table, also the NextDocNo key of new entries
        QString idField;
        QString nameField;     // the row to show again after a save
        QString logNoun;       // log remark: action word + noun + name
        int helpTopic = 0;
        bool clearBlankName = false; // a refused blank name is also cleared
    };

    ReferenceListScreen(const Setup &setup, QWidget *parent);

    QFormLayout *fieldsLayout() const { return m_fields; }
    // Binds the grid and opens the list; the derived constructor calls it last.
    void start(const QList<GridColumn> &columns);

    virtual QString listSql() const = 0;
    virtual QString statement(WriteMode mode) const = 0;
    virtual void showRecord(const ClientDataSet &row) = 0;
    virtual void clearRecord() = 0;
    virtual void setFieldsReadOnly(bool readOnly) = 0;
    virtual QLineEdit *nameEdit() const = 0;

    // Enter in a field saves the entry being edited.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void addEntry();
    void modifyEntry();
    void deleteEntry();
    void saveEntry();
    void cancelEntry();
    void setBrowseState(bool browse);
    void reopen();
    void showCurrent();
    // False after telling the user; `stale` when another workstation
    // changed or removed the row since it was shown.
    bool write(WriteMode mode, bool *stale = nullptr);

    Setup m_setup;
    ClientDataSet &m_list;
    QFormLayout *m_fields;
    DataGrid *m_grid;
    QAction *m_new;
    QAction *m_modify;
    QAction *m_delete;
    QAction *m_save;
    QAction *m_cancel;
    QString m_id;
    lifecycle::LoadedRow m_loaded; // the shown row, as read
    WriteMode m_mode = WriteMode::Insert;
    ClientDataSet::Bookmark m_localRow = 0;
    bool m_editing = false;
};
