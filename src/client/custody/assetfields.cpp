/*
 * Builds and fills the asset block of an upkeep document. It holds a bar-code field watched by an
 * AssetLookup, a read-only asset number with a "..." picker, three read-only category fields and,
 * when the screen asks for it, a supplier field. Choosing an asset through the picker (pick) or
 * through the lookup's found signal ends in take. take records the asset key, fills every field
 * and emits chosen. load fills the same fields from a browse row and emits nothing. When the
 * lookup reports notFound, everything except the typed bar code is emptied and cleared is emitted.
 * setEditing switches the bar code, the button and the lookup together.
 */
#include "assetfields.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "assetlookup.h"
#include "fieldgrid.h"
#include "assetstates.h"
#include "clientdataset.h"
#include "pickers.h"

namespace {

// Adds a marker to the supplier name only when the supplier's state equals assetstate::Deleted, so
// a document that refers to a removed supplier still shows it as such; any other state shows the
// name unchanged.
QString supplierName(const QString &name, const QString &supplierState)
{
    return supplierState == assetstate::Deleted ? name + QStringLiteral("(已删除)") : name;
}

} // namespace

AssetFields::AssetFields(QWidget *panel, bool withSupplier)
    : QObject(panel),
      EditTiaoXingMa(new QLineEdit(panel)),
      EditCode(new QLineEdit(panel)),
      BtnAsset(new QToolButton(panel)),
      EditLB(new QLineEdit(panel)),
      EditZL(new QLineEdit(panel)),
      EditXL(new QLineEdit(panel)),
      m_panel(panel),
      m_lookup(new AssetLookup(EditTiaoXingMa, QStringLiteral("N_TX_NUM"), this))
{
    BtnAsset->setText(QStringLiteral("..."));
    // The supplier field exists only for screens that ask for it and otherwise stays null, which
    // is why each later use checks it first.
    if (withSupplier)
        EditSupplier = new QLineEdit(panel);
    for (QLineEdit *display : {EditCode, EditLB, EditZL, EditXL, EditSupplier}) {
        if (display)
            display->setReadOnly(true);
    }
    connect(BtnAsset, &QToolButton::clicked, this, &AssetFields::pick);
    connect(m_lookup, &AssetLookup::found, this, &AssetFields::take);
    // forget keeps the typed bar code so the user can correct it, but drops the key and the
    // previous asset's data so they cannot be saved with the wrong code.
    connect(m_lookup, &AssetLookup::notFound, this, [this] {
        forget();
        emit cleared();
    });
    // Starts read-only, as in browsing, with the lookup told the same.
    setEditing(false);
}

QList<QPair<QString, QWidget *>> AssetFields::cells(const QString &codeCaption) const
{
    QList<QPair<QString, QWidget *>> list = {
        {QStringLiteral("条形码："), EditTiaoXingMa},
        {codeCaption, fieldWithButton(m_panel, EditCode, BtnAsset)},
        {QStringLiteral("类别名称："), EditLB},
        {QStringLiteral("子类名称："), EditZL},
        {QStringLiteral("小类名称："), EditXL},
    };
    if (EditSupplier)
        list.append({QStringLiteral("供应商："), EditSupplier});
    return list;
}

void AssetFields::load(const ClientDataSet &row, const QString &keyColumn)
{
    // Unlike take, this emits no chosen signal, so showing a stored row does not set off the
    // screen's reactions to a newly chosen asset.
    m_key = row.text(keyColumn);
    EditTiaoXingMa->setText(row.text(QStringLiteral("N_TX_NUM")));
    EditCode->setText(row.text(QStringLiteral("N_M_ID")));
    EditLB->setText(row.text(QStringLiteral("N_LB_ID")));
    EditZL->setText(row.text(QStringLiteral("N_ZL_ID")));
    EditXL->setText(row.text(QStringLiteral("N_XL_ID")));
    if (EditSupplier)
        EditSupplier->setText(supplierName(row.text(QStringLiteral("N_GYS_NAME")), row.text(QStringLiteral("N_GYS_STATE"))));
}

void AssetFields::take(const QVariantMap &asset)
{
    m_key = asset.value(QStringLiteral("N_ID")).toString();
    EditTiaoXingMa->setText(asset.value(QStringLiteral("N_TX_NUM")).toString());
    EditCode->setText(asset.value(QStringLiteral("N_M_ID")).toString());
    EditLB->setText(asset.value(QStringLiteral("N_LB_ID")).toString());
    EditZL->setText(asset.value(QStringLiteral("N_ZL_ID")).toString());
    EditXL->setText(asset.value(QStringLiteral("N_XL_ID")).toString());
    if (EditSupplier)
        EditSupplier->setText(supplierName(asset.value(QStringLiteral("N_GYS_NAME")).toString(),
                                           asset.value(QStringLiteral("N_GYS_STATE")).toString()));
    emit chosen(asset);
}

void AssetFields::pick()
{
    // A cancelled picker returns no value, and the block keeps what it had.
    if (const auto asset = pickers::pick(pickers::AvailableAsset, m_panel->window()))
        take(*asset);
}

void AssetFields::forget()
{
    m_key.clear();
    for (QLineEdit *display : {EditCode, EditLB, EditZL, EditXL, EditSupplier}) {
        if (display)
            display->clear();
    }
}

void AssetFields::clear()
{
    forget();
    EditTiaoXingMa->clear();
}

void AssetFields::setEditing(bool editing, const QString &ownAsset)
{
    EditTiaoXingMa->setReadOnly(!editing);
    BtnAsset->setEnabled(editing);
    // The own asset is handed to the lookup only while editing; in browse mode it is reset to an
    // empty string.
    m_lookup->setOwnAsset(editing ? ownAsset : QString());
    m_lookup->setEditing(editing);
}
