#pragma once

#include <QObject>
#include <QVariantMap>

#include <functional>
#include <optional>

class QLineEdit;

// The bar-code (or asset-number) field of a document screen. When the user
// has changed the text and leaves the field (or the screen saves), the text
// is looked up and the screen takes the row found, or forgets what the field
// named before: a changed text is never left unresolved, and text the screen
// puts there itself (a shown document, a pick) is never looked up. It runs
// only while the screen edits. By default it finds available assets, plus
// the document's own asset while that is being modified. A text that finds
// nothing is said at once, not left to a later "资产编号不能为空！".
class AssetLookup : public QObject
{
    Q_OBJECT

public:
    // The row for a trimmed text, or nothing.
    using Finder = std::function<std::optional<QVariantMap>(const QString &text)>;
    // Whether the screen is in its edit state.
    using Editing = std::function<bool()>;

    // Available assets whose `column` (N_TX_NUM or N_M_ID) equals the text;
    // the screen tells the edit state with setEditing().
    explicit AssetLookup(QLineEdit *field, const QString &column = QStringLiteral("N_TX_NUM"), QObject *parent = nullptr);
    // The screen's own rows (a lending by its asset's bar code ...).
    AssetLookup(QLineEdit *field, Finder finder, Editing editing, QObject *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    // Edit state on or off; either way a pending change is forgotten.
    void setEditing(bool editing);
    // The asset the document already holds (empty for a new document).
    void setOwnAsset(const QString &assetKey) { m_ownAsset = assetKey; }
    // The default finder's statement.
    QString sql(const QString &text) const;

    // True while the user's change has not been looked up yet.
    bool isPending() const { return m_pending; }
    // The screen set the text itself: nothing to look up.
    void markSettled() { m_pending = false; }
    // Looks up a pending change now, as leaving the field does. False when
    // the typed text found nothing (the user has been told).
    bool settle();
    // What a text that finds nothing is told ("没有找到该条形码的资产！" for a
    // bar code, "没有找到该编号的资产！" for an asset number).
    QString notFoundMessage() const { return m_notFoundMessage; }
    void setNotFoundMessage(const QString &message) { m_notFoundMessage = message; }

signals:
    void found(const QVariantMap &row);
    // Nothing matched, or the text was emptied: the field names no row.
    void notFound(const QString &text);

private:
    bool lookUp();
    std::optional<QVariantMap> findAsset(const QString &text) const;

    QLineEdit *m_field;
    QString m_column;
    Finder m_finder;
    Editing m_editingTest;
    QString m_ownAsset;
    QString m_notFoundMessage;
    bool m_editing = false;
    bool m_pending = false;
};
