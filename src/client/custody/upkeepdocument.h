#pragma once

#include <functional>

#include "tfrmpattern_gdzc_add.h"

class AssetFields;
class ClientDataSet;
class PrintMenu;
class QGridLayout;
class QLabel;
class RowHistory;

// What the repair request, maintenance and overhaul screens share: the
// number and state header, the asset block, the print menu over their
// layout, the registration panels, the edit state, "完成" as one
// transaction of conditional statements, and the document's 变动记录
// beside its fields.
class UpkeepDocument : public Tfrmpattern_GDZC_Add
{
    Q_OBJECT

public:
    UpkeepDocument(const QString &caption, const QString &layout, bool withSupplier, QWidget *parent = nullptr);
    ~UpkeepDocument() override;

    QLabel *LabelNo;    // "单号：" + number
    QLabel *LabelState; // the document's state, at the right
    AssetFields *assets() const { return m_assets; }
    QString number() const { return m_number; }
    // The asset of the document as stored (empty for a new one).
    QString storedAsset() const { return m_storedAsset; }
    PrintMenu *printMenu() const { return m_print; }
    RowHistory *changes() const { return m_changes; } // 变动记录

    static const QString CompleteQuestion;
    static const QString CompleteFailed;

protected:
    void EnterBrowseMode() override;
    void ShowRecord() override;
    void ClearRecord() override;
    void printPreview() override;
    void modifyPrintFormat() override;
    void restorePrintFormat() override;

    // Fields and the asset block editable; the asset block keeps the
    // stored asset findable while modifying.
    virtual void enterEditState();
    // Number, stored asset and the registration panels from the browse row.
    void showStored(const QString &numberColumn, const QString &assetColumn);
    void setNumber(const QString &number, bool shown);
    // The screen's grid: the asset block first, then `cells`.
    QGridLayout *layOut(const QString &codeCaption, const QList<QPair<QString, QWidget *>> &cells);

    // "insert into table(columns) Values(...)" with every value escaped.
    static QString insertSql(const QString &table, const QList<QPair<QString, QString>> &values);

    // Asks, then runs `statements` in one transaction; reopens at the
    // number when they went through. True when completed.
    bool complete(const QString &keyColumn, const std::function<void(ClientDataSet &)> &statements);

private:
    AssetFields *m_assets;
    PrintMenu *m_print;
    RowHistory *m_changes;
    QString m_number;
    QString m_storedAsset;
    bool m_showNumber = true;
};
