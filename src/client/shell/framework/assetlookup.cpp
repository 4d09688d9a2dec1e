#include "assetlookup.h"

#include <QLineEdit>

AssetLookup::AssetLookup(QLineEdit *field, Finder finder, Editing editing, QObject *parent)
    : QObject(parent), m_field(field), m_finder(std::move(finder)), m_editing(std::move(editing))
{
    // textEdited fires for the user's typing only, never for setText.
    connect(m_field, &QLineEdit::textEdited, this, [this] { m_pending = true; });
    connect(m_field, &QLineEdit::editingFinished, this, &AssetLookup::settle);
}

void AssetLookup::settle()
{
    if (!m_pending || !m_editing())
        return;
    m_pending = false;
    const QString barcode = m_field->text().trimmed();
    if (barcode.isEmpty())
        return;
    if (const std::optional<QVariantMap> row = m_finder(barcode))
        emit found(*row);
    else
        emit notFound(barcode);
}
