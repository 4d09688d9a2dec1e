#include "scancounter.h"

#include "assetstates.h"
#include "clientdataset.h"
#include "sqlroutines.h"
#include "stocktakelines.h"
#include "tfrmdatamodule.h"

namespace {

// The most particular type name, then the configuration: how people name
// an asset when they see it.
QString assetName(const ClientDataSet &asset)
{
    QString name;
    for (const char *column : {"N_XL_ID", "N_ZL_ID", "N_LB_ID"}) {
        name = asset.text(QString::fromLatin1(column)).trimmed();
        if (!name.isEmpty())
            break;
    }
    const QString configuration = asset.text(QStringLiteral("N_PEIZHIE")).trimmed();
    if (!configuration.isEmpty())
        name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + configuration;
    return name;
}

// A barcode first, an asset number second; of several assets sharing it,
// one still on the books.
QString lookupSql(const QString &code)
{
    const QString quoted = u'\'' + sqlEscape(code) + u'\'';
    return QStringLiteral("select N_ID,N_M_ID,N_TX_NUM,N_LB_ID,N_ZL_ID,N_XL_ID,N_PEIZHIE,N_BUMEN,N_STATE from T_ENTERPRISE "
                          "where N_TX_NUM = ") + quoted + QStringLiteral(" or N_M_ID = ") + quoted
           + QStringLiteral(" order by case when N_TX_NUM = ") + quoted
           + QStringLiteral(" then 0 else 1 end, case when N_STATE = '") + sqlEscape(assetstate::Disposed)
           + QStringLiteral("' or N_STATE = '") + sqlEscape(assetstate::Deleted) + QStringLiteral("' then 1 else 0 end, N_ID");
}

} // namespace

ScanCounter::ScanCounter(ClientDataSet *scans, StockTakeLines *lines, QObject *parent)
    : QObject(parent), m_scans(scans), m_lines(lines)
{
}

void ScanCounter::load(const QString &key)
{
    OpenSql(*m_scans, key.isEmpty() ? QStringLiteral("select * from T_ZC_PD_SCAN where I_SCAN_NO IS NULL")
                                    : stocktakesql::scansSql(key));
}

void ScanCounter::clear()
{
    load(QString());
}

bool ScanCounter::isEmpty() const
{
    return m_scans->isEmpty();
}

int ScanCounter::count() const
{
    return m_scans->recordCount();
}

stocktakesql::Scan ScanCounter::scan(int row) const
{
    const auto at = [this, row](const char *field) {
        return m_scans->valueAt(row, m_scans->fieldIndex(QString::fromLatin1(field))).toString();
    };
    return {at("N_SCAN_CODE"), at("N_ZC_ID"), at("N_M_ID"), at("N_ZC_NAME"), at("N_BUMEN"), at("N_SCAN_RESULT"),
            at("N_SCAN_UID")};
}

bool ScanCounter::alreadyScanned(const QString &code, const QString &assetKey) const
{
    for (int row = 0; row < count(); ++row) {
        const stocktakesql::Scan earlier = scan(row);
        if (assetKey.isEmpty() ? earlier.assetKey.isEmpty() && earlier.code == code : earlier.assetKey == assetKey)
            return true;
    }
    return false;
}

void ScanCounter::list(const stocktakesql::Scan &scan, const QString &date)
{
    m_scans->append();
    m_scans->setValue(QStringLiteral("I_SCAN_NO"), count());
    m_scans->setValue(QStringLiteral("N_SCAN_CODE"), scan.code);
    m_scans->setValue(QStringLiteral("N_ZC_ID"), scan.assetKey);
    m_scans->setValue(QStringLiteral("N_M_ID"), scan.assetNumber);
    m_scans->setValue(QStringLiteral("N_ZC_NAME"), scan.assetName);
    m_scans->setValue(QStringLiteral("N_BUMEN"), scan.department);
    m_scans->setValue(QStringLiteral("N_SCAN_RESULT"), scan.result);
    m_scans->setValue(QStringLiteral("D_SCAN_DATE"), date);
}

QString ScanCounter::enter(const QString &typed, const QString &date)
{
    const QString code = typed.trimmed();
    if (code.isEmpty())
        return {};
    ClientDataSet &asset = dataModule().ADOQryComm;
    OpenSql(asset, lookupSql(code));
    stocktakesql::Scan scan{code, {}, {}, {}, {}, Unknown, {}};
    if (!asset.isEmpty()) {
        scan.assetKey = asset.text(QStringLiteral("N_ID"));
        scan.assetNumber = asset.text(QStringLiteral("N_M_ID"));
        scan.assetName = assetName(asset);
        scan.department = asset.text(QStringLiteral("N_BUMEN"));
    }
    if (alreadyScanned(code, scan.assetKey))
        return QStringLiteral("%1 已扫描过，不再计数").arg(scan.assetNumber.isEmpty() ? code : scan.assetNumber);

    int line = -1;
    if (!asset.isEmpty()) {
        const QString state = asset.text(QStringLiteral("N_STATE"));
        if (state == assetstate::Disposed)
            scan.result = Disposed;
        else if (state == assetstate::Deleted)
            scan.result = Deleted;
        else {
            line = m_lines->rowOf(asset.text(QStringLiteral("N_LB_ID")), asset.text(QStringLiteral("N_ZL_ID")),
                                  asset.text(QStringLiteral("N_XL_ID")), scan.department);
            scan.result = line >= 0 ? Counted : OutOfScope;
        }
    }
    list(scan, date);
    if (line >= 0)
        m_lines->addToActual(line, 1);
    return (scan.assetNumber.isEmpty() ? code : scan.assetNumber) + QStringLiteral("：") + scan.result;
}
