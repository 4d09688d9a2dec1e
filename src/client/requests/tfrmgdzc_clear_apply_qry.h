#pragma once

#include "assetrequestquery.h"

// Disposal requests of every state, by application date, asset and state.
class TfrmGdZc_clear_Apply_Qry : public AssetRequestQuery
{
    Q_OBJECT

public:
    explicit TfrmGdZc_clear_Apply_Qry(QWidget *parent = nullptr);

protected:
    int helpTopic() const override { return 1124; }
    Tfrmpattern_GDZC_Add *createDocumentScreen() override;
    QString documentKeyColumn() const override { return QStringLiteral("N_BFSQ_ID"); }
};
