#include "writerights.h"

#include <initializer_list>

#include "store.h"

namespace {

using storage::WriteKind;

enum Kinds { Insert = 1, Update = 2, Delete = 4, AnyKind = Insert | Update | Delete };

struct Row
{
    const char *table;
    int kinds;
    std::initializer_list<int> rights;
};

// 系统初始化 empties every table of the account set it clears.
constexpr int Initialisation = 48;

// Account-set tables and the screens that write them (positions of the
// rights string). Tables not listed are written by nobody.
const Row AccountSetRows[] = {
    {"DH", AnyKind, {WriteRights::AnySignedIn}},                    // document numbers
    {"YH", AnyKind, {47}},                                          // 用户及权限
    {"T_ZC_TYPE", AnyKind, {36, 52, Initialisation}},               // 资产类型设置; 资产导入 creates missing ones
    {"JCGL_BMWH", AnyKind, {37, 52, Initialisation}},               // 部门设置
    {"T_DIC_M", AnyKind, {38, 39, 40, 52, Initialisation}},         // 位置, 来源, 用途
    {"T_ZC_GONGYINGS", AnyKind, {41, 52, Initialisation}},          // 供应商管理
    {"DN", AnyKind, {45, Initialisation}},                          // 通信档案
    {"DNLB", AnyKind, {45, Initialisation}},
    // The card, every document that moves an asset, and label printing
    // from the register query (it gives assets without one a barcode),
    // and 资产导入 (with the schedules it builds and its batch for undo).
    {"T_ENTERPRISE", AnyKind, {6, 8, 9, 10, 11, 13, 14, 15, 17, 18, 22, 52, Initialisation}},
    {"T_ZC_ZHEJIOU", AnyKind, {6, 52, Initialisation}},             // depreciation schedule
    {"T_ZC_DR", AnyKind, {52, Initialisation}},                     // the last import
    {"T_ZC_FS", AnyKind, {6, Initialisation}},                      // attachments
    {"T_ZC_SG", AnyKind, {4, 5, 6, Initialisation}},                // purchase: request, approval, taken up by the card
    {"T_ZC_ZYSQ", AnyKind, {8, 9, Initialisation}},                 // change request and approval
    {"T_ZC_BFSQ", AnyKind, {17, 18, Initialisation}},               // disposal request and approval
    {"T_ZC_JC", AnyKind, {10, 11, Initialisation}},                 // lending and return
    {"T_ZC_SQXL", AnyKind, {14, 15, Initialisation}},               // repair request, taken up by the overhaul
    {"T_ZC_BY", AnyKind, {13, Initialisation}},                     // maintenance
    {"T_ZC_JX", AnyKind, {15, Initialisation}},                     // overhaul
    {"T_ZC_PD", AnyKind, {19, Initialisation}},                     // stock-take
    {"T_ZC_PD_DATA", AnyKind, {19, Initialisation}},
    {"T_ZC_PD_SCAN", AnyKind, {19, Initialisation}},
    {"T_ZC_HZ", AnyKind, {Initialisation}},
    // Monthly depreciation: 月度折旧计提 runs a month, 月度折旧结账 closes and
    // reopens it (reopening drops the runs after it).
    {"T_ZC_ZJ_MONTH", AnyKind, {53, 54, Initialisation}},
    {"T_ZC_ZJ_RUN", AnyKind, {53, 54, Initialisation}},
    {"T_ZC_ZJ_CLOSE", AnyKind, {54, Initialisation}},
};

// The master: the account-set list and the company; 设置帐套 only.
constexpr int AccountSets = 44;

const Row LogRows[] = {
    {"LogFile", Insert, {WriteRights::AnySignedIn}},
    {"LogFile", Update | Delete, {43}},                             // 系统操作日志
};

int bit(WriteKind kind)
{
    switch (kind) {
    case WriteKind::Insert: return Insert;
    case WriteKind::Update: return Update;
    case WriteKind::Delete: return Delete;
    }
    return 0;
}

template <std::size_t N>
QList<int> find(const Row (&rows)[N], const QString &table, WriteKind kind)
{
    for (const Row &row : rows) {
        if ((row.kinds & bit(kind)) && table.compare(QLatin1String(row.table), Qt::CaseInsensitive) == 0)
            return QList<int>(row.rights.begin(), row.rights.end());
    }
    return {};
}

} // namespace

WriteRights::WriteRights(QString rights, QString userName)
    : m_rights(std::move(rights)), m_userName(std::move(userName))
{
}

bool WriteRights::holds(int position) const
{
    if (position == AnySignedIn)
        return true;
    if (position <= m_rights.size())
        return m_rights.at(position - 1) != u'0';
    return m_userName.compare(u"admin", Qt::CaseInsensitive) == 0;
}

QList<int> WriteRights::rightsFor(int database, const QString &table, WriteKind kind)
{
    if (database == storage::Store::Log)
        return find(LogRows, table, kind);
    if (database == storage::Store::Master)
        return {AccountSets};
    return find(AccountSetRows, table, kind);
}

bool WriteRights::mayWrite(int database, const QString &table, WriteKind kind) const
{
    const QList<int> rights = rightsFor(database, table, kind);
    return std::any_of(rights.begin(), rights.end(), [this](int position) { return holds(position); });
}
