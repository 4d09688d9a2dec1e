#pragma once

#include <QDialog>

class QLabel;

// The server's closing notice: shows the seconds left of the shutdown wait
// and refuses to close before the wait is over.
class TfrmCloseMessage : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCloseMessage(int seconds, QWidget *parent = nullptr);

    int remaining() const { return m_remaining; }

public slots:
    void setRemaining(int seconds);
    // The wait is over: the notice closes for good.
    void finish();
    // Escape lands here; refused like any other close.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_counter;
    int m_remaining;
    bool m_finished = false;
};
