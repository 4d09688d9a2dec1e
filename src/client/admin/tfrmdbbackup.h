#pragma once

#include <QDate>

#include "accountsetfiledialog.h"

// "数据库备份": fetches copies of account-set files from the server and
// stores them on the workstation.
class TfrmDbBackup : public AccountSetFileDialog
{
    Q_OBJECT

public:
    explicit TfrmDbBackup(QWidget *parent = nullptr);
    ~TfrmDbBackup() override;

    static constexpr int HelpTopic = 1020;

    // <yyyymmdd>tvk_jxc<number>.bak
    static QString defaultFileName(const QString &number, const QDate &day);

    // Set by the initialisation screen: a successful backup closes the screen.
    void setCloseAfterBackup(bool close) { m_closeAfterBackup = close; }

    void choosePath() override;
    void start() override; // "开始备份"

private:
    void backUpOne(const QString &number, const QString &path);
    void step();

    bool m_closeAfterBackup = false;
    bool m_connected = false;
};
