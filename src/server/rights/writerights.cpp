#include "writerights.h"

#include <algorithm>
#include <initializer_list>

#include "store.h"

namespace {

using storage::WriteKind;

enum Kinds { Insert = 1, Update = 2, Delete = 4, AnyKind = Insert | Update | Delete };

// What some screens do to one table: the statement kinds, and for updates
// the columns they change (none listed: every column).
struct Row
{
    const char *table;
    int kinds;
    std::initializer_list<int> rights;
    std::initializer_list<const char *> columns = {};
};

// 系统初始化 empties every table of the account set it clears.
constexpr int Initialisation = 48;
// 资产导入 creates the reference rows its file names and its undo removes them.
constexpr int Import = 52;

// Account-set tables and the screens that write them (positions of the
// rights string). Tables not listed are written by nobody. Every write of a
// row moves its version (I_VERSION) on, and a screen claims a row it loaded
// by moving the version alone. A verdict writes to its request only the
// state, approver, reply, registrant and the day of the verdict. A right that may
// insert into a table may also delete from it, so SQLite's "insert or
// replace" gives it nothing more.
const Row AccountSetRows[] = {
    {"DH", AnyKind, {WriteRights::AnySignedIn}},                    // document numbers
    {"YH", AnyKind, {47}},                                          // 用户及权限
    {"T_ZC_TYPE", AnyKind, {36, Initialisation}},                   // 资产类型设置
    {"T_ZC_TYPE", Insert | Delete, {Import}},
    {"JCGL_BMWH", AnyKind, {37, Initialisation}},                   // 部门设置
    {"JCGL_BMWH", Insert | Delete, {Import}},
    {"T_DIC_M", AnyKind, {38, 39, 40, Initialisation}},             // 位置, 来源, 用途
    {"T_DIC_M", Insert | Delete, {Import}},
    {"T_ZC_GONGYINGS", AnyKind, {41, Initialisation}},              // 供应商管理
    {"T_ZC_GONGYINGS", Insert | Delete, {Import}},
    {"DN", AnyKind, {45, Initialisation}},                          // 通信档案
    {"DNLB", AnyKind, {45, Initialisation}},
    // Only the card and the import make and remove cards and change any
    // column; every document moves only the state it owns.
    {"T_ENTERPRISE", AnyKind, {6, Import, Initialisation}},
    {"T_ENTERPRISE", Update, {10, 11}, {"N_JIECHU", "I_VERSION"}},      // 借出, 归还
    {"T_ENTERPRISE", Update, {8, 13, 14, 15, 17, 18}, {"N_STATE", "I_VERSION"}}, // 变更申请, 保养, 请修, 检修, 清理
    // An approved change moves the asset to its new department, location
    // and keeper (a request ticked 审核通过 at entry needs this right too).
    {"T_ENTERPRISE", Update, {9}, {"N_STATE", "N_BUMEN", "N_ADD", "N_BAOGUANYUN", "I_VERSION"}},
    // Labels from the register query give an asset without one a barcode.
    {"T_ENTERPRISE", Update, {22}, {"N_TX_NUM", "I_VERSION"}},
    {"T_ZC_ZHEJIOU", AnyKind, {6, Import, Initialisation}},         // depreciation schedule
    {"T_ZC_DR", AnyKind, {Import, Initialisation}},                 // the last import
    {"T_ZC_FS", AnyKind, {6, Initialisation}},                      // attachments
    {"T_ZC_SG", AnyKind, {4, Initialisation}},                      // 申购登记
    {"T_ZC_SG", Update, {5}, {"N_SG_STATE", "N_PZ_REN", "N_PZ_HUIF", "D_SG_DATE", "N_REG_ID_FK", "N_REG_NAME",
                              "I_VERSION"}},                     // 申购审核
    // The card takes an approved request up (it claims the row, changing nothing).
    {"T_ZC_SG", Update, {6}, {"N_SG_ID"}},
    {"T_ZC_ZYSQ", AnyKind, {8, Initialisation}},                    // 变更申请
    {"T_ZC_ZYSQ", Update, {9}, {"N_STATE", "N_SH_REN", "N_PZ_HuiF", "N_SH_DATE", "D_REG_DATE", "N_REG_ID_FK",
                                "N_REG_NAME", "I_VERSION"}},     // 变更审核
    {"T_ZC_BFSQ", AnyKind, {17, Initialisation}},                   // 清理申请
    {"T_ZC_BFSQ", Update, {18}, {"N_STATE", "N_SH_REN", "N_PZ_HuiF", "N_SH_DATE", "D_REG_DATE", "N_REG_ID_FK",
                                 "N_REG_NAME", "I_VERSION"}},    // 清理审核
    {"T_ZC_JC", AnyKind, {10, Initialisation}},                     // 借出
    // A return closes its lending, or reopens it when deleted or moved.
    {"T_ZC_JC", Update, {11}, {"N_JC_TYPE", "D_GH_Z_DATE", "N_GH_REMARK", "N_JC_Z_MONEY", "B_YQ", "I_YQ_DATE",
                               "D_REG_DATE", "N_REG_ID_FK", "N_REG_NAME", "I_VERSION"}},
    {"T_ZC_SQXL", AnyKind, {14, Initialisation}},                   // 请修
    // An overhaul takes a repair request up (it claims the row, changing nothing).
    {"T_ZC_SQXL", Update, {15}, {"N_SQXL_ID"}},
    {"T_ZC_BY", AnyKind, {13, Initialisation}},                     // 保养
    {"T_ZC_JX", AnyKind, {15, Initialisation}},                     // 检修
    {"T_ZC_PD", AnyKind, {19, Initialisation}},                     // 资产盘点
    {"T_ZC_PD_DATA", AnyKind, {19, Initialisation}},
    {"T_ZC_PD_SCAN", AnyKind, {19, Initialisation}},
    {"T_ZC_HZ", AnyKind, {Initialisation}},
    // Monthly depreciation: 月度折旧计提 runs a month, 月度折旧结账 closes and
    // reopens it (reopening drops the runs after it).
    {"T_ZC_ZJ_MONTH", AnyKind, {53, Initialisation}},
    {"T_ZC_ZJ_MONTH", Delete, {54}},
    {"T_ZC_ZJ_RUN", AnyKind, {53, Initialisation}},
    {"T_ZC_ZJ_RUN", Delete, {54}},
    {"T_ZC_ZJ_CLOSE", AnyKind, {54, Initialisation}},
    // 会计科目设置: accounts are added, renamed and removed; a mapping row is
    // made once and then only given other accounts (or none).
    {"T_ZC_KM", Insert | Delete, {55}},
    {"T_ZC_KM", Update, {55}, {"N_KM_NAME", "I_VERSION"}},
    {"T_ZC_KM_DZ", Insert | Delete, {55}},
    {"T_ZC_KM_DZ", Update, {55}, {"N_KM_CODE", "N_KM_CODE2", "I_VERSION"}},
    // 凭证: a month's vouchers marked 已导出 (and the mark taken back).
    {"T_ZC_PZ_DC", Insert | Delete, {56}},
    {"T_ZC_PZ_DC", Update, {56}, {"N_HASH", "I_PZ_COUNT", "F_PZ_MONEY", "D_REG_DATE", "N_REG_NAME", "I_VERSION"}},
};

// The master: the account-set list and the company; 设置帐套 only.
constexpr int AccountSets = 44;

// The server writes the log's rows itself (method WriteLog): who, where and
// when are its own to say. Clients only clear it.
const Row LogRows[] = {
    {"LogFile", Delete, {43}},                                      // 系统操作日志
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

bool changes(const Row &row, WriteKind kind, const QString &column)
{
    if (kind != WriteKind::Update || row.columns.size() == 0)
        return true;
    return std::any_of(row.columns.begin(), row.columns.end(), [&column](const char *name) {
        return !column.isEmpty() && column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    });
}

template <std::size_t N>
QList<int> find(const Row (&rows)[N], const QString &table, WriteKind kind, const QString &column)
{
    QList<int> rights;
    for (const Row &row : rows) {
        if ((row.kinds & bit(kind)) && table.compare(QLatin1String(row.table), Qt::CaseInsensitive) == 0
            && changes(row, kind, column)) {
            rights.append(QList<int>(row.rights.begin(), row.rights.end()));
        }
    }
    return rights;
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

QList<int> WriteRights::rightsFor(int database, const QString &table, WriteKind kind, const QString &column)
{
    if (database == storage::Store::Log)
        return find(LogRows, table, kind, column);
    if (database == storage::Store::Master)
        return {AccountSets};
    return find(AccountSetRows, table, kind, column);
}

bool WriteRights::mayWrite(int database, const QString &table, WriteKind kind, const QString &column) const
{
    const QList<int> rights = rightsFor(database, table, kind, column);
    return std::any_of(rights.begin(), rights.end(), [this](int position) { return holds(position); });
}
