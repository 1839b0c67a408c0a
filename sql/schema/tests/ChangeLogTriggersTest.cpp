/*
 * Pins, character for character, the SQL of the triggers that log a table's inserts, updates and
 * deletes in DBCMT, for SQL Server and MySQL. One sample target, kNotes, goes through both entry
 * points: ChangeLogTriggers gives the bare CREATE statements with their names, while
 * ChangeLogTriggerScript adds drops before them and, for MySQL, DELIMITER lines around them. The
 * last test checks that a column name which is not a plain identifier is refused with an
 * exception. A change of spacing or line endings in the generated text fails here too.
 */
#include "sql/schema/ChangeLogTriggers.h"
#include "foundation/core/Exception.h"

#include <gtest/gtest.h>

namespace bcv {
namespace {

// The 34 comes back as DBCMT_ENTITY_TYPE in the expected INSERT INTO DBCMT statements, beside the
// transaction type: 1 for insert, 2 for update, 3 for delete.
const TChangeLogTarget kNotes {
    QStringLiteral("TT_NOTES"), QStringLiteral("NOTE_ID"), QStringLiteral("NOTE_DBCMT_ID"), 34};

QStringList Names(const QList<TChangeLogTrigger> &triggers)
{
    QStringList names;
    for (const TChangeLogTrigger &trigger : triggers)
        names << trigger.Name;
    return names;
}

TEST(ChangeLogTriggers, WritesTheSqlServerTriggers)
{
    const auto triggers = ChangeLogTriggers(TSchemaDialect::MSSQL, kNotes);
    EXPECT_EQ(Names(triggers),
        (QStringList {QStringLiteral("TG_DBCMT_TT_NOTES_AFTER_INSERT"),
            QStringLiteral("TG_DBCMT_TT_NOTES_AFTER_UPDATE"), QStringLiteral("TG_DBCMT_TT_NOTES_AFTER_DELETE")}));
    // SQL Server fires a trigger once per statement, so the cursor walks all rows of inserted and
    // gives each its own DBCMT row, whose identity goes back into NOTE_DBCMT_ID. That UPDATE of
    // TT_NOTES fires the update trigger in turn; there the nesting level is 2, so it returns at
    // once and an insert is not logged again as an update.
    const QString insert = QStringLiteral(
        "CREATE TRIGGER TG_DBCMT_TT_NOTES_AFTER_INSERT ON TT_NOTES AFTER INSERT AS\r\n"
        "BEGIN\r\n"
        "IF ((SELECT TRIGGER_NESTLEVEL()) > 1 ) RETURN;\r\n"
        "DECLARE @NOW datetime = getutcdate();\r\n"
        "DECLARE @NOTE_ID bigint;\r\n"
        "DECLARE @DBCMT_ID bigint;\r\n"
        "DECLARE c CURSOR LOCAL FAST_FORWARD FOR\r\n"
        "SELECT NOTE_ID FROM inserted;\r\n"
        "OPEN c;\r\n"
        "FETCH NEXT FROM c INTO @NOTE_ID;\r\n"
        "WHILE @@FETCH_STATUS = 0\r\n"
        "BEGIN\r\n"
        "INSERT INTO DBCMT (DBCMT_TIMESTAMP_UTC,DBCMT_TRANSACTION_TYPE,DBCMT_ENTITY_TYPE,DBCMT_ENTITY_ID)\r\n"
        "VALUES (@NOW, 1, 34, @NOTE_ID);\r\n"
        "SET @DBCMT_ID = @@IDENTITY;\r\n"
        "UPDATE TT_NOTES SET NOTE_DBCMT_ID = @DBCMT_ID WHERE NOTE_ID = @NOTE_ID;\r\n"
        "FETCH NEXT FROM c INTO @NOTE_ID;\r\n"
        "END\r\n"
        "CLOSE c;\r\n"
        "DEALLOCATE c;\r\n"
        "END;");
    EXPECT_EQ(triggers[0].Create, insert);
    // Deriving the update text from the insert text holds the two triggers to the same body: they
    // may differ in name, event and transaction type alone.
    QString update = insert;
    update.replace(QStringLiteral("_AFTER_INSERT ON TT_NOTES AFTER INSERT"),
        QStringLiteral("_AFTER_UPDATE ON TT_NOTES AFTER UPDATE"));
    update.replace(QStringLiteral("(@NOW, 1,"), QStringLiteral("(@NOW, 2,"));
    EXPECT_EQ(triggers[1].Create, update);
    // After a delete no row is left to take a change id, so one INSERT ... SELECT over deleted
    // logs all rows without a cursor.
    EXPECT_EQ(triggers[2].Create,
        QStringLiteral(
            "CREATE TRIGGER TG_DBCMT_TT_NOTES_AFTER_DELETE ON TT_NOTES AFTER DELETE AS\r\n"
            "BEGIN\r\n"
            "  INSERT INTO DBCMT (DBCMT_TIMESTAMP_UTC,DBCMT_TRANSACTION_TYPE,DBCMT_ENTITY_TYPE,DBCMT_ENTITY_ID)\r\n"
            "  SELECT getutcdate(), 3, 34, deleted.NOTE_ID FROM deleted\r\n"
            "END;"));

    const QStringList script = ChangeLogTriggerScript(TSchemaDialect::MSSQL, kNotes);
    // Three triggers, each as a drop followed by its create, so entry 4 is the drop for the third
    // one.
    ASSERT_EQ(script.size(), 6);
    EXPECT_EQ(script[0],
        QStringLiteral("IF (OBJECT_ID(N'TG_DBCMT_TT_NOTES_AFTER_INSERT') IS NOT NULL) DROP TRIGGER "
                       "TG_DBCMT_TT_NOTES_AFTER_INSERT;"));
    EXPECT_EQ(script[1], insert);
    EXPECT_EQ(script[4],
        QStringLiteral("IF (OBJECT_ID(N'TG_DBCMT_TT_NOTES_AFTER_DELETE') IS NOT NULL) DROP TRIGGER "
                       "TG_DBCMT_TT_NOTES_AFTER_DELETE;"));
}

TEST(ChangeLogTriggers, WritesTheMySqlTriggersAsStatementsAndAsScript)
{
    // MySQL needs two triggers for an insert. Before it, NEW can still be changed but the
    // auto-increment NOTE_ID is not known; after it, the id is known but NEW is fixed. The second
    // trigger therefore finds the DBCMT row by the change id stored in the first and adds the
    // entity id.
    const QString beforeInsert = QStringLiteral(
        "CREATE TRIGGER TG_DBCMT_TT_NOTES_BEFORE_INSERT BEFORE INSERT ON TT_NOTES FOR EACH ROW BEGIN   INSERT INTO "
        "DBCMT (DBCMT_TIMESTAMP_UTC,DBCMT_TRANSACTION_TYPE,DBCMT_ENTITY_TYPE)   VALUES(UTC_TIMESTAMP(),1,34);   SET "
        "NEW.NOTE_DBCMT_ID = LAST_INSERT_ID(); END");
    const QString afterInsert = QStringLiteral(
        "CREATE TRIGGER TG_DBCMT_TT_NOTES_AFTER_INSERT AFTER INSERT ON TT_NOTES FOR EACH ROW BEGIN   UPDATE DBCMT SET "
        "DBCMT_ENTITY_ID=NEW.NOTE_ID WHERE DBCMT_ID=NEW.NOTE_DBCMT_ID; END");
    // On an update the row already has its id, so one BEFORE trigger can log it whole and set the
    // change id.
    const QString beforeUpdate = QStringLiteral(
        "CREATE TRIGGER TG_DBCMT_TT_NOTES_BEFORE_UPDATE BEFORE UPDATE ON TT_NOTES FOR EACH ROW BEGIN   INSERT INTO "
        "DBCMT (DBCMT_TIMESTAMP_UTC,DBCMT_TRANSACTION_TYPE,DBCMT_ENTITY_TYPE,DBCMT_ENTITY_ID)   "
        "VALUES(UTC_TIMESTAMP(),2,34,NEW.NOTE_ID);   SET NEW.NOTE_DBCMT_ID = LAST_INSERT_ID(); END");
    const QString afterDelete = QStringLiteral(
        "CREATE TRIGGER TG_DBCMT_TT_NOTES_AFTER_DELETE AFTER DELETE ON TT_NOTES FOR EACH ROW BEGIN   INSERT INTO "
        "DBCMT (DBCMT_TIMESTAMP_UTC,DBCMT_TRANSACTION_TYPE,DBCMT_ENTITY_TYPE,DBCMT_ENTITY_ID)   "
        "VALUES(UTC_TIMESTAMP(),3,34,OLD.NOTE_ID); END");

    const auto triggers = ChangeLogTriggers(TSchemaDialect::MySQL, kNotes);
    ASSERT_EQ(triggers.size(), 4);
    EXPECT_EQ(triggers[0].Name, QStringLiteral("TG_DBCMT_TT_NOTES_BEFORE_INSERT"));
    EXPECT_EQ(triggers[0].Create, beforeInsert);
    EXPECT_EQ(triggers[1].Create, afterInsert);
    EXPECT_EQ(triggers[2].Create, beforeUpdate);
    EXPECT_EQ(triggers[3].Create, afterDelete);

    const QString delimiter = QStringLiteral("DELIMITER $$"), back = QStringLiteral("DELIMITER ;");
    const auto drop = [](const char *ending) {
        return QStringLiteral("DROP TRIGGER IF EXISTS `TG_DBCMT_TT_NOTES_%1`;").arg(QLatin1String(ending));
    };
    // The trigger bodies contain semicolons, so the mysql client needs another delimiter while it
    // reads them.
    const QString terminator = QStringLiteral(" $$");
    // More names are dropped than created: the three without BEFORE or AFTER and AFTER_UPDATE have
    // no CREATE after them. That makes 8 drops and 4 creates of 3 lines each, 20 entries.
    EXPECT_EQ(ChangeLogTriggerScript(TSchemaDialect::MySQL, kNotes),
        (QStringList {drop("INSERT"), drop("UPDATE"), drop("DELETE"), drop("BEFORE_INSERT"), delimiter,
            beforeInsert + terminator, back, drop("AFTER_INSERT"), delimiter, afterInsert + terminator, back,
            drop("BEFORE_UPDATE"), delimiter, beforeUpdate + terminator, back, drop("AFTER_UPDATE"),
            drop("AFTER_DELETE"), delimiter, afterDelete + terminator, back}));
}

TEST(ChangeLogTriggers, RefusesNamesThatAreNotPlainIdentifiers)
{
    TChangeLogTarget bad = kNotes;
    // Names stand unquoted in the generated SQL, so this one would end the statement and start
    // another if it were let through.
    bad.ChangeIdColumn = QStringLiteral("NOTE_DBCMT_ID = 0; DROP TABLE DBCMT; --");
    EXPECT_THROW(ChangeLogTriggers(TSchemaDialect::MySQL, bad), Exception);
    EXPECT_THROW(ChangeLogTriggerScript(TSchemaDialect::MSSQL, bad), Exception);
}

} // namespace
} // namespace bcv
