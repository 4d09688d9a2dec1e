#pragma once

#include "referencetreescreen.h"

// Asset types: a tree of at most three levels in T_ZC_TYPE.
class TFrmGDZCType : public ReferenceTreeScreen
{
    Q_OBJECT

public:
    explicit TFrmGDZCType(QWidget *parent = nullptr);

protected:
    QString insertRow(const QString &parentKey, const QString &name) override;
    QString deleteStatement(const QString &key) const override;
    QString renameStatement(const QString &key, const QString &name) const override;
};
