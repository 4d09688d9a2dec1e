#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;

// The client's shutdown notice: the server is closing, save now; the
// program ends when the countdown reaches 0 or "是(Yes)" is pressed.
// Closing the notice only hides it; the countdown goes on.
class TfrmCloseMessage : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCloseMessage(int seconds = 30, QWidget *parent = nullptr);

signals:
    void ticked(int remaining); // the main window shows it in its status bar

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void tick();

    int m_remaining;
    QLabel *m_first;
    QLabel *m_second;
    QTimer m_timer;
};
