#pragma once

#include <QDialog>

class ClientDataSet;
class DataGrid;
class DateBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QToolButton;
class Tfrmpattern_GDZC_Add;

// The query screen: date range and the derived screen's filters on top, a
// read-only result grid with sort, find and footer, "单据" to open the
// chosen document, "导到Excel". A derived screen declares its grid columns,
// builds its SQL in ToolBtnQryClick and names its document screen.
class TfrmPattern_GDZC_Qry : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmPattern_GDZC_Qry(QWidget *parent = nullptr);
    ~TfrmPattern_GDZC_Qry() override;

    // Fills the filter lists and queries once; call after construction.
    void start();

    QToolButton *ToolBtnQry;
    QToolButton *ToolBtnClear;
    QToolButton *ToolBtnBill;
    QToolButton *ToolBtnExcel;
    QToolButton *ToolButton1; // "帮助"
    QToolButton *ToolBtnExit;
    DateBox *DBDateTimeEditEh1; // from
    DateBox *DBDateTimeEditEh2; // to
    DataGrid *DBGridTotal;
    ClientDataSet *ADOQryTotal;

    // " AND datediff('d',column,'from') <= 0" and the to-date condition, for
    // the boxes that hold a value.
    QString dateConditions(const QString &column) const;
    // " and column like '%value%' " and " and column = 'value' " (value
    // escaped), or nothing for an empty value. Pickers use them too.
    static QString likeCondition(const QString &column, const QString &value);
    static QString equalsCondition(const QString &column, const QString &value);

protected:
    virtual void ToolBtnQryClick() = 0;
    virtual void ToolBtnClearClick();
    virtual void ToolBtnBillClick();
    virtual void ToolBtnExcelClick();
    virtual void fillFilters() {}
    virtual int helpTopic() const { return 0; }
    // The document screen "单据" opens, and the key that finds the row.
    virtual Tfrmpattern_GDZC_Add *createDocumentScreen() { return nullptr; }
    virtual QString documentKeyColumn() const { return {}; }
    virtual QString title() const { return windowTitle(); }

    // The caption before the from-date ("日期：从" unless a screen says otherwise).
    void setDateLabel(const QString &text);
    // Where derived screens put their filter controls.
    QHBoxLayout *filterRow() const { return m_filters; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QHBoxLayout *m_filters;
    QLabel *m_dateLabel;
};
