// Inserting a row whose identity the server assigns, with an outcome that is always known: the row
// and the read of its identity commit together, and when the connection is lost during the commit
// the row is looked up by that identity once the server has finished with the lost session.
#pragma once

#include "sql/driver/SQL_Core.h"

#include <functional>

namespace bcv {

/// Runs AInsertSql (an INSERT into ATableName with AParams) and returns the identity the server gave
/// the row (0 when it gave none). Outside a transaction of the caller, the insert runs in one of its
/// own, so that it is stored with its identity read or not at all:
/// - a failure before the commit was sent leaves no row (a lost connection's work is undone by the
///   server, a refused statement's by a rollback); a lost connection, a deadlock and a lock-wait
///   time-out are tried again, up to three times in all;
/// - a connection lost during the commit is made again and the row looked up by its identity with a
///   locking read, which waits until the lost session's commit or rollback is over: found, the insert
///   is done; not found, it is tried again as above;
/// - when even that look-up cannot be made, raises EDbError saying the outcome is unknown.
/// So a raise means the row is not stored (but for that last case), and saving again never
/// duplicates it. Inside the caller's transaction, insert and identity read simply join it. The names
/// are the program's own (checked). Any thread; AQuery is the caller's and used throughout.
///
/// AFollowUp, when given, runs after the identity read with the identity (not 0) on AQuery, inside the
/// same transaction: what it reads commits with the row, and when it fails the insert fails with it
/// (a lost connection is tried again as above), so it can never turn a stored row into a reported
/// failure. It runs again with every new attempt.
using TIdentityInsertFollowUp = std::function<void(qint64 AIdentity)>;
qint64 ExecIdentityInsert(TSQL_Core &ACore, TSQL_Query &AQuery, const QString &AInsertSql,
    const TSQL_ParamArray &AParams, const QString &ATableName, const QString &AIdentityName,
    const TIdentityInsertFollowUp &AFollowUp = {});

/// The look-up that settles a lost commit: counts the row of that identity with a locking read, so that
/// it waits for the final state of a row another session still holds (MySQL "LOCK IN SHARE MODE", SQL
/// Server "READCOMMITTEDLOCK"). Raises for names that are no plain identifiers. Pure; any thread.
QString IdentityLookUpSql(
    TSqlDriverType ADriver, const QString &ATableName, const QString &AIdentityName, qint64 AIdentity);

} // namespace bcv
