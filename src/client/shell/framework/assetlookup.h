#pragma once

#include <QObject>
#include <QVariantMap>

class QLineEdit;

// Finds the asset a document names by a typed barcode or asset number.
// It runs only while the screen edits, only when the user changed the text
// (a picked asset or a shown document is never looked up again), and finds
// only available assets; the document's own asset stays valid while it is
// being modified. Whatever it finds, or that it found nothing, is reported,
// so a screen never keeps an asset that no longer matches its text.
class AssetLookup : public QObject
{
    Q_OBJECT

public:
    // `column` is N_TX_NUM (barcode) or N_M_ID (asset number).
    AssetLookup(QLineEdit *edit, const QString &column, QObject *parent = nullptr);

    void setEditing(bool editing);
    // The asset of the document being modified (empty for a new document).
    void setOwnAsset(const QString &assetKey) { m_ownAsset = assetKey; }

    // The lookup's statement for `text`.
    QString sql(const QString &text) const;

signals:
    // The whole T_ENTERPRISE row; an empty map when nothing matched.
    void found(const QVariantMap &asset);

private:
    void lookUp();

    QLineEdit *m_edit;
    QString m_column;
    QString m_ownAsset;
    bool m_editing = false;
    bool m_changed = false;
};
