/*
 * Spells a cent amount in Chinese capital figures. The yuan are split into four-digit groups,
 * lowest first. groupInWords spells each group, which is then followed by its group unit.
 * moneyInWords appends 元 with 角 and 分, or 整 when both are zero. A run of zeros between figures is
 * said once as 零.
 */
#include "moneywords.h"

#include <QList>

namespace {

const QString Digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
const QString Places[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
const QString Groups[] = {QString(), QStringLiteral("万"), QStringLiteral("亿"), QStringLiteral("万亿")};

// One group of four digits; a zero between figures is said once.
QString groupInWords(int group)
{
    QString text;
    bool zero = false;
    // Digits are read from the thousands down. A zero only sets the flag once a figure has been
    // written, so leading zeros say nothing and trailing ones are dropped: 1005 gives 壹仟零伍, and 10
    // gives 壹拾.
    for (int place = 3; place >= 0; --place) {
        int divisor = 1;
        for (int i = 0; i < place; ++i)
            divisor *= 10;
        const int digit = group / divisor % 10;
        if (digit == 0) {
            zero = !text.isEmpty();
            continue;
        }
        if (zero)
            text += Digits[0];
        zero = false;
        text += Digits[digit] + Places[place];
    }
    return text;
}

QString yuanInWords(long long yuan)
{
    QList<int> groups; // lowest first
    for (; yuan > 0; yuan /= 10000)
        groups << int(yuan % 10000);
    QString text;
    bool gap = false;
    for (qsizetype i = groups.size() - 1; i >= 0; --i) {
        if (groups[i] == 0) {
            gap = !text.isEmpty();
            continue;
        }
        // 壹拾万零伍佰, 壹亿零壹: a missing place before the figures is a 零.
        if (!text.isEmpty() && (gap || groups[i] < 1000))
            text += Digits[0];
        gap = false;
        text += groupInWords(groups[i]) + Groups[i];
    }
    return text;
}

} // namespace

QString moneyInWords(long long cents)
{
    if (cents < 0)
        return QStringLiteral("负") + moneyInWords(-cents);
    const QString yuan = yuanInWords(cents / 100);
    const int jiao = int(cents / 10 % 10);
    const int fen = int(cents % 10);
    if (jiao == 0 && fen == 0)
        return (yuan.isEmpty() ? Digits[0] : yuan) + QStringLiteral("元整");
    QString text = yuan.isEmpty() ? QString() : yuan + QStringLiteral("元");
    if (jiao > 0)
        text += Digits[jiao] + QStringLiteral("角");
    else if (!yuan.isEmpty())
        text += Digits[0];
    if (fen > 0)
        text += Digits[fen] + QStringLiteral("分");
    return text;
}
