/*
 * Turns typed or scanned codes into stock-take scans. enter looks the code up in the asset
 * register, rejects repeats and picks the result from the asset's state and whether its group has
 * a line. It then appends the scan to the scan dataset and adds one to that line's actual count
 * through StockTakeLines. load and clear replace the scan dataset, so the repeat check only sees
 * scans of the loaded stock-take.
 */
#include "scancounter.h"

#include "assetstates.h"
#include "clientdataset.h"
#include "sqlroutines.h"
#include "stocktakelines.h"
#include "tfrmdatamodule.h"

namespace {

QString assetName(const ClientDataSet &asset)
{
    return scanlookup::assetName(asset.text(QStringLiteral("N_LB_ID")), asset.text(QStringLiteral("N_ZL_ID")),
                                 asset.text(QStringLiteral("N_XL_ID")), asset.text(QStringLiteral("N_PEIZHIE")));
}

} // namespace

ScanCounter::ScanCounter(ClientDataSet *scans, StockTakeLines *lines, QObject *parent)
    : QObject(parent), m_scans(scans), m_lines(lines)
{
}

void ScanCounter::load(const QString &key)
{
    // An empty key selects only rows without a scan number, which list never writes, so the
    // dataset gets the table's columns for a new stock-take.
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
        // A scan of a known asset matches any earlier scan of that asset, whatever code found it.
        // A code with no asset matches only earlier unknown scans with the same text.
        if (assetKey.isEmpty() ? earlier.assetKey.isEmpty() && earlier.code == code : earlier.assetKey == assetKey)
            return true;
    }
    return false;
}

void ScanCounter::list(const stocktakesql::Scan &scan, const QString &date)
{
    m_scans->append();
    // Read after append, so scans number from 1 in list order: with three already listed, the new
    // one gets 4.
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
    // The data module's shared query is reopened here, so anything else it held is replaced.
    ClientDataSet &asset = dataModule().ADOQryComm;
    OpenSql(asset, scanlookup::sql(code));
    // The scan starts as Unknown with only the code; a found asset fills in key, number, name and
    // department.
    stocktakesql::Scan scan{code, {}, {}, {}, {}, Unknown, {}};
    if (!asset.isEmpty()) {
        scan.assetKey = asset.text(QStringLiteral("N_ID"));
        scan.assetNumber = asset.text(QStringLiteral("N_M_ID"));
        scan.assetName = assetName(asset);
        scan.department = asset.text(QStringLiteral("N_BUMEN"));
    }
    // The repeat check comes before any state test, so a repeat is neither listed nor counted.
    if (alreadyScanned(code, scan.assetKey))
        return QStringLiteral("%1 已扫描过，不再计数").arg(scan.assetNumber.isEmpty() ? code : scan.assetNumber);

    int line = -1;
    if (!asset.isEmpty()) {
        const QString state = asset.text(QStringLiteral("N_STATE"));
        // Disposed and deleted assets are listed with that result but add to no line.
        if (state == assetstate::Disposed)
            scan.result = Disposed;
        else if (state == assetstate::Deleted)
            scan.result = Deleted;
        else {
            line = m_lines->rowOf(asset.text(QStringLiteral("N_LB_ID")), asset.text(QStringLiteral("N_ZL_ID")),
                                  asset.text(QStringLiteral("N_XL_ID")), scan.department);
            // An asset whose group has no line in this stock-take is listed as out of scope and
            // counted nowhere.
            scan.result = line >= 0 ? Counted : OutOfScope;
        }
    }
    list(scan, date);
    if (line >= 0)
        m_lines->addToActual(line, 1);
    // The message names the asset number when one was found, else the code as typed.
    return (scan.assetNumber.isEmpty() ? code : scan.assetNumber) + QStringLiteral("：") + scan.result;
}
