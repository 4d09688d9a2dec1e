#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include "backupschedule.h"
#include "serverlimits.h"

// The server's command line, after the settings file --config names: an
// option given on the command line wins over the file's.
struct ServerOptions
{
    QString root;
    quint16 port = 211;
    QHostAddress listen = QHostAddress::Any;
    quint16 notifyPort = 7477;
    bool headless = false;
    // The site's own TLS certificate (PEM, leaf first) and its key; empty:
    // the pair the server makes in its root folder.
    QString certificateFile;
    QString keyFile;
    // Serve unencrypted clients too.
    bool allowPlain = false;
    // How long an orderly shutdown waits for listed clients (hidden option).
    int shutdownWaitSeconds = 60;
    ServerLimits limits;
    // The phone's stock-take page over HTTPS on this port; -1: off.
    int webPort = -1;
    // How long an idle phone stays signed in.
    int webSessionSeconds = 30 * 60;
    // Phones signed in at once, in all and of one user.
    int webSessions = 30;
    int webSessionsPerUser = 3;
    // postgresql://... : the databases live there instead of under root/data.
    QString database;
    BackupSchedule backups;
    // The settings file read before the command line (--config).
    QString configFile;
    // Print the site's health and end (--check).
    bool check = false;
    // Walk every account set's audit trail and end (--verify-audit).
    bool verifyAudit = false;
    // Print the version and end (--version).
    bool version = false;

    // Parses the arguments; on a bad or unknown option or value returns
    // false with one line in *error naming it (FILE:LINE: for the settings
    // file's); for --help, false with the usage text.
    static bool parse(const QStringList &arguments, const QString &defaultRoot,
                      ServerOptions *options, QString *error);
};
