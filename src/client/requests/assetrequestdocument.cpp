/*
 * Shared screen logic for a request that names one asset. It binds the asset number, barcode and
 * three type fields, and lets the asset be picked or looked up. It tracks two ids: the asset
 * stored with the request (m_storedAsset, set by ShowRecord) and the asset it names now
 * (m_currentAsset, set by takeAsset). WriteRecord turns a delete, insert or update into statements
 * on the request row and on the asset; on delete and update the request-row statement also
 * requires the stored asset. When a request moves to another asset, the old asset is released and
 * the new one is held.
 */
#include "assetrequestdocument.h"

#include <QLineEdit>
#include <QToolButton>

#include "assetlookup.h"
#include "assetstates.h"
#include "clientdataset.h"
#include "insertstatement.h"
#include "loginvalues.h"
#include "operationlog.h"
#include "pickers.h"
#include "prompt.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

namespace {

// The asset's state before a request held it; requests stored before it was
// kept give nothing, and their asset goes back to 未使用.
const QString PriorStateColumn = QStringLiteral("N_ZC_STATE_Old");

} // namespace

AssetRequestDocument::AssetRequestDocument(const ApprovalTable &table, const AssetRequestTransitions &transitions,
                                           int approvalRight, const QString &noStateText, QWidget *parent)
    : RequestDocument(table, approvalRight, noStateText, parent),
      m_transitions(transitions),
      m_number(new QLineEdit(Panel2())),
      m_assetButton(new QToolButton(Panel2())),
      m_barcode(new QLineEdit(Panel2())),
      m_numberLookup(new AssetLookup(m_number, QStringLiteral("N_M_ID"), this)),
      m_barcodeLookup(new AssetLookup(m_barcode, QStringLiteral("N_TX_NUM"), this))
{
    m_assetButton->setText(QStringLiteral("..."));
    // Three type fields, indexed 0 to 2 by typeName, and bound below to N_LB_ID, N_ZL_ID and
    // N_XL_ID.
    for (int i = 0; i < 3; ++i)
        m_types.append(new QLineEdit(Panel2()));
    FieldBindings &f = fields();
    f.bind(QStringLiteral("N_M_ID"), m_number);
    f.bind(QStringLiteral("N_TX_NUM"), m_barcode);
    f.bind(QStringLiteral("N_LB_ID"), m_types[0]);
    f.bind(QStringLiteral("N_ZL_ID"), m_types[1]);
    f.bind(QStringLiteral("N_XL_ID"), m_types[2]);
    f.addControl(m_assetButton);
    // The type fields are only ever filled from the asset; enterEditState makes them read-only.
    for (QLineEdit *type : std::as_const(m_types))
        addReadOnly(type);
    connect(m_assetButton, &QToolButton::clicked, this, &AssetRequestDocument::pickAsset);
    // Both lookups report to assetFound along with the edit that was typed into, so a miss can put
    // back that edit's text. notFound passes an empty map, which clears the asset.
    connect(m_numberLookup, &AssetLookup::found, this, [this](const QVariantMap &asset) { assetFound(asset, m_number); });
    connect(m_barcodeLookup, &AssetLookup::found, this, [this](const QVariantMap &asset) { assetFound(asset, m_barcode); });
    connect(m_numberLookup, &AssetLookup::notFound, this, [this] { assetFound({}, m_number); });
    connect(m_barcodeLookup, &AssetLookup::notFound, this, [this] { assetFound({}, m_barcode); });
}

void AssetRequestDocument::addReadOnly(QWidget *control)
{
    m_readOnly.append(control);
}

void AssetRequestDocument::ShowRecord()
{
    RequestDocument::ShowRecord();
    const ClientDataSet &row = browseSet();
    if (row.isEmpty())
        return;
    m_key = row.text(approvalTable().keyColumn);
    m_storedAsset = row.text(QStringLiteral("N_ZC_ID"));
    m_storedAssetState = row.text(PriorStateColumn);
    // Right after a row is shown, both ids are equal. WriteRecord treats a difference between them
    // as the request moving to another asset.
    m_currentAsset = m_storedAsset;
    setStatusText(1, QStringLiteral("制单人:") + row.text(QStringLiteral("N_REG_NAME")));
    setStatusText(2, QStringLiteral("制单日期:") + row.text(QStringLiteral("D_REG_DATE")));
}

void AssetRequestDocument::ClearRecord()
{
    RequestDocument::ClearRecord();
    // Clearing every id means an insert starts with no stored asset and no stored prior state.
    m_key.clear();
    m_storedAsset.clear();
    m_storedAssetState.clear();
    m_currentAsset.clear();
    setStatusText(1, QStringLiteral("制单人:"));
    setStatusText(2, QStringLiteral("制单日期:"));
}

void AssetRequestDocument::EnterBrowseMode()
{
    RequestDocument::EnterBrowseMode();
    // The lookups are switched on only in enterEditState; browse mode and approval switch them
    // off.
    m_numberLookup->setEditing(false);
    m_barcodeLookup->setEditing(false);
}

void AssetRequestDocument::enterEditState()
{
    RequestDocument::enterEditState();
    // Line edits are made read-only, which keeps their text visible and selectable; any other
    // control is disabled instead.
    for (QWidget *control : std::as_const(m_readOnly)) {
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->setReadOnly(true);
        else
            control->setEnabled(false);
    }
    // The request's own asset is held by it, so it is not available, yet stays valid.
    m_numberLookup->setOwnAsset(m_storedAsset);
    m_barcodeLookup->setOwnAsset(m_storedAsset);
    m_numberLookup->setEditing(true);
    m_barcodeLookup->setEditing(true);
}

void AssetRequestDocument::lockForApproval()
{
    // During approval, typed numbers and barcodes no longer look up an asset.
    RequestDocument::lockForApproval();
    m_numberLookup->setEditing(false);
    m_barcodeLookup->setEditing(false);
}

void AssetRequestDocument::pickAsset()
{
    // When pick yields nothing, the screen is left as it was.
    if (const auto asset = pickers::pick(pickers::AvailableAsset, this))
        takeAsset(*asset);
}

void AssetRequestDocument::assetFound(const QVariantMap &asset, QLineEdit *typed)
{
    // The request's own asset found again: what the request keeps about it
    // (its cost, its former department) stays as stored.
    if (!asset.isEmpty() && asset.value(QStringLiteral("N_ID")).toString() == m_currentAsset)
        return;
    const QString text = typed->text();
    // For example, an unknown number clears every asset field, including the edit that was typed
    // into; that text is then put back. m_currentAsset stays empty, so requireAsset refuses the
    // request.
    takeAsset(asset);
    // What the user typed stays, so a miss can be corrected.
    if (asset.isEmpty())
        typed->setText(text);
}

void AssetRequestDocument::takeAsset(const QVariantMap &asset)
{
    // A column that is absent reads as an empty string, so an empty map blanks every field and
    // m_currentAsset.
    const auto value = [&asset](const char *column) { return asset.value(QString::fromLatin1(column)).toString(); };
    m_currentAsset = value("N_ID");
    m_number->setText(value("N_M_ID"));
    m_barcode->setText(value("N_TX_NUM"));
    m_types[0]->setText(value("N_LB_ID"));
    m_types[1]->setText(value("N_ZL_ID"));
    m_types[2]->setText(value("N_XL_ID"));
}

bool AssetRequestDocument::requireAsset(const QString &emptyMessage)
{
    // There are two checks. An empty number shows emptyMessage through require. A number that
    // matched no asset shows the no-asset message and returns focus to the number.
    if (!require(m_number, emptyMessage))
        return false;
    if (!m_currentAsset.isEmpty())
        return true;
    inform(this, QStringLiteral("没有找到可用的资产，请重新选择！"));
    m_number->setFocus();
    return false;
}

void AssetRequestDocument::applyToRequest(const lifecycle::Transition &transition, const lifecycle::Assignments &extra)
{
    // The extra N_ZC_ID test makes the statement miss when the row no longer names the stored
    // asset; expectOneRow is given DocumentChangedMessage for that case.
    lifecycle::expectOneRow(dataModule().ADOQryComm,
                            lifecycle::statement(transition, m_key, extra) + QStringLiteral(" and N_ZC_ID = '")
                                + sqlEscape(m_storedAsset) + u'\'',
                            lifecycle::DocumentChangedMessage);
}

QString AssetRequestDocument::assetStateBeforeHold(const QString &asset)
{
    ClientDataSet state(&dataModule().SocketConnection1, loginValues().CurProvider);
    // Reads the asset's N_STATE as it is now, before any hold by this request changes it.
    OpenSql(state, QStringLiteral("select N_STATE from T_ENTERPRISE where N_ID = ") + sqlQuoted(asset));
    return state.text(QStringLiteral("N_STATE"));
}

void AssetRequestDocument::releaseStoredAsset()
{
    // The release is a copy, so replacing its N_STATE affects this call only. For example, a
    // stored 使用中 listed in assetstate::Available is written back; an empty stored state keeps the
    // release's own 未使用.
    lifecycle::Transition release = m_transitions.release;
    // Only an available state is given back; the hold's guard saw one.
    if (assetstate::Available.contains(m_storedAssetState))
        release.becomes = {{QStringLiteral("N_STATE"), m_storedAssetState}};
    lifecycle::apply(dataModule().ADOQryComm, release, m_storedAsset);
}

void AssetRequestDocument::WriteRecord(const QString &action)
{
    using namespace lifecycle;
    ClientDataSet &comm = dataModule().ADOQryComm;
    const ApprovalTable &table = approvalTable();
    // Delete removes the pending row only while it still names the stored asset, and then releases
    // that asset.
    if (action == u"delete") {
        expectOneRow(comm, table.deletePendingSql(m_key) + QStringLiteral(" and N_ZC_ID = '") + sqlEscape(m_storedAsset) + u'\'',
                     DocumentChangedMessage);
        releaseStoredAsset();
        return;
    }
    const LoginValues &login = loginValues();
    // One server date serves the registrant date and N_SH_DATE alike.
    const QString today = ServerDate(QStringLiteral("Date"));
    const Assignments registrant = {{QStringLiteral("D_REG_DATE"), today},
                                    {QStringLiteral("N_REG_ID_FK"), login.CurUserCode},
                                    {QStringLiteral("N_REG_NAME"), login.CurUserName}};
    if (action == u"insert") {
        // The prior state is read before the asset transition runs. The request row is inserted
        // first, and the asset is moved after it.
        Assignments row = {{table.keyColumn, m_key},
                           {QStringLiteral("N_ZC_ID"), m_currentAsset},
                           {table.stateColumn, newState()},
                           {PriorStateColumn, assetStateBeforeHold(m_currentAsset)}};
        row += requestValues();
        // A ticked request is approved at entry, so the asset goes straight from available to
        // approved; otherwise the asset is held.
        if (ticked())
            row += approvalValuesOnInsert() + Assignments{{QStringLiteral("N_SH_DATE"), today}};
        ExecSql(comm, insertStatement(table.table, row + registrant));
        if (ticked())
            apply(comm, m_transitions.approveAtEntry, m_currentAsset, approvedAssetValues());
        else
            apply(comm, m_transitions.holdAsset, m_currentAsset);
        return;
    }
    // An update always rewrites the registrant and N_SH_DATE.
    Assignments written = registrant + Assignments{{QStringLiteral("N_SH_DATE"), today}};
    // A verdict leaves what the request asks as stored: its fields are not the approver's.
    if (!inApproval())
        written = Assignments{{QStringLiteral("N_ZC_ID"), m_currentAsset}} + requestValues() + written;
    // For example, with stored asset A and current asset B: the request row gets B along with B's
    // prior state, then A is released to its own stored prior state, and B is held.
    const bool moved = m_currentAsset != m_storedAsset;
    if (moved)
        written += Assignments{{PriorStateColumn, assetStateBeforeHold(m_currentAsset)}};
    applyToRequest(updateTransition(), written);
    if (moved) {
        releaseStoredAsset();
        apply(comm, m_transitions.holdAsset, m_currentAsset);
    }
    // A verdict moves the current asset from held to approved, together with approvedAssetValues,
    // or to the rejection state. Any other case leaves the asset held.
    if (inApproval() && verdict() == requeststate::Approved)
        apply(comm, m_transitions.approve, m_currentAsset, approvedAssetValues());
    else if (inApproval() && verdict() == requeststate::Rejected)
        apply(comm, m_transitions.reject, m_currentAsset);
}
