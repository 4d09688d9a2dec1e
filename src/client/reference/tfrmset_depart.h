#pragma once

#include "referencetreescreen.h"

// Departments: a tree of any depth in JCGL_BMWH.
class TfrmSet_Depart : public ReferenceTreeScreen
{
    Q_OBJECT

public:
    explicit TfrmSet_Depart(QWidget *parent = nullptr);

    // The department tree as both department screens read it.
    static TreeTable departTable();

protected:
    QString insertRow(const QString &parentKey, const QString &name) override;
    QString deleteStatement(const QString &key) const override;
    QString renameStatement(const QString &key, const QString &name) const override;
};
