/*
 * Derives the next contact code from the highest stored one, and maps price class text onto the
 * known classes.
 */
#include "contactcode.h"

#include "clientdataset.h"
#include "sqlroutines.h"

QString nextContactCode(const QString &highestCode)
{
    // A code that is not "DN" and digits counts as 0, so numbering goes on.
    const qint64 number = highestCode.isEmpty() ? 0 : highestCode.mid(2, 8).toLongLong();
    // "DN00000041" gives 41, so the next code is "DN00000042"; a result above eight digits is not
    // cut.
    return QStringLiteral("DN") + QString::number(number + 1).rightJustified(8, u'0');
}

QString NextContactCode(ClientDataSet &dataSet)
{
    // Codes are fixed-width, so descending text order gives the numerically highest code.
    OpenSql(dataSet, QStringLiteral("select Top 1 DNCODE from DN order by DNCODE DESC"));
    return nextContactCode(dataSet.isEmpty() ? QString() : dataSet.text(QStringLiteral("DNCODE")));
}

const QStringList &contactPriceClasses()
{
    static const QStringList classes = {QStringLiteral("零售价"), QStringLiteral("批发价"),
                                        QStringLiteral("预售价1"), QStringLiteral("预售价2")};
    return classes;
}

QString contactPriceClassOf(const QString &value)
{
    // Any value outside the four classes, including an empty one, becomes the default.
    return contactPriceClasses().contains(value) ? value : DefaultPriceClass;
}
