// Entry point of the main program. Until the application shell exists it checks the way to the
// database: it connects to the server named by the environment and reports what it finds.
#include <QCoreApplication>
#include <QTextStream>
#include <mysql.h>
#include <pwd.h>
#include <unistd.h>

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

    const QByteArray socket = Env("BCV_DB_SOCKET").toUtf8();
    const QByteArray database
        = (Env("BCV_DB_NAME").isEmpty() ? QStringLiteral("brindlecove") : Env("BCV_DB_NAME")).toUtf8();
    if (socket.isEmpty()) {
        err << "Brindlecove: no database server given (start the program with ./bcv run)\n";
        return 2;
    }
    MYSQL *m = mysql_init(nullptr);
    // The private server admits the operating-system user on its socket without a password.
    const passwd *pw = getpwuid(geteuid());
    if (!mysql_real_connect(m, "localhost", pw ? pw->pw_name : "root", nullptr, nullptr, 0, socket.constData(), 0)) {
        err << "Brindlecove: cannot connect to the database server: " << mysql_error(m) << "\n";
        mysql_close(m);
        return 1;
    }
    out << "Database server: " << mysql_get_server_info(m) << "\n";

    QString version
        = QStringLiteral("none (database \"%1\" has no settings table yet)").arg(QString::fromUtf8(database));
    if (mysql_select_db(m, database.constData()) == 0
        && mysql_query(m, "SELECT `Value` FROM `Settings` WHERE `Name` = 'Tables'") == 0) {
        if (MYSQL_RES *res = mysql_store_result(m)) {
            if (MYSQL_ROW row = mysql_fetch_row(res); row && row[0])
                version = QString::fromUtf8(row[0]);
            mysql_free_result(res);
        }
    }
    out << "Schema version: " << version << "\n";
    mysql_close(m);
    return 0;
}
