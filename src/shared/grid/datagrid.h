#pragma once

#include <QVariant>
#include <QWidget>

#include "gridcolumn.h"

class ClientDataSet;
class DataSetModel;
class GridFindBar;
class QHBoxLayout;
class QHeaderView;
class QModelIndex;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

// The grid of query, document and reference screens: declared columns over
// a ClientDataSet, title-click sorting, a footer strip and a find bar
// (Ctrl+F). The dataset's current row and the view's current row follow
// each other.
class DataGrid : public QWidget
{
    Q_OBJECT

public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const;
    QList<GridColumn> visibleColumns() const;
    void setDataSet(ClientDataSet *dataSet);
    ClientDataSet *dataSet() const;

    QTableView *view() const { return m_view; }
    // The grid never shrinks below this many rows (5 unless a screen
    // asks for more), so a layout cannot squeeze it to a sliver.
    void setMinimumRows(int rows);
    int minimumRows() const { return m_minimumRows; }
    // Whole rows the view shows at its present height.
    int visibleRowCapacity() const;
    DataSetModel *model() const { return m_model; }

    // Footer of a declared column (index into columns()).
    QString footerText(int column) const;
    // Selects the next row, in view order and wrapping around, whose shown
    // text contains the text (case-insensitive). column indexes columns();
    // -1 searches every visible column.
    bool findNext(const QString &text, int column = -1);
    void showFindBar();

    // Visible captions and every dataset row as plain values (yes/no as
    // shown), in dataset order: what a spreadsheet export writes.
    QStringList visibleCaptions() const;
    QList<QStringList> visibleRowsAsText() const;
    // The visible columns' rows as typed values (DataSetModel::exportValue)
    // in the order and filter the view shows them now.
    QList<QVariantList> visibleRowsInViewOrder() const;
    // The footer under the visible columns as typed values, "合计" in the
    // first column when that one has no footer of its own; empty when the
    // grid has no footer.
    QVariantList visibleFooterValues() const;

signals:
    void rowActivated(int dataSetRow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyMinimumHeight();
    void fitFooterHeight();
    void applyColumns();
    void fitColumns();
    int contentWidth(int column) const;
    void updateFooter();
    void alignFooter();
    void followDataSet(int row);
    void followView(const QModelIndex &current);
    void activate(const QModelIndex &index);
    int dataSetRowOf(const QModelIndex &proxyIndex) const;

    DataSetModel *m_model;
    QSortFilterProxyModel *m_proxy;
    QTableView *m_view;
    QWidget *m_footerStrip;
    QHBoxLayout *m_footerLayout;
    QHeaderView *m_footer;
    QStandardItemModel *m_footerModel;
    GridFindBar *m_findBar;
    bool m_following = false;
    int m_minimumRows = 0;
};
