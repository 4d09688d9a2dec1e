#pragma once

#include <QObject>

class QSocketNotifier;

// Ends the client in order (through environment::endProgram, so the main
// window signs off) when the system ends it: SIGTERM, SIGINT, SIGHUP, or
// the desktop session closing.
class SystemEndWatcher : public QObject
{
    Q_OBJECT

public:
    explicit SystemEndWatcher(QObject *parent = nullptr);
    ~SystemEndWatcher() override;

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
