/*
 * Prepares system e-mails: loads a template from TT_EMAIL_TEMPLATES into a message, keeps the
 * macros that go with it, and offers small helpers for HTML text. A macro carries an HTML and a
 * plain value side by side, and HtmlEscapeMailText is what turns plain text into the HTML one.
 */
#include "security/SystemEmailMessages.h"

#include "foundation/core/Exception.h"
#include "sql/driver/SQL_Core.h"

#include <QTextDocument>

namespace bcv {

// Takes both values as they stand; AMacroHtmlValue must already be HTML.
TSystemEmailMacro TSystemEmailMacro::Create(
    const QString &AMacroName, const QString &AMacroHtmlValue, const QString &AMacroPlainValue)
{
    return {AMacroName, AMacroHtmlValue, AMacroPlainValue};
}

// Derives both values from PlainText alone, so formatting in the rich text is not carried over.
// Escaping comes first, since it would otherwise turn the inserted break tags into visible text.
TSystemEmailMacro TSystemEmailMacro::Create(const QString &AMacroName, const TExtRichText &AMacroRichValue)
{
    QString html = HtmlEscapeMailText(AMacroRichValue.PlainText);
    // The pair is replaced before the single characters, so a CRLF gives one break and not two.
    html.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    html.replace(QLatin1Char('\r'), QStringLiteral("<br>"));
    return {AMacroName, html, AMacroRichValue.PlainText};
}

// Keeps one macro per name: a repeated name, compared case-sensitively, overwrites the earlier
// values in place and keeps its position.
void TSystemEmailMessage::AddMacro(const TSystemEmailMacro &AMacro)
{
    for (TSystemEmailMacro &macro : Macros)
        if (macro.Name == AMacro.Name) {
            macro = AMacro;
            return;
        }
    Macros.push_back(AMacro);
}

std::unique_ptr<TSystemEmailMessage> TSendEmailSystemHelper::CreateEmailMessageBasedOnTemplate(
    TSQL_Core &ASQL_Core, const QString &ATemplateName, const QString &AEmailRecipientsText)
{
    std::unique_ptr<TSystemEmailMessage> message;
    const TSQL_Parameter name {QStringLiteral("NAME"), Variant(ATemplateName), ftWideString, {}};
    ASQL_Core.sqlIterate(TSQL_Parameters {QStringLiteral("SELECT [EMT_SUBJECT], [EMT_BODY], [EMT_BODY_RTF] FROM "
                                                         "[TT_EMAIL_TEMPLATES] "
                                                         "WHERE [EMT_NAME] = :NAME AND ([EMT_DELETED] IS NULL OR "
                                                         "[EMT_DELETED] = 0) ORDER BY [EMT_ID]"),
                             {name}},
        [&message](TSQL_Query &AQuery) {
            // Several live templates may share a name; the one with the lowest EMT_ID is used and
            // the later rows are passed over.
            if (message)
                return;
            message = std::make_unique<TSystemEmailMessage>();
            const Variant subject = AQuery.FieldByName(QStringLiteral("EMT_SUBJECT")).Value();
            const Variant body = AQuery.FieldByName(QStringLiteral("EMT_BODY")).Value();
            TExtRichText richBody;
            richBody.RichTextZip = AQuery.FieldByName(QStringLiteral("EMT_BODY_RTF")).Value();
            message->Subject = subject.IsNull() ? QString() : subject.ToString();
            // A template written in the editor keeps its formatted body as rich text.
            if (richBody.HasRichText())
                message->HtmlBody = richBody.CreateReportHelper()->Document().toHtml();
            else
                message->HtmlBody = body.IsNull() ? QString() : body.ToString();
        });
    // Still null only when no row matched, which includes a template marked as deleted.
    if (!message)
        throw Exception(QStringLiteral("The e-mail template \"") + ATemplateName
            + QStringLiteral("\" was not found. Restore it among the e-mail templates."));
    message->Recipients = AEmailRecipientsText;
    return message;
}

QString HtmlEscapeMailText(const QString &AText)
{
    // The '#' is replaced last, because its entity starts with an ampersand that toHtmlEscaped
    // would escape again.
    return AText.toHtmlEscaped().replace(QLatin1Char('#'), QStringLiteral("&#35;"));
}

// AText is inserted as HTML, so plain text has to go through HtmlEscapeMailText first; the same
// holds for MakeHtmlHeading.
QString MakeHtmlBold(const QString &AText)
{
    return QStringLiteral("<b>") + AText + QStringLiteral("</b>");
}

QString MakeHtmlHeading(const QString &AText)
{
    return QStringLiteral("<h1 style=\"FONT-SIZE: 16px; FONT-FAMILY: Tahoma, Verdana; FONT-WEIGHT: bold; MARGIN-TOP: "
                          "6px; MARGIN-BOTTOM: 0px;\">")
        + AText + QStringLiteral("</h1>");
}

} // namespace bcv
