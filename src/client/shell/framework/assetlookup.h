#pragma once

#include <QObject>
#include <QVariantMap>

class QLineEdit;

// The barcode field of a document screen: finds the asset whose bar code
// the user typed. It runs only while the screen edits, only after the user
// changed the text, and finds only assets free to start a document, plus
// the document's own asset when it is being modified. A text the user
// changes after a pick is looked up again; no match says so (notFound).
class AssetLookup : public QObject
{
    Q_OBJECT

public:
    explicit AssetLookup(QLineEdit *barcode, QObject *parent = nullptr);

    // Edit state on or off; leaving it forgets any pending change.
    void setEditing(bool editing);
    // The asset the document already holds (empty for a new document).
    void setOwnAsset(const QString &assetKey) { m_ownAsset = assetKey; }

    // The lookup statement: the asset with its supplier's name and state.
    QString sql(const QString &barcode) const;
    // Runs the lookup now for the field's text, as leaving the field does.
    void lookUp();

signals:
    void found(const QVariantMap &asset);
    void notFound();

private:
    QLineEdit *m_barcode;
    QString m_ownAsset;
    bool m_editing = false;
    bool m_changed = false;
};
