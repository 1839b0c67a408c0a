// Prepares a developer's private server for the desktop program: creates the office database at the
// current schema version when it does not exist or holds no tables yet, and stores (or refreshes) the
// connection profile "Local database" for the server named by the environment, making it the default
// when no default is set. The profile saves no log-in: the program asks for it at each start until the
// user chooses to save it. `./bcv run` calls it before it starts the program.
#include "foundation/crypto/SettingsCipher.h"
#include "platform/dataaccess/DbConnection.h"
#include "sql/schema/DbSchemaConnection.h"
#include "sql/schema/SchemaCreation.h"
#include "sql/session/ClassSQL_FrameWorkSettings.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextStream>

using namespace bcv;

namespace {

QString Env(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Brindlecove"));
    QTextStream out(stdout), err(stderr);

    const QString connectionName = QStringLiteral("Local database");
    const QString database = Env("BCV_DB_NAME").isEmpty() ? QStringLiteral("brindlecove") : Env("BCV_DB_NAME");
    TDbConnectParams params;
    params.Provider = TDbProvider::MySql;
    params.Socket = Env("BCV_DB_SOCKET");
    params.Server = Env("BCV_DB_HOST");
    params.Port = Env("BCV_DB_PORT").toInt();
    params.User = Env("BCV_DB_USER");
    params.Password = Env("BCV_DB_PASSWORD");
    if (params.Server.isEmpty() || params.Port == 0 || params.User.isEmpty()) {
        err << "bcv-dev-connection: BCV_DB_HOST, BCV_DB_PORT and BCV_DB_USER name the server (scripts/mariadb.sh "
               "env)\n";
        return 2;
    }
    if (!QRegularExpression(QStringLiteral("^[A-Za-z0-9_]+$")).match(database).hasMatch()) {
        err << "bcv-dev-connection: the database name may hold only letters, digits and \"_\": " << database << "\n";
        return 2;
    }
    try {
        {
            TDbConnection server(params);
            server.ExecSql(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` CHARACTER SET utf8mb4").arg(database));
        }
        params.Database = database;
        TDbConnection connection(params);
        TDbSchemaConnection schema(connection);
        bool created = false;
        switch (SchemaCreationState(schema, TSchemaDialect::MySQL)) {
        case TSchemaCreationState::Created:
            break;
        case TSchemaCreationState::Foreign:
            err << "bcv-dev-connection: the database \"" << database
                << "\" holds tables of another program; name another one with BCV_DB_NAME\n";
            return 1;
        case TSchemaCreationState::Empty:
        case TSchemaCreationState::Unfinished:
            out << "Creating database \"" << database << "\" at schema version " << kSchemaVersion << " ...\n";
            out.flush();
            CreateOrRecreateSchema(schema, TSchemaDialect::MySQL);
            created = true;
            break;
        }

        // The program connects over TCP; the port may change whenever the private server restarts.
        TSQL_FrameWorkSettings profile;
        if (TSQL_FrameWorkSettings::ConnectionExistsInRegistry(connectionName))
            profile.LoadFromRegistry(connectionName);
        TSQL_DatabaseConnectionSettings &db = profile.DatabaseConnectionSettings;
        db.DBDriver = sdtMySql;
        db.DBLogin = EncryptSettingsString(params.User);
        db.DBPassword = EncryptSettingsString(params.Password);
        db.DBDataSource = EncryptSettingsString(params.Server + QLatin1Char(':') + QString::number(params.Port));
        db.DBCatalogue = EncryptSettingsString(database);
        // A saved log-in belongs to the users of the database it was saved for, never to a new one.
        if (created) {
            profile.UserLogin.clear();
            profile.UserPassword.clear();
        }
        profile.SaveToRegistry(connectionName);
        if (TSQL_FrameWorkSettings::GetDefaultConnectionFromRegistry().isEmpty())
            TSQL_FrameWorkSettings::SetDefaultConnectionInRegistry(connectionName);
        out << "Connection \"" << connectionName << "\": database \"" << database << "\" on " << params.Server << ":"
            << params.Port << "\n";
    } catch (const Exception &e) {
        err << "bcv-dev-connection: " << e.Message() << "\n";
        return 1;
    }
    return 0;
}
