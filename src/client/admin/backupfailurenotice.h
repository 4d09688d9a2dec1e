#pragma once

class QWidget;

// Tells a user who may back up (数据备份) that the server's last automatic
// copy failed, once at start-up, so a site learns of it before it needs the
// copy. Silent while the copies succeed.
void tellBackupFailure(QWidget *parent);
