#pragma once

#include "assetrequesttransitions.h"
#include "requestdocument.h"

class AssetLookup;
class QLineEdit;
class QToolButton;

// A request for one registered asset (change, disposal): the asset is
// chosen with the picker of available assets or by a typed barcode or asset
// number, and every save moves the request and its asset together, each
// statement expecting the row as this screen last saw it.
class AssetRequestDocument : public RequestDocument
{
    Q_OBJECT

public:
    AssetRequestDocument(const ApprovalTable &table, const AssetRequestTransitions &transitions, int approvalRight,
                         const QString &noStateText, QWidget *parent = nullptr);

    QString requestKey() const { return m_key; }
    // The asset the request names now, and the one stored with it.
    QString currentAsset() const { return m_currentAsset; }
    QString storedAsset() const { return m_storedAsset; }

protected:
    QLineEdit *assetNumber() const { return m_number; }
    QToolButton *assetButton() const { return m_assetButton; }
    QLineEdit *barcode() const { return m_barcode; }
    QLineEdit *typeName(int level) const { return m_types.value(level); }

    void setRequestKey(const QString &key) { m_key = key; }
    // Shown from the asset, never typed.
    void addReadOnly(QWidget *control);

    void ShowRecord() override;
    void ClearRecord() override;
    void EnterBrowseMode() override;
    void enterEditState() override;
    void lockForApproval() override;
    void WriteRecord(const QString &action) override;

    // The asset's own fields into the screen; an empty row empties them.
    virtual void takeAsset(const QVariantMap &asset);
    // The request's columns besides key, asset, state, approver, reply and registrant.
    virtual lifecycle::Assignments requestValues() const = 0;
    // What an approval writes into the asset besides its state.
    virtual lifecycle::Assignments approvedAssetValues() const { return {}; }

    // False (after `emptyMessage` or the no-asset message) unless an asset is chosen.
    bool requireAsset(const QString &emptyMessage);

private:
    void pickAsset();
    void assetFound(const QVariantMap &asset, QLineEdit *typed);
    // The statement on the request row, which must still name the stored asset.
    void applyToRequest(const lifecycle::Transition &transition, const lifecycle::Assignments &extra);
    // The state an asset is in before the request holds it, kept with the request.
    static QString assetStateBeforeHold(const QString &asset);
    // Lets the stored asset go back to the state it had before the request.
    void releaseStoredAsset();

    AssetRequestTransitions m_transitions;
    QString m_key;
    QString m_currentAsset;
    QString m_storedAsset;
    QString m_storedAssetState; // what the stored asset was before the request held it
    QLineEdit *m_number;
    QToolButton *m_assetButton;
    QLineEdit *m_barcode;
    QList<QLineEdit *> m_types;
    QList<QWidget *> m_readOnly;
    AssetLookup *m_numberLookup;
    AssetLookup *m_barcodeLookup;
};
