#pragma once

#include <QDialog>
#include <QStringList>

class AccountSetCombo;
class QLineEdit;
class QProgressBar;

// What the backup and restore screens share: a few lines on what the
// screen does, a backup file path with its "..." button, the account set, a
// progress bar, and the start, close and help buttons (help also on F1).
class AccountSetFileDialog : public QDialog
{
    Q_OBJECT

public:
    // The backup files' filter in the file dialogs.
    static const QString FileFilter;

    QLineEdit *pathEdit() const { return m_path; }
    AccountSetCombo *accountSets() const { return m_sets; }
    QProgressBar *progressBar() const { return m_progress; }

    virtual void choosePath() = 0; // "..."
    virtual void start() = 0;      // the start button

protected:
    struct Texts
    {
        QString title;
        QStringList intro;
        QString pathCaption;
        QString setCaption;
        QString startCaption;
        int helpTopic;
    };

    AccountSetFileDialog(const Texts &texts, QWidget *parent);
    void keyPressEvent(QKeyEvent *event) override;

    QLineEdit *m_path;
    AccountSetCombo *m_sets;
    QProgressBar *m_progress;

private:
    int m_helpTopic;
};
