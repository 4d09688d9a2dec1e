#pragma once

#include <QDialog>

class AccountSetCombo;
class QLineEdit;
class QProgressBar;

// "数据库恢复": replaces an account-set file on the server by a backup
// file, named as the server machine sees it.
class TfrmDbRevert : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmDbRevert(QWidget *parent = nullptr);

    static constexpr int HelpTopic = 1021;

    QLineEdit *pathEdit() const { return m_path; }
    AccountSetCombo *accountSets() const { return m_sets; }
    QProgressBar *progressBar() const { return m_progress; }

    void choosePath();
    void startRestore();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillAccountSets();
    void failed(const QString &why);

    QLineEdit *m_path;
    AccountSetCombo *m_sets;
    QProgressBar *m_progress;
};
