#pragma once

#include "clientlist.h"
#include "datafolder.h"
#include "fileusage.h"

// What every session of one server shares.
struct ServerContext
{
    explicit ServerContext(const QString &root) : folder(root) {}

    DataFolder folder;
    FileUsage files;
    ClientList clients;
};
