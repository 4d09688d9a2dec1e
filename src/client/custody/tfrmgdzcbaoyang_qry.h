/*
 * Declares the maintenance query, adding only the screen its rows open in.
 */
#pragma once

#include "upkeepquery.h"

// The maintenance query.
class TfrmGDZCBaoYang_Qry : public UpkeepQuery
{
    Q_OBJECT

public:
    explicit TfrmGDZCBaoYang_Qry(QWidget *parent = nullptr);

protected:
    Tfrmpattern_GDZC_Add *createDocumentScreen() override;
};
