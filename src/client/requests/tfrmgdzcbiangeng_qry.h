#pragma once

#include "assetrequestquery.h"

// Change requests of every state, by application date, asset and state.
class TfrmGDZCBianGeng_Qry : public AssetRequestQuery
{
    Q_OBJECT

public:
    explicit TfrmGDZCBianGeng_Qry(QWidget *parent = nullptr);

protected:
    int helpTopic() const override { return 1118; }
    Tfrmpattern_GDZC_Add *createDocumentScreen() override;
    QString documentKeyColumn() const override { return QStringLiteral("N_ZYSQ_ID"); }
};
