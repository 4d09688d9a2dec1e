#pragma once

#include <QObject>
#include <QVariantMap>

#include <functional>
#include <optional>

class QLineEdit;

// The bar-code field of a document screen: when the user has changed the
// text and leaves the field (or saves), the screen's finder looks the text
// up, and the screen takes the row it found. Text the screen puts there
// itself (a shown document, a pick) is never looked up, and a changed text
// is never left unresolved.
class AssetLookup : public QObject
{
    Q_OBJECT

public:
    // The row for a trimmed bar code, or nothing. The finder decides which
    // rows are valid (available assets, the document's own asset ...).
    using Finder = std::function<std::optional<QVariantMap>(const QString &barcode)>;
    // Whether the screen is in its edit state.
    using Editing = std::function<bool()>;

    AssetLookup(QLineEdit *field, Finder finder, Editing editing, QObject *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    // True while the user's change has not been looked up yet.
    bool isPending() const { return m_pending; }
    // The screen set the text itself: nothing to look up.
    void markSettled() { m_pending = false; }
    // Looks up a pending change now (before saving); an empty text is left alone.
    void settle();

signals:
    void found(const QVariantMap &row);
    void notFound(const QString &barcode);

private:
    QLineEdit *m_field;
    Finder m_finder;
    Editing m_editing;
    bool m_pending = false;
};
