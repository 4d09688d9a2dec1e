#pragma once

class RemoteClient;

// Fills account set 1 with `count` asset cards in one transaction, all of
// them started on 2026-01-15, priced 1000 to 1996, in one department.
void insertAssetRows(RemoteClient &client, int count);
