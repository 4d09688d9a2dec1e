#pragma once

#include <QList>
#include <QStringList>

// What an initialisation empties, as statements grouped in the steps the
// progress bar counts. The register and the kept reference data stay
// usable: their document-number counters in DH are kept, and assets left
// in a state only a deleted document could end are set free again.
struct InitialisationPlan
{
    bool all = true;         // 全部初始化: the asset register too
    bool archive = true;     // 档案数据
    bool types = true;       // 资产类型数据
    bool departments = true; // 部门数据
    bool locations = true;   // 位置管理数据
    bool sources = true;     // 来源管理数据
    bool uses = true;        // 用途管理数据
    bool suppliers = true;   // 供应商数据

    // 21 steps, some of them empty when their box is not ticked.
    QList<QStringList> steps() const;
    // The tables whose rows all go (their DH counters go with them).
    QStringList emptiedTables() const;

    static const QStringList &documentTables();
};
