#pragma once

#include <QDialog>

#include "clientdataset.h"
#include "lifecycle.h"
#include "remoteclient.h"

class ContactCategoryList;
class ContactChoiceCombo;
class ContactPanel;
class DataGrid;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QWidget;
struct ContactRecord;

// The contact archive: contacts and their categories with spreadsheet
// import and export. With 选择 enabled by its caller it is also the name
// picker behind every person field; the caller then reads MC of the
// current row of ADOQryResult().
class TfrmJXC_Tongxindangan : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Browse, New, Modify };

    // Opens the screen's own connection to the server; throws RemoteError
    // when the server cannot be reached.
    explicit TfrmJXC_Tongxindangan(QWidget *parent = nullptr);
    ~TfrmJXC_Tongxindangan() override;

    void setSelectEnabled(bool enabled);
    ClientDataSet &ADOQryResult() { return m_result; }
    ContactCategoryList &categories() { return *m_categories; }
    Mode mode() const { return m_mode; }
    QString contactCode() const { return m_contactCode; }
    QString categoryCode() const { return m_categoryCode; }

    // What the buttons do.
    void choose();
    void addContact();
    void editContact();
    void deleteContact();
    void saveContact();
    void cancelEdit();
    void moveContact();
    void exportToExcel();
    void makeTemplate();
    void importContacts();
    void runQuery();
    void clearQuery();
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildQueryGroup();
    QWidget *buildResultGroup();
    QWidget *buildCategoryGroup();
    QWidget *buildToolBar();

    void categoryChanged();
    void showContact();
    void applyState(bool editing);
    void optionChanged(int index);
    void applyCategoryEdits();
    bool mayClose();
    bool categoryKey(QKeyEvent *event);
    // Reopens the contact list and shows the contact, falling back to the
    // contact's own category when the list no longer holds it.
    void reopenOn(const QString &code, const QString &categoryCode);

    RemoteClient m_connection;
    ContactCategoryList *m_categories;
    ClientDataSet m_result;
    Mode m_mode = Mode::Browse;
    QString m_contactCode;
    lifecycle::LoadedRow m_loaded; // the shown contact as read
    QString m_categoryCode;
    ClientDataSet::Bookmark m_shownCategory = 0;

    QWidget *m_left = nullptr;
    QLineEdit *m_keyword = nullptr;
    QComboBox *m_option = nullptr;
    QCheckBox *m_allCategories = nullptr;
    DataGrid *m_resultGrid = nullptr;
    DataGrid *m_categoryGrid = nullptr;

    ContactPanel *m_panel = nullptr;

    QToolButton *m_select = nullptr;
    QToolButton *m_import = nullptr;
    QToolButton *m_export = nullptr;
    QToolButton *m_new = nullptr;
    QToolButton *m_delete = nullptr;
    QToolButton *m_edit = nullptr;
    QToolButton *m_save = nullptr;
    QToolButton *m_cancel = nullptr;
    QToolButton *m_move = nullptr;
};
