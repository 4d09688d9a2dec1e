#pragma once

#include <QDialog>

class ReferenceTree;

// Department picker. On "选择" it sets DialogOK and leaves the chosen
// department's row in the data module's ADOQryComm (empty for the root).
class TfrmSelect_Depart : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSelect_Depart(QWidget *parent = nullptr);

    ReferenceTree *tree() const { return m_tree; }

private:
    void choose();

    ReferenceTree *m_tree;
};
