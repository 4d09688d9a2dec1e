/*
 * Registers the reference screens with the screen registry under their menu captions, and
 * registers the department and supplier pickers. The three dictionary screens share the
 * TFrmGDZCSet class and differ only by a DictionaryKind. Each picker runs modally and then reads
 * the choice from DialogOK and the row its dataset has as current.
 */
#include "referencescreens.h"

#include "loginvalues.h"
#include "pickers.h"
#include "screenregistry.h"
#include "tfrmdatamodule.h"
#include "tfrmgdzcgyshang.h"
#include "tfrmgdzcset.h"
#include "tfrmgdzctype.h"
#include "tfrmselect_depart.h"
#include "tfrmselect_gdzcgyshang.h"
#include "tfrmset_depart.h"

namespace {

// The chosen row, when the picker was closed with a choice and found one.
std::optional<QVariantMap> chosenRow(const ClientDataSet &row)
{
    // DialogOK is cleared on every read, so a picker closed without a choice never sees an earlier
    // picker's choice.
    LoginValues &login = loginValues();
    const bool chosen = login.DialogOK;
    login.DialogOK = false;
    if (!chosen || row.isEmpty() || row.currentRow() < 0)
        return std::nullopt;
    QVariantMap fields;
    // Copies every column of the current row into a map keyed by column name.
    for (const Column &column : row.columns())
        fields.insert(column.name, row.value(column.name));
    return fields;
}

} // namespace

void registerReferenceScreens(ScreenRegistry &registry)
{
    registry.add(QStringLiteral("资产类型设置"), [](QWidget *parent) { return new TFrmGDZCType(parent); });
    registry.add(QStringLiteral("部门设置"), [](QWidget *parent) { return new TfrmSet_Depart(parent); });
    const DictionaryKind kinds[] = {
        {QStringLiteral("位置管理"), QStringLiteral("位置名称"), QStringLiteral("22"), 1132},
        {QStringLiteral("来源管理"), QStringLiteral("来源名称"), QStringLiteral("23"), 1131},
        {QStringLiteral("用途管理"), QStringLiteral("用途名称"), QStringLiteral("24"), 1133},
    };
    for (const DictionaryKind &kind : kinds)
        registry.add(kind.caption, [kind](QWidget *parent) { return new TFrmGDZCSet(kind, parent); });
    registry.add(QStringLiteral("供应商管理"), [](QWidget *parent) { return new TFrmGDZCGYShang(parent); });

    pickers::add(pickers::Department, [](QWidget *parent) {
        TfrmSelect_Depart picker(parent);
        picker.exec();
        // The department picker leaves its choice in the shared ADOQryComm; the supplier picker
        // keeps it in its own dataset, which is read while the picker is still alive.
        return chosenRow(dataModule().ADOQryComm);
    });
    pickers::add(pickers::Supplier, [](QWidget *parent) {
        TFrmselect_GDZCGYShang picker(parent);
        picker.exec();
        return chosenRow(picker.dataSet());
    });
}
