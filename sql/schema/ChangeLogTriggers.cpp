/*
 * Builds the SQL text of the triggers that log a table's inserts, updates and deletes as DBCMT
 * rows and stamp each inserted or updated row with the id of its log row. Both public builders
 * check the target's names first and then branch by dialect: the SQL Server statements come from
 * one function, the MySQL ones from a table of patterns. One builder returns bare statements, the
 * other surrounds the same texts with drops and delimiters. In both dialects the transaction type
 * is 1 for an insert, 2 for an update and 3 for a delete.
 */
#include "sql/schema/ChangeLogTriggers.h"

#include "foundation/text/Format.h"

namespace bcv {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// SQL Server: %0 trigger name, %1 table, %2 change-id column, %3 entity type, %4 identity column.
// The update trigger differs only in its event and transaction type. Each inserted or updated row
// gets its own DBCMT row; stamping the row fires the update trigger one level deeper, where the
// nesting test ends it.
QString MSSQL_InsertUpdateTrigger(const QString &event, int transactionType)
{
    // Two substitutions run over this text. The arg call on the VALUES line replaces that line's
    // lowest marker, %1, with the transaction type, so for an update it becomes "VALUES (@NOW, 2,
    // %3:d, @%4:s);". The %1 on the other lines still means the table and waits for Format in
    // MSSQL_Triggers.
    return QStringList {
        QStringLiteral("CREATE TRIGGER %0:s ON %1:s AFTER ") + event + QStringLiteral(" AS"),
        QStringLiteral("BEGIN"),
        QStringLiteral("IF ((SELECT TRIGGER_NESTLEVEL()) > 1 ) RETURN;"),
        QStringLiteral("DECLARE @NOW datetime = getutcdate();"),
        QStringLiteral("DECLARE @%4:s bigint;"),
        QStringLiteral("DECLARE @DBCMT_ID bigint;"),
        QStringLiteral("DECLARE c CURSOR LOCAL FAST_FORWARD FOR"),
        QStringLiteral("SELECT %4:s FROM inserted;"),
        QStringLiteral("OPEN c;"),
        QStringLiteral("FETCH NEXT FROM c INTO @%4:s;"),
        QStringLiteral("WHILE @@FETCH_STATUS = 0"),
        QStringLiteral("BEGIN"),
        QStringLiteral(
            "INSERT INTO DBCMT (DBCMT_TIMESTAMP_UTC,DBCMT_TRANSACTION_TYPE,DBCMT_ENTITY_TYPE,DBCMT_ENTITY_ID)"),
        QStringLiteral("VALUES (@NOW, %1, %3:d, @%4:s);").arg(transactionType),
        QStringLiteral("SET @DBCMT_ID = @@IDENTITY;"),
        QStringLiteral("UPDATE %1:s SET %2:s = @DBCMT_ID WHERE %4:s = @%4:s;"),
        QStringLiteral("FETCH NEXT FROM c INTO @%4:s;"),
        QStringLiteral("END"),
        QStringLiteral("CLOSE c;"),
        QStringLiteral("DEALLOCATE c;"),
        QStringLiteral("END;"),
    }
        .join(kCrLf);
}

QList<TChangeLogTrigger> MSSQL_Triggers(const TChangeLogTarget &t)
{
    QList<TChangeLogTrigger> triggers;
    const QString insertName = ChangeLogTriggerName(t.Table, QStringLiteral("AFTER_INSERT"));
    const QString updateName = ChangeLogTriggerName(t.Table, QStringLiteral("AFTER_UPDATE"));
    const QString deleteName = ChangeLogTriggerName(t.Table, QStringLiteral("AFTER_DELETE"));
    // The argument order must follow the %0 to %4 numbering of MSSQL_InsertUpdateTrigger.
    triggers.append({insertName,
        Format(MSSQL_InsertUpdateTrigger(QStringLiteral("INSERT"), 1),
            {insertName, t.Table, t.ChangeIdColumn, t.EntityType, t.IdentityColumn})});
    triggers.append({updateName,
        Format(MSSQL_InsertUpdateTrigger(QStringLiteral("UPDATE"), 2),
            {updateName, t.Table, t.ChangeIdColumn, t.EntityType, t.IdentityColumn})});
    // A deleted row cannot be stamped, so one set-based insert logs the whole statement without a
    // cursor. The name is concatenated, which shifts the numbering: %0 is the table, %1 the entity
    // type, %2 the identity column. Type 7 and column WT_ID give "SELECT getutcdate(), 3, 7,
    // deleted.WT_ID FROM deleted".
    triggers.append({deleteName,
        Format(QStringLiteral("CREATE TRIGGER ") + deleteName + QStringLiteral(" ON %0:s AFTER DELETE AS") + kCrLf
                + QStringLiteral("BEGIN") + kCrLf
                + QStringLiteral("  INSERT INTO DBCMT "
                                 "(DBCMT_TIMESTAMP_UTC,DBCMT_TRANSACTION_TYPE,DBCMT_ENTITY_TYPE,DBCMT_ENTITY_ID)")
                + kCrLf + QStringLiteral("  SELECT getutcdate(), 3, %1:d, deleted.%2:s FROM deleted") + kCrLf
                + QStringLiteral("END;"),
            {t.Table, t.EntityType, t.IdentityColumn})});
    return triggers;
}

// MySQL: the texts end in the "$$" terminator of the script form; a single statement drops it. The
// insert pair writes the DBCMT row before the row is stored (its id is not known yet), stamps the
// row with that DBCMT_ID and fills the entity id after the insert.
enum TTriggerArg : quint8 { argTable, argChangeId, argEntityType, argIdentity, argNone };

// Ending must agree with the name spelled out in Pattern: drops are built from the ending, and a
// mismatch would leave the old trigger in place.
struct TMySqlTrigger {
    const char *Ending;
    const char *Pattern;
    TTriggerArg Args[4]; // what %0 to %3 stand for
};

// ChangeLogTriggerScript picks these entries by index, so their order is fixed. An update needs a
// single trigger because NEW already holds the identity value. LAST_INSERT_ID() is kept per
// connection, so inserts by other sessions do not disturb the stamp.
constexpr TMySqlTrigger kMySqlTriggers[] = {
    {"BEFORE_INSERT",
        "CREATE TRIGGER TG_DBCMT_%0:s_BEFORE_INSERT BEFORE INSERT ON %0:s FOR EACH ROW BEGIN   INSERT INTO DBCMT "
        "(DBCMT_TIMESTAMP_UTC,DBCMT_TRANSACTION_TYPE,DBCMT_ENTITY_TYPE)   VALUES(UTC_TIMESTAMP(),1,%2:d);   SET "
        "NEW.%1:s = LAST_INSERT_ID(); END $$",
        {argTable, argChangeId, argEntityType, argNone}},
    {"AFTER_INSERT",
        "CREATE TRIGGER TG_DBCMT_%0:s_AFTER_INSERT AFTER INSERT ON %0:s FOR EACH ROW BEGIN   UPDATE DBCMT SET "
        "DBCMT_ENTITY_ID=NEW.%1:s WHERE DBCMT_ID=NEW.%2:s; END $$",
        {argTable, argIdentity, argChangeId, argNone}},
    {"BEFORE_UPDATE",
        "CREATE TRIGGER TG_DBCMT_%0:s_BEFORE_UPDATE BEFORE UPDATE ON %0:s FOR EACH ROW BEGIN   INSERT INTO DBCMT "
        "(DBCMT_TIMESTAMP_UTC,DBCMT_TRANSACTION_TYPE,DBCMT_ENTITY_TYPE,DBCMT_ENTITY_ID)   "
        "VALUES(UTC_TIMESTAMP(),2,%2:d,NEW.%3:s);   SET NEW.%1:s = LAST_INSERT_ID(); END $$",
        {argTable, argChangeId, argEntityType, argIdentity}},
    {"AFTER_DELETE",
        "CREATE TRIGGER TG_DBCMT_%0:s_AFTER_DELETE AFTER DELETE ON %0:s FOR EACH ROW BEGIN   INSERT INTO DBCMT "
        "(DBCMT_TIMESTAMP_UTC,DBCMT_TRANSACTION_TYPE,DBCMT_ENTITY_TYPE,DBCMT_ENTITY_ID)   "
        "VALUES(UTC_TIMESTAMP(),3,%1:d,OLD.%2:s); END $$",
        {argTable, argEntityType, argIdentity, argNone}},
};

// Turns Args into the positional list for Format. argNone adds nothing, which works because it
// stands last; in an earlier slot it would shift the markers after it.
QString MySqlScriptText(const TMySqlTrigger &trigger, const TChangeLogTarget &t)
{
    QList<Variant> args;
    for (TTriggerArg arg : trigger.Args) {
        switch (arg) {
        case argTable:
            args << Variant(t.Table);
            break;
        case argChangeId:
            args << Variant(t.ChangeIdColumn);
            break;
        case argEntityType:
            args << Variant(qint32(t.EntityType));
            break;
        case argIdentity:
            args << Variant(t.IdentityColumn);
            break;
        case argNone:
            break;
        }
    }
    return Format(QString::fromLatin1(trigger.Pattern), args);
}

QString MySqlDrop(const QString &table, const QString &ending)
{
    return QStringLiteral("DROP TRIGGER IF EXISTS `%1`;").arg(ChangeLogTriggerName(table, ending));
}

// These names are pasted into the SQL text, so the check has to come before any statement is
// built.
void CheckTarget(const TChangeLogTarget &t)
{
    CheckIdentifier(t.Table);
    CheckIdentifier(t.IdentityColumn);
    CheckIdentifier(t.ChangeIdColumn);
}

} // namespace

QString ChangeLogTriggerName(const QString &table, const QString &ending)
{
    return QStringLiteral("TG_DBCMT_") + table + QLatin1Char('_') + ending;
}

QList<TChangeLogTrigger> ChangeLogTriggers(TSchemaDialect dialect, const TChangeLogTarget &target)
{
    CheckTarget(target);
    if (dialect == TSchemaDialect::MSSQL)
        return MSSQL_Triggers(target);
    QList<TChangeLogTrigger> triggers;
    for (const TMySqlTrigger &trigger : kMySqlTriggers) {
        QString text = MySqlScriptText(trigger, target);
        // "... END $$" becomes "... END". The terminator means something to a script client, not
        // to the server.
        text.chop(3); // " $$"
        triggers.append({ChangeLogTriggerName(target.Table, QString::fromLatin1(trigger.Ending)), text});
    }
    return triggers;
}

QStringList ChangeLogTriggerScript(TSchemaDialect dialect, const TChangeLogTarget &target)
{
    CheckTarget(target);
    QStringList entries;
    if (dialect == TSchemaDialect::MSSQL) {
        for (const TChangeLogTrigger &trigger : MSSQL_Triggers(target)) {
            // One arg call fills both %1 markers with the trigger name. Three triggers give six
            // entries, each drop directly before its create.
            entries << QStringLiteral("IF (OBJECT_ID(N'%1') IS NOT NULL) DROP TRIGGER %1;").arg(trigger.Name);
            entries << trigger.Create;
        }
        return entries;
    }
    const QString &t = target.Table;
    const auto created = [&](const TMySqlTrigger &trigger) {
        // The trigger bodies contain semicolons, so the delimiter is switched for this one CREATE
        // and restored before the next drop, which ends in a semicolon.
        entries << QStringLiteral("DELIMITER $$") << MySqlScriptText(trigger, target) << QStringLiteral("DELIMITER ;");
    };
    // Eight drops and four creates of three entries each make 20 entries in total.
    for (const char *ending : {"INSERT", "UPDATE", "DELETE", "BEFORE_INSERT"})
        entries << MySqlDrop(t, QString::fromLatin1(ending));
    created(kMySqlTriggers[0]);
    entries << MySqlDrop(t, QStringLiteral("AFTER_INSERT"));
    created(kMySqlTriggers[1]);
    entries << MySqlDrop(t, QStringLiteral("BEFORE_UPDATE"));
    created(kMySqlTriggers[2]);
    entries << MySqlDrop(t, QStringLiteral("AFTER_UPDATE")) << MySqlDrop(t, QStringLiteral("AFTER_DELETE"));
    created(kMySqlTriggers[3]);
    return entries;
}

} // namespace bcv
