/*
 * Declares the overhaul query, which adds only the screen its rows open in.
 */
#pragma once

#include "upkeepquery.h"

// The overhaul query.
class TfrmGdZc_JianXiu_Qry : public UpkeepQuery
{
    Q_OBJECT

public:
    explicit TfrmGdZc_JianXiu_Qry(QWidget *parent = nullptr);

protected:
    Tfrmpattern_GDZC_Add *createDocumentScreen() override;
};
