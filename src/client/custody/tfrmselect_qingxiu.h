#pragma once

#include <QVariantMap>

#include "tfrmpattern_gdzc_qry.h"

// Picks the repair request an overhaul takes up: only requests no overhaul
// has taken up yet, whose asset is still under repair and not lent.
// "单据" shows the selected request on its own screen.
class TfrmSelect_QingXiu : public TfrmPattern_GDZC_Qry
{
    Q_OBJECT

public:
    explicit TfrmSelect_QingXiu(QWidget *parent = nullptr);

    QToolButton *ToolBtnChoose; // "选择"
    QString querySql() const;
    QVariantMap chosenRow() const;
    void choose();

signals:
    // The request's own screen, opened by "单据", has closed; it used the
    // shared browse set.
    void documentClosed();

protected:
    void ToolBtnQryClick() override;
    void ToolBtnBillClick() override;
    void ToolBtnExcelClick() override { choose(); }
    Tfrmpattern_GDZC_Add *createDocumentScreen() override;
    QString documentKeyColumn() const override { return QStringLiteral("N_SQXL_ID"); }
};
