#pragma once

#include <QMainWindow>

class QLabel;

// The main window. For now it shows who is logged in to which account set;
// closing it checks the workstation out and logs the exit.
class Tfrmgudingzichan : public QMainWindow
{
    Q_OBJECT

public:
    explicit Tfrmgudingzichan(QWidget *parent = nullptr);

    // Status-bar panels 1 to 5.
    QLabel *statusPanel(int number) const;
    void showLoginValues();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QList<QLabel *> m_panels;
    bool m_checkedOut = false;
};
