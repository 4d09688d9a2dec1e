/*
 * Turns a month's vouchers and a Heading into four outputs: grid rows, an import sheet, print
 * pages and a content fingerprint. Every output numbers a voucher as heading.firstNumber plus its
 * index in month.vouchers, so the same voucher carries the same number everywhere. Amounts arrive
 * in cents and are shown in units, with 0 as an empty cell.
 */
#include "vouchertables.h"

#include <QCryptographicHash>

#include "accountchart.h"
#include "amount.h"
#include "moneywords.h"
#include "voucherbuilder.h"

namespace vouchertables {

namespace {

QVariant money(long long cents)
{
    // A zero amount becomes a null variant so the cell stays blank rather than showing 0.
    return cents == 0 ? QVariant() : QVariant(cents / 100.0);
}

QString moneyText(long long cents)
{
    return cents == 0 ? QString() : amount::display(cents / 100.0);
}

QString number(const Heading &heading, int index)
{
    // For example, word 记, first number 5 and index 2 give 记-7.
    return heading.word + u'-' + QString::number(heading.firstNumber + index);
}

QList<Column> columns(const QStringList &names)
{
    QList<Column> result;
    for (const QString &name : names) {
        // The column type follows the name's prefix: F_ is real, I_ is integer, and anything else
        // is text.
        const QString type = name.startsWith(u"F_") ? QStringLiteral("real")
                             : name.startsWith(u"I_") ? QStringLiteral("integer")
                                                      : QStringLiteral("text");
        result << Column{name, type};
    }
    return result;
}

} // namespace

const QStringList &importHeaders()
{
    // The order of these headers matches the order of the values in each row built by importSheet.
    static const QStringList headers = {
        QStringLiteral("凭证日期"), QStringLiteral("凭证字"),   QStringLiteral("凭证号"),   QStringLiteral("摘要"),
        QStringLiteral("科目编码"), QStringLiteral("科目名称"), QStringLiteral("借方金额"), QStringLiteral("贷方金额"),
        QStringLiteral("部门"),     QStringLiteral("附单据数"),
    };
    return headers;
}

ResultSet gridRows(const MonthVouchers &month, const Heading &heading)
{
    ResultSet result;
    result.columns = columns({QStringLiteral("N_PZ_NO"), QStringLiteral("N_PZ_KIND"), QStringLiteral("N_ZY"),
                              QStringLiteral("N_KM_CODE"), QStringLiteral("N_KM_NAME"), QStringLiteral("F_JF_MONEY"),
                              QStringLiteral("F_DF_MONEY"), QStringLiteral("N_BUMEN"), QStringLiteral("I_FJ_NUM"),
                              QStringLiteral("N_NOTE")});
    for (int i = 0; i < month.vouchers.size(); ++i) {
        const Voucher &voucher = month.vouchers[i];
        bool first = true;
        for (const VoucherLine &line : voucher.lines()) {
            result.rows << QVariantList{number(heading, i), voucher.kindName(), line.summary, line.account,
                                        line.accountName, money(line.debit), money(line.credit), line.department,
                                        qlonglong(voucher.attachments), first ? voucher.note : QString()};
            first = false;
        }
    }
    return result;
}

ValueSheet importSheet(const MonthVouchers &month, const Heading &heading, const QString &sheetName)
{
    ValueSheet sheet;
    sheet.name = sheetName;
    sheet.headers = importHeaders();
    for (int i = 0; i < month.vouchers.size(); ++i) {
        const Voucher &voucher = month.vouchers[i];
        for (const VoucherLine &line : voucher.lines()) {
            // Every line repeats the heading's date and word, and an empty department is written
            // as null.
            sheet.rows << QVariantList{heading.date, heading.word, qlonglong(heading.firstNumber + i), line.summary,
                                       line.account, line.accountName, money(line.debit), money(line.credit),
                                       line.department.isEmpty() ? QVariant() : QVariant(line.department),
                                       qlonglong(voucher.attachments)};
        }
    }
    return sheet;
}

ResultSet printPages(const MonthVouchers &month, const Heading &heading, const AccountChart &chart)
{
    QStringList names{QStringLiteral("PZ_WORD"), QStringLiteral("PZ_NO"), QStringLiteral("PZ_DATE"),
                      QStringLiteral("PZ_PAGE"), QStringLiteral("PZ_FJ"), QStringLiteral("PZ_KIND")};
    // Each of the LinesPerPage slots gets five columns: summary, top account, detail, debit and
    // credit.
    for (int slot = 1; slot <= LinesPerPage; ++slot) {
        for (const char *part : {"ZY", "ZZ", "MX", "JF", "DF"})
            names << QStringLiteral("L%1_%2").arg(slot).arg(QLatin1String(part));
    }
    names << QStringLiteral("HJ_TEXT") << QStringLiteral("HJ_JF") << QStringLiteral("HJ_DF") << QStringLiteral("HJ_DX")
          << QStringLiteral("ZD");
    ResultSet result;
    for (const QString &name : names)
        result.columns << Column{name, QStringLiteral("text")};
    const QString date = heading.date.isValid() ? heading.date.toString(QStringLiteral("yyyy年M月d日")) : QString();
    for (int i = 0; i < month.vouchers.size(); ++i) {
        const Voucher &voucher = month.vouchers[i];
        const QList<VoucherLine> lines = voucher.lines();
        // This is a rounded-up division: LinesPerPage + 1 lines give 2 pages, and a voucher with
        // no lines gives no row at all.
        const int pages = int((lines.size() + LinesPerPage - 1) / LinesPerPage);
        for (int page = 0; page < pages; ++page) {
            QVariantList row{heading.word, QString::number(heading.firstNumber + i), date,
                             pages > 1 ? QStringLiteral("%1/%2").arg(page + 1).arg(pages) : QString(),
                             QString::number(voucher.attachments), voucher.kindName()};
            for (int slot = 0; slot < LinesPerPage; ++slot) {
                const qsizetype at = qsizetype(page) * LinesPerPage + slot;
                // Unused slots are padded with blanks so every row has as many values as there are
                // columns.
                if (at >= lines.size()) {
                    row << QString() << QString() << QString() << QString() << QString();
                    continue;
                }
                const VoucherLine &line = lines[at];
                QString detail = chart.detailText(line.account);
                if (!line.department.isEmpty())
                    detail += (detail.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("部门：") + line.department;
                row << line.summary << chart.topAccountText(line.account) << detail << moneyText(line.debit)
                    << moneyText(line.credit);
            }
            // Totals and the amount in words appear only on the last page; earlier pages show 转下页.
            const bool last = page == pages - 1;
            row << (last ? QStringLiteral("合计") : QStringLiteral("转下页"))
                << (last ? moneyText(voucher.debitTotal()) : QString())
                << (last ? moneyText(voucher.creditTotal()) : QString())
                << (last ? moneyInWords(voucher.debitTotal()) : QString()) << heading.maker;
            result.rows << row;
        }
    }
    return result;
}

// Hashes each voucher's kind and source, then each line's summary, account, amounts and
// department, in order. Account names, notes, attachment counts and the heading are not included,
// so changing only those leaves the result unchanged, while reordering vouchers or lines changes
// it.
QString fingerprint(const MonthVouchers &month)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const Voucher &voucher : month.vouchers) {
        hash.addData(QStringLiteral("%1\x1f%2\n").arg(voucher.kindName(), voucher.source()).toUtf8());
        for (const VoucherLine &line : voucher.lines()) {
            hash.addData(QStringList{line.summary, line.account, QString::number(line.debit),
                                     QString::number(line.credit), line.department}
                             .join(u'\x1f')
                             .append(u'\n')
                             .toUtf8());
        }
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace vouchertables
