#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;

// Tests a connection to a server given by computer name or IP address and
// stores it in ServerIP.ini. Accepted means it was stored: the client must
// then end, the new address takes effect at the next start. Shows the
// fingerprint of the certificate trusted for that server and can forget it.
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
    QLabel *fingerprint() const { return m_fingerprint; }

    void confirm(); // "确定": test, store, tell
    void forgetCertificate(); // "忘记证书"

private:
    void chooseWay();
    void resolveName(const QString &name);
    bool testConnection(const QString &host);
    QString chosenServer() const;
    void showFingerprint();

    QRadioButton *m_byName;
    QRadioButton *m_byAddress;
    QLineEdit *m_computer;
    QLineEdit *m_ip;
    QLabel *m_fingerprint;
    int m_lookup = -1;
};
