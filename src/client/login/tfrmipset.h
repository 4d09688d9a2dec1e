#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// Tests a connection to a server given by computer name or IP address and
// port and stores it in the user's ServerIP.ini, saying where that is (and
// when the site-wide default is in use until then). Accepted means it was
// stored: the client must then end, the new address takes effect at the
// next start. Shows the fingerprint of the certificate trusted for that
// server and can forget it.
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
    QSpinBox *port() const { return m_port; }
    QLabel *location() const { return m_location; }
    QLabel *fingerprint() const { return m_fingerprint; }

    void confirm(); // "确定": test, store, tell
    void forgetCertificate(); // "忘记证书"

private:
    void chooseWay();
    void resolveName(const QString &name);
    bool testConnection(const QString &host);
    QString chosenServer() const;
    void showFingerprint();
    void showLocation();

    QRadioButton *m_byName;
    QRadioButton *m_byAddress;
    QLineEdit *m_computer;
    QLineEdit *m_ip;
    QSpinBox *m_port;
    QLabel *m_location;
    QLabel *m_fingerprint;
    int m_lookup = -1;
};
