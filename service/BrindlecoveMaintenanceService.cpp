// The maintenance service program: a daemon under systemd, "/RUN" for a console run that ends on
// Escape, "-DEBUG" for a foreground run without service-manager notices.
#include "foundation/core/Exception.h"
#include "mail/engine/ExtEmailMessage.h"
#include "mail/engine/SystemMessageMail.h"
#include "platform/daemon/DaemonControl.h"
#include "service/host/ClassServiceConnection.h"
#include "service/host/Main.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

using namespace bcv;

namespace {

const char *DefaultSettingsFile = "/etc/brindlecove/BrindlecoveMaintenanceService.ini";

// Handed to the service in main as its mail sender. The message is sent before the call returns.
void SendAdminMail(const TSQL_FrameWorkEmailAccountSettings &AAccount, const QString &ARecipients,
    const QString &ASubject, const QString &AHtml)
{
    TExtEmailMessage message;
    message.SetSender(0, QString(), AAccount.FromAddress);
    message.SetToRecipients(ARecipients);
    message.SetSubject(ASubject);
    message.SetHtmlBody(AHtml);
    SendEmailMessageNow(message, AAccount.GetSendEmailAccountRecord());
}

// Exit code 2 stands for a wrong command line, while main returns 1 when the service fails to
// start.
int Usage()
{
    std::fputs("Usage: BrindlecoveMaintenanceService [--config FILE] [/RUN | -DEBUG]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString settings = QString::fromLatin1(DefaultSettingsFile);
    QStringList args = app.arguments().mid(1);
    // The option is removed together with its value, so that the mode is the first argument left:
    // "--config a.ini /RUN" leaves "/RUN". An option without a value ends in the usage text.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--config")) {
            if (i + 1 >= args.size())
                return Usage();
            settings = args[i + 1];
            args.remove(i, 2);
            break;
        }
    }
    // The mode ignores case. No argument, or one that is not recognised, means a daemon run with
    // service-manager notices.
    const QString mode = args.isEmpty() ? QString() : args.first().trimmed().toUpper();
    const bool console = mode == QStringLiteral("/RUN");
    const bool notify = !console && mode != QStringLiteral("-DEBUG");

    // Declared before the service, so it is destroyed after it: the connections made by the
    // factory below keep a reference to it.
    TScheduler scheduler(TScheduleClock::System());
    scheduler.Start();
    TBrindlecoveMaintenanceService service(
        settings, console,
        [&scheduler](TServiceConnectionManager &AManager, const QString &APath) {
            return std::make_unique<TServiceConnection>(AManager, APath, scheduler);
        },
        SendAdminMail);

    // Both a signal and the Escape key can request the stop; the flag turns the second request
    // into a no-op.
    bool stopped = false;
    const auto stop = [&] {
        if (stopped)
            return;
        stopped = true;
        if (notify)
            DaemonNotifyStopping();
        // Runs between timer events: a running batch or job has finished.
        service.ServiceStop();
        app.quit();
    };
    TStopSignalNotifier stopSignals([&](int) { stop(); });

    if (!service.ServiceStart()) {
        service.ConnectionManager().ReportInfo(QStringLiteral("Failed to start"));
        return 1;
    }
    // Declared outside the block so that the key reader lives until the event loop ends.
    std::unique_ptr<TConsoleEscapeReader> keys;
    if (console) {
        service.ConnectionManager().ReportInfo(QStringLiteral("Entering TService.ServiceExecute"));
        service.EnableTimers();
        // Called once directly, so that a console run does not wait for the first timer event.
        service.Timer1Timer();
        service.ConnectionManager().ReportInfo(QStringLiteral("PRESS ESC to quit..."));
        keys = std::make_unique<TConsoleEscapeReader>([&] {
            service.ConnectionManager().ReportInfo(QStringLiteral("Leaving TService.ServiceExecute"));
            stop();
        });
    }
    // Sent only after ServiceStart succeeded, so the service manager never sees a failed start as
    // ready.
    if (notify)
        DaemonNotifyReady();
    return app.exec();
}
