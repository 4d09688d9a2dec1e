/*
 * Constants both ends of the wire protocol share: the version, the largest request and reply
 * sizes, the object name, and the operation names and map keys used in request and reply maps.
 */
#pragma once

#include <QtGlobal>

// Names and limits of wire protocol v1 (docs/protocol.md).
namespace wire {

inline constexpr int Version = 1;
// 64 MiB for a request. A reply may reach 1 GiB (1024 × 1024 × 1024 bytes), sixteen times as much,
// which still fits in a quint32.
inline constexpr quint32 MaxRequestSize = 64u * 1024 * 1024;
// Replies carry whole query results and backups, so they may be larger.
inline constexpr quint32 MaxReplySize = 1024u * 1024 * 1024;
inline constexpr char ObjectName[] = "assetserver.FWQ";

namespace op {
inline constexpr char Hello[] = "hello";
inline constexpr char Open[] = "open";
inline constexpr char Exec[] = "exec";
inline constexpr char Call[] = "call";
}

namespace key {
// These texts are the map keys sent on the wire, so renaming one changes what the peer must send
// and read.
inline constexpr char Op[] = "op";
inline constexpr char Object[] = "object";
inline constexpr char Version[] = "version";
inline constexpr char Server[] = "server";
inline constexpr char Id[] = "id";
inline constexpr char Ok[] = "ok";
inline constexpr char Error[] = "error";
inline constexpr char Provider[] = "provider";
inline constexpr char Sql[] = "sql";
inline constexpr char Method[] = "method";
inline constexpr char Args[] = "args";
inline constexpr char Result[] = "result";
inline constexpr char Columns[] = "columns";
inline constexpr char Rows[] = "rows";
inline constexpr char RowsAffected[] = "rowsAffected";
inline constexpr char Name[] = "name";
inline constexpr char Type[] = "type";
}

} // namespace wire
