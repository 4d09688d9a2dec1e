#pragma once

#include "fileusage.h"
#include "store.h"

namespace storage {

// The SQLite files under a root folder: data/tvk_jxc0.mdb (master and
// template), data/tvk_jxc<N>.mdb (account sets), data/LogFile.mdb. Use is
// counted in this process: one server owns the folder.
class SqliteStore : public Store
{
public:
    explicit SqliteStore(const QString &root);

    QString file(int database) const;

    // The account set bench_server measures point writes on without the
    // trail (ASSETSERVER_BENCH_UNAUDITED_SET, read once at start); 0: none.
    static const char *unauditedSetVariable() { return "ASSETSERVER_BENCH_UNAUDITED_SET"; }

    void setEventLog(std::function<void(const QString &line)> log) override;
    QStringList prepare(const QString &encodedAdminPassword) override;
    QString describe(int database) const override;
    bool exists(int database) override;
    std::unique_ptr<Connection> open(int database) override;
    Claim use(int database) override;
    int users(int database) override;
    bool tryExclusive(int database, Claim *claim, int ownUses = 0) override;
    void createFromMaster(int number) override;
    std::unique_ptr<Change> createFromMasterWith(Connection &master, int number) override;
    bool remove(int number) override;
    std::unique_ptr<Change> removeWith(Connection &master, int number) override;
    void backUp(int database, const QString &file) override;
    void restore(const QString &file, int number, const QStringList &keep = {}) override;

private:
    Claim useFile(const QString &path);
    // Account-set files moved aside by a server that stopped before their
    // master transaction ended: back in place when the set is listed.
    void settleParkedFiles();

    QString m_root;
    FileUsage m_files;
    int m_unauditedSet = 0;
};

} // namespace storage
