#pragma once

class QTextStream;
struct ServerOptions;

// `assetserver --verify-audit`: walks the audit trail of every account set
// and says, for each, how many records its chain holds and its last hash,
// or the first record whose hash does not hold.
class AuditVerification
{
public:
    // 0 when every chain holds, 1 when one is broken, 2 when the databases
    // cannot be read.
    static int report(const ServerOptions &options, QTextStream &out);
};
