// The least of the e-mail engine that system notification mails need: a message built from a stored
// e-mail template, the macros that fill it, and the hook through which a session's send-e-mail system
// queues messages. The e-mail engine builds the full forms of these on top.
#pragma once

#include "platform/richtext/ExtRichText.h"

#include <QString>
#include <memory>
#include <vector>

namespace bcv {

class TSQL_Core;
class TStdPooledThread;

/// One macro, written in templates as its name between two "#" signs ("#TASK_INFO#"). The HTML value
/// goes into HTML bodies as it is (the maker escapes what it puts in), the plain value into subjects.
/// Named apart from the e-mail engine's macro classes (mail/engine/ClassRichTextMacroManager.h) so that
/// both headers can be included together.
struct TSystemEmailMacro {
    QString Name;
    QString HtmlValue;
    QString PlainValue;

    static TSystemEmailMacro Create(
        const QString &AMacroName, const QString &AMacroHtmlValue, const QString &AMacroPlainValue);
    /// A rich text as a macro: its plain text through HtmlEscapeMailText with its line breaks as "<br>"
    /// for bodies, unchanged for subjects.
    static TSystemEmailMacro Create(const QString &AMacroName, const TExtRichText &AMacroRichValue);
};

/// A composed system message: a plain-text subject, an HTML body with the macros that fill it, and the
/// recipients in header form. A value type used by one thread at a time; the scheduler of the session
/// turns it into a full message and fills the body's macros with the e-mail engine's macro manager: a
/// value is itself searched for macros, except for the macros it is already inside of, and unknown
/// names stay as written. The subject is final text and is not searched.
struct TSystemEmailMessage {
    QString Subject;
    QString HtmlBody;
    QString Recipients;
    std::vector<TSystemEmailMacro> Macros;

    void SetSubject(const QString &ASubject) { Subject = ASubject; }
    /// Adds the macro, replacing one of the same name.
    void AddMacro(const TSystemEmailMacro &AMacro);
};

/// Messages owned by the list.
using TSystemEmailMessageList = std::vector<std::unique_ptr<TSystemEmailMessage>>;

/// Implemented by the working send-e-mail system of a session (the TSendEmailSystem the framework object
/// makes for it, installed by the e-mail engine); the base TSendEmailSystem sends nothing and does not
/// implement it.
class ISendEmailScheduler
{
public:
    virtual ~ISendEmailScheduler() = default;
    /// Queues the messages (taken over) for sending: at once, or on the next day. AThread is the caller's
    /// worker or nullptr. Any thread. Raises when they cannot be queued.
    virtual void ScheduleSystemEmailList(
        TSystemEmailMessageList AEmailList, bool AScheduleNextDay, TStdPooledThread *AThread)
        = 0;
};

/// Builds messages from the e-mail templates of the database.
struct TSendEmailSystemHelper {
    /// A new message (owned by the caller) with the subject and HTML body of the template of that name
    /// (TT_EMAIL_TEMPLATES, not deleted: its rich text as HTML, else EMT_BODY as it stands) and the
    /// recipients. Raises "The e-mail template "NAME" was not
    /// found. Restore it among the e-mail templates." when there is none, and what the query raises. Any
    /// thread that may use the connection.
    static std::unique_ptr<TSystemEmailMessage> CreateEmailMessageBasedOnTemplate(
        TSQL_Core &ASQL_Core, const QString &ATemplateName, const QString &AEmailRecipientsText);
};

/// A data text for an HTML mail body: HTML-escaped, with "#" as "&#35;" so that it can never form a macro.
QString HtmlEscapeMailText(const QString &AText);
/// "<b>" + text + "</b>"; the text is HTML already.
QString MakeHtmlBold(const QString &AText);
/// The text (HTML already) in an h1 element with the headings' fixed inline style.
QString MakeHtmlHeading(const QString &AText);

} // namespace bcv
