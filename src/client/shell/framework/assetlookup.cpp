#include "assetlookup.h"

#include <QLineEdit>

#include "assetstates.h"
#include "clientdataset.h"
#include "sqlroutines.h"
#include "tfrmdatamodule.h"

AssetLookup::AssetLookup(QLineEdit *barcode, QObject *parent)
    : QObject(parent), m_barcode(barcode)
{
    connect(barcode, &QLineEdit::textEdited, this, [this] { m_changed = m_editing; });
    connect(barcode, &QLineEdit::editingFinished, this, [this] {
        if (m_changed)
            lookUp();
    });
}

void AssetLookup::setEditing(bool editing)
{
    m_editing = editing;
    m_changed = false;
}

QString AssetLookup::sql(const QString &barcode) const
{
    QString free = QStringLiteral("(T_ENTERPRISE.N_STATE in ('") + assetstate::Unused + QStringLiteral("','")
                   + assetstate::InUse + QStringLiteral("') and T_ENTERPRISE.N_JIECHU = '") + assetstate::NotLent
                   + QStringLiteral("')");
    if (!m_ownAsset.isEmpty())
        free = u'(' + free + QStringLiteral(" or T_ENTERPRISE.N_ID = '") + sqlEscape(m_ownAsset) + QStringLiteral("')");
    return QStringLiteral("select T_ENTERPRISE.*, T_ZC_GONGYINGS.N_GYS_NAME, T_ZC_GONGYINGS.N_STATE as N_GYS_STATE "
                          "from T_ENTERPRISE left join T_ZC_GONGYINGS on T_ENTERPRISE.N_TONGYSHANG = T_ZC_GONGYINGS.N_GYS_ID "
                          "where ")
           + free + QStringLiteral(" and T_ENTERPRISE.N_TX_NUM = '") + sqlEscape(barcode.trimmed())
           + QStringLiteral("' order by T_ENTERPRISE.N_ID");
}

void AssetLookup::lookUp()
{
    m_changed = false;
    if (!m_editing || m_barcode->text().trimmed().isEmpty())
        return;
    ClientDataSet &query = dataModule().ADOQryComm;
    OpenSql(query, sql(m_barcode->text()));
    if (query.isEmpty())
        emit notFound();
    else
        emit found(query.rowMap());
}
