// Entry point of the main program. Until the application shell exists it prepares the way to the
// database: it connects to the server named by the environment through the data-access layer,
// creates the office database at the current schema version when there is none, and reports what
// it finds.
#include "platform/dataaccess/DbConnection.h"
#include "platform/dataaccess/DbQuery.h"
#include "sql/schema/DbSchemaConnection.h"
#include "sql/schema/SchemaCreation.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextStream>

using namespace bcv;

namespace {

QString Env(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

QString ScalarText(TDbConnection &connection, const QString &sql, const QString &param = QString())
{
    TDbQuery query(&connection);
    query.SetSql(sql);
    if (!param.isNull()) {
        query.ParamByName(QStringLiteral("P")).DataType = ftWideString;
        query.ParamByName(QStringLiteral("P")).Value = param;
    }
    query.Open();
    return query.Eof() ? QString() : query.Field(0).Value().ToString();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Brindlecove"));
    QTextStream out(stdout), err(stderr);

    TDbConnectParams params;
    params.Provider = TDbProvider::MySql;
    params.Socket = Env("BCV_DB_SOCKET");
    params.Server = Env("BCV_DB_HOST");
    params.Port = Env("BCV_DB_PORT").toInt();
    params.User = Env("BCV_DB_USER");
    params.Password = Env("BCV_DB_PASSWORD");
    const QString database = Env("BCV_DB_NAME").isEmpty() ? QStringLiteral("brindlecove") : Env("BCV_DB_NAME");
    if (params.Socket.isEmpty() && params.Server.isEmpty()) {
        err << "Brindlecove: no database server given (start the program with ./bcv run)\n";
        return 2;
    }
    if (!QRegularExpression(QStringLiteral("^[A-Za-z0-9_]+$")).match(database).hasMatch()) {
        err << "Brindlecove: the database name may hold only letters, digits and \"_\": " << database << "\n";
        return 2;
    }
    try {
        {
            TDbConnection server(params);
            server.ExecSql(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` CHARACTER SET utf8mb4").arg(database));
        }
        params.Database = database;
        TDbConnection connection(params);
        out << "Database server: " << ScalarText(connection, QStringLiteral("SELECT VERSION()")) << "\n";
        const bool hasSchema = !ScalarText(connection,
            QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                           "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = :P"),
            QStringLiteral("Settings"))
                                    .isEmpty();
        if (!hasSchema) {
            out << "Creating database \"" << database << "\" at schema version " << kSchemaVersion << " ...\n";
            out.flush();
            TDbSchemaConnection schema(connection);
            CreateSchema(schema, TSchemaDialect::MySQL);
        }
        out << "Database: " << database << ", schema version "
            << ScalarText(connection, QStringLiteral("SELECT `Value` FROM `Settings` WHERE `Name` = :P"),
                   QStringLiteral("Tables"))
            << "\n";
    } catch (const Exception &e) {
        err << "Brindlecove: " << e.Message() << "\n";
        return 1;
    }
    return 0;
}
