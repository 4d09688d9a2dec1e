#pragma once

#include <QDate>
#include <QDialog>

class AccountSetCombo;
class QLineEdit;
class QProgressBar;

// "数据库备份": fetches copies of account-set files from the server and
// stores them on the workstation.
class TfrmDbBackup : public QDialog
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

    QLineEdit *pathEdit() const { return m_path; }
    AccountSetCombo *accountSets() const { return m_sets; }
    QProgressBar *progressBar() const { return m_progress; }

    void choosePath();
    void startBackup();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void backUpOne(const QString &number, const QString &path);
    void step();

    QLineEdit *m_path;
    AccountSetCombo *m_sets;
    QProgressBar *m_progress;
    bool m_closeAfterBackup = false;
    bool m_connected = false;
};
