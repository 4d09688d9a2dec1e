#pragma once

#include "referencelistscreen.h"

class QLineEdit;

// One user-maintained dictionary kind of T_DIC_M.
struct DictionaryKind
{
    QString caption;     // screen caption, also in the log remark
    QString columnTitle;
    QString key;         // N_KEY_FK
    int helpTopic = 0;
};

// Locations, sources and uses: one screen for every kind.
class TFrmGDZCSet : public ReferenceListScreen
{
    Q_OBJECT

public:
    TFrmGDZCSet(const DictionaryKind &kind, QWidget *parent = nullptr);

protected:
    QString listSql() const override;
    QString statement(WriteMode mode) const override;
    void showRecord(const ClientDataSet &row) override;
    void clearRecord() override;
    void setFieldsReadOnly(bool readOnly) override;
    QLineEdit *nameEdit() const override { return m_name; }

private:
    DictionaryKind m_kind;
    QLineEdit *m_name;
};
