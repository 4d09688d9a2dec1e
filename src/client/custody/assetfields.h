#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QVariantMap>

class AssetLookup;
class ClientDataSet;
class QLineEdit;
class QToolButton;
class QWidget;

// The asset block of an upkeep document: bar code (looked up as typed),
// asset number with its "..." picker of available assets, and the asset's
// categories (and supplier) for display. Holds the chosen asset's key.
class AssetFields : public QObject
{
    Q_OBJECT

public:
    AssetFields(QWidget *panel, bool withSupplier);

    QLineEdit *EditTiaoXingMa;
    QLineEdit *EditCode;
    QToolButton *BtnAsset;
    QLineEdit *EditLB;
    QLineEdit *EditZL;
    QLineEdit *EditXL;
    QLineEdit *EditSupplier = nullptr;
    AssetLookup *lookup() const { return m_lookup; }

    // Captions and controls in screen order, for the screen's grid.
    QList<QPair<QString, QWidget *>> cells(const QString &codeCaption) const;

    QString key() const { return m_key; }
    // The asset of the current row of a browse set, by its key column.
    void load(const ClientDataSet &row, const QString &keyColumn);
    void clear();
    // While editing the bar code and "..." work; `ownAsset` stays findable.
    void setEditing(bool editing, const QString &ownAsset = {});
    // An asset row as the picker and the lookup return it.
    void take(const QVariantMap &asset);
    void pick();

signals:
    void chosen(const QVariantMap &asset);
    void cleared();

private:
    void forget();

    QWidget *m_panel;
    AssetLookup *m_lookup;
    QString m_key;
};
