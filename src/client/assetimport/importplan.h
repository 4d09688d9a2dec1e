#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "depreciation.h"

class ImportReference;
struct ImportSheet;

enum class RowOutcome { New, Update, Unchanged, Error };

QString outcomeText(RowOutcome outcome);

// A reference row the import would create (with the option ticked).
struct ImportCreation
{
    enum class Kind { Category, SubCategory, MinorCategory, Department, Location, Source, Use, Supplier };
    Kind kind;
    QStringList path; // the type's names from the top; one name otherwise

    QString text() const;
    friend bool operator==(const ImportCreation &, const ImportCreation &) = default;
};

// What the import does with one row of the file.
struct PlannedRow
{
    int fileRow = 0;
    RowOutcome outcome = RowOutcome::Error;
    QString code;
    QStringList reasons;      // 错误: why, each naming row and column
    QString note;             // 更新: the columns that change
    QString assetKey;         // 更新, 不变: the card found by the code
    QString version;          // its row version as read
    QStringList values;       // per importFields() entry, as stored (新增: all; 更新: the file's)
    QList<int> changed;       // 更新: the fields that change
    QString newSupplierName;  // a supplier created by the import (its key comes then)
    QList<ImportCreation> needs; // the reference rows this row needs created
    bool rebuildSchedule = false;
    DepreciationSchedule schedule;
};

struct ImportPlan
{
    QList<PlannedRow> rows;
    QList<ImportCreation> creations;
    QStringList ignoredHeaders;
    int newCount = 0;
    int updateCount = 0;
    int unchangedCount = 0;
    int errorCount = 0;

    QString summary() const;
};

struct ImportOptions
{
    bool createMissing = false;
    QDate today; // a new card without a start date starts today, as on the card
};

// The dry run: every row classified against the reference, nothing written.
ImportPlan planImport(const ImportSheet &sheet, const ImportReference &reference, const ImportOptions &options);
