#pragma once

#include <QDialog>

class QLineEdit;

// Asks for a name; hands it back in DialogResultText (empty when cancelled).
class TfrmSet_Name : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSet_Name(QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return m_edit; }

private:
    void confirm();

    QLineEdit *m_edit;
};
