#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;

// Tests a connection to a server given by computer name or IP address and
// stores it in ServerIP.ini. Accepted means it was stored: the client must
// then end, the new address takes effect at the next start.
class TFrmIpSet : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmIpSet(QWidget *parent = nullptr);
    ~TFrmIpSet() override;

    QRadioButton *byName() const { return m_byName; }
    QRadioButton *byAddress() const { return m_byAddress; }
    QLineEdit *computerName() const { return m_computer; }
    QLineEdit *ipAddress() const { return m_ip; }

    void confirm(); // "确定": test, store, tell

private:
    void chooseWay();
    void resolveName(const QString &name);
    bool testConnection(const QString &host);

    QRadioButton *m_byName;
    QRadioButton *m_byAddress;
    QLineEdit *m_computer;
    QLineEdit *m_ip;
    int m_lookup = -1;
};
