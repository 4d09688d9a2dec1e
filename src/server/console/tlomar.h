#pragma once

#include <QDialog>

#include <functional>

class ClientList;
class Prompt;
class QLabel;
class QListWidget;
class QPushButton;
class ShutdownController;
class TfrmCloseMessage;

// The server console: the checked-in computers and their number, the
// operation log, and the orderly shutdown ("退出").
class TLomar : public QDialog
{
    Q_OBJECT

public:
    TLomar(ClientList &clients, ShutdownController &shutdown, Prompt &prompt, QWidget *parent = nullptr);

    // Opens the operation-log viewer; its button stays disabled until one is set.
    void setLogViewer(std::function<void(QWidget *parent)> open);
    // With a notification-area icon closing only hides the console; without
    // one it asks to shut down instead, so the server can always be stopped.
    void setHidesOnClose(bool hides) { m_hidesOnClose = hides; }

public slots:
    // "显示".
    void showConsole();
    // "退出".
    void quitServer();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void requestClose();
    void showClients();
    void showCloseMessage(int seconds);

    ClientList &m_clients;
    ShutdownController &m_shutdown;
    Prompt &m_prompt;
    std::function<void(QWidget *)> m_openLogViewer;
    bool m_hidesOnClose = true;
    bool m_asking = false;
    QListWidget *m_list;
    QLabel *m_counter;
    QPushButton *m_logButton;
    TfrmCloseMessage *m_closeMessage = nullptr;
};
