#pragma once

#include <QDialog>

// The wait box shown while a background job runs; it refuses to close
// until the job calls finish().
class TfrmHmessage : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmHmessage(QWidget *parent = nullptr);

public slots:
    void finish();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    bool m_finished = false;
};
