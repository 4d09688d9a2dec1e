/*
 * Builds bulk inserts into T_ENTERPRISE. The generic overload packs row tuples into multi-row
 * inserts of up to 500 rows and hands each statement to a caller-supplied runner. The client
 * overload fills a fixed 26-column card layout, between the BeginTrans and CommitTrans calls it
 * sends through RemoteClient.
 */
#include "assetrows.h"

#include <QStringList>

#include "remoteclient.h"

void insertAssetRows(RemoteClient &client, int count)
{
    const QString account = QStringLiteral("DataSetProvider1");
    client.call(QStringLiteral("Sting"), {QStringLiteral("BeginTrans")});
    insertAssetRows(
        count,
        QStringLiteral("N_ID, N_M_ID, N_LB_ID, N_ZL_ID, N_XL_ID, N_LAIYUAN, N_YONGTU, N_DANWEI, N_BUMEN, N_ADD, "
                       "N_BAOGUANYUN, F_PRICE, F_JCHAN, N_ZJ_TYPE, I_SY_YEAR, I_SY_MONTH, D_S_QIYONG, I_BAOX_MONTH, "
                       "N_TONGYSHANG, N_STATE, N_JIECHU, N_CHULI_STATE, N_REMARK, N_REG_ID_FK, N_REG_NAME, D_REG_DATE"),
        [](int i) {
            // Both %1 take i padded to eight digits, so row 42 gets ZCXX00000042 and 00000042. The
            // price is 1000 + i % 997, so row 1000 costs 1003.
            return QStringLiteral("('ZCXX%1', '%1', '办公设备', '电脑', '笔记本', '采购', '办公', '台', '财务部', "
                                  "'三楼', '张三', %2, 0, '平均年限法', 5, 0, '2026-01-15', 12, '1', '使用中', "
                                  "'未借出', '', '备注文字', '1', 'admin', '2026-01-15')")
                .arg(i, 8, 10, QLatin1Char('0'))
                .arg(1000 + i % 997);
        },
        [&](const QString &sql) { client.exec(account, sql); });
    client.call(QStringLiteral("Sting"), {QStringLiteral("CommitTrans")});
}

void insertAssetRows(int count, const QString &columns, const std::function<QString(int)> &values,
                     const std::function<void(const QString &)> &exec)
{
    constexpr int Batch = 500;
    const QString head = QStringLiteral("insert into T_ENTERPRISE (%1) values ").arg(columns);
    // The rows go out in batches of 500. A count of 1200 makes three statements of 500, 500 and
    // 200 rows, and a count of 0 or less makes none.
    for (int start = 0; start < count; start += Batch) {
        QStringList rows;
        for (int i = start; i < qMin(count, start + Batch); ++i)
            rows << values(i);
        exec(head + rows.join(u','));
    }
}
