#include "assetlookup.h"

#include <QLineEdit>

#include "assetstates.h"
#include "clientdataset.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

AssetLookup::AssetLookup(QLineEdit *edit, const QString &column, QObject *parent)
    : QObject(parent), m_edit(edit), m_column(column)
{
    connect(edit, &QLineEdit::textEdited, this, [this] { m_changed = m_editing; });
    connect(edit, &QLineEdit::editingFinished, this, &AssetLookup::lookUp);
}

void AssetLookup::setEditing(bool editing)
{
    m_editing = editing;
    m_changed = false;
}

QString AssetLookup::sql(const QString &text) const
{
    QString sql = QStringLiteral("select * from T_ENTERPRISE where ") + m_column + QStringLiteral(" = '") + sqlEscape(text)
                  + QStringLiteral("' and ((N_STATE in ('") + assetstate::Unused + QStringLiteral("', '") + assetstate::InUse
                  + QStringLiteral("') and N_JIECHU = '") + assetstate::NotLent + QStringLiteral("')");
    if (!m_ownAsset.isEmpty())
        sql += QStringLiteral(" or N_ID = '") + sqlEscape(m_ownAsset) + u'\'';
    return sql + u')';
}

void AssetLookup::lookUp()
{
    if (!m_editing || !m_changed)
        return;
    m_changed = false;
    const QString text = m_edit->text().trimmed();
    if (text.isEmpty()) {
        emit found({});
        return;
    }
    ClientDataSet &query = dataModule().ADOQryComm;
    OpenSql(query, sql(text));
    emit found(query.isEmpty() ? QVariantMap() : query.rowMap());
}
