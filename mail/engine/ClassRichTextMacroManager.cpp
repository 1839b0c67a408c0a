/*
 * Replaces macros written as #NAME# in rich texts and e-mail messages. A manager holds the macro
 * list, filled with built-in values when it is made, and applies it either in repeated passes
 * until nothing changes or, for e-mail, by expanding each value recursively. Searches run on a
 * copy with a to z upper-cased, so case does not matter. Both ways limit the length of the result,
 * and on exceeding it they put the original texts back and raise. An e-mail macro keeps an HTML
 * and a plain form of its value and derives them from a rich value at first use.
 */
#include "mail/engine/ClassRichTextMacroManager.h"

#include "foundation/files/StdVersionInfo.h"
#include "foundation/text/CommonRoutines.h"
#include "foundation/text/TextRoutines.h"
#include "mail/engine/ExtEmailMessage.h"
#include "mail/engine/HtmlRoutines.h"
#include "security/ClassDBC_Users.h"
#include "security/ClassSQL_FrameWork.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <mutex>

namespace bcv {

namespace {

std::mutex GSupportEmailLock;
// Read when a manager is built for user 0. Setting it later does not change the macros of managers
// that already exist.
QString GSupportEmailAddress; // guarded by GSupportEmailLock

[[noreturn]] void RaiseTooLarge(const QString &AMacroText, qsizetype AMaxLength)
{
    throw EMacroExpansionTooLarge(QStringLiteral("The macro %1 makes the text longer than %2 characters: does its "
                                                 "value hold the macro itself? The text was left unchanged.")
                                      .arg(AMacroText)
                                      .arg(AMaxLength));
}

/// Raises EMacroExpansionTooLarge when replacing AMacroText in the upper-cased text would make it
/// longer than AMaxLength (negative: no bound).
void CheckGrowth(const QString &AUpper, const QString &AMacroText, const QString &AValue, qsizetype AMaxLength)
{
    // A value no longer than the macro text cannot lengthen the result, so it passes whatever the
    // count.
    if (AMaxLength < 0 || AValue.size() <= AMacroText.size())
        return;
    // The result is measured before it is built: 100 characters with #USER_NAME# (11) twice and a
    // value of 31 give 100 + 2 * 20 = 140. Overlapping matches are counted too, so "#A#A#" counts
    // two where the replacement takes one; the estimate can be too high but not too low.
    const qsizetype count = AUpper.count(AMacroText);
    if (AUpper.size() + count * (AValue.size() - AMacroText.size()) > AMaxLength)
        RaiseTooLarge(AMacroText, AMaxLength);
}

QString HtmlFromPlain(const QString &AText, bool ABreaksFirst)
{
    // With ABreaksFirst, "a & b\r\nc" becomes "a &amp; b<br>c". Without it just the ampersand
    // changes and line breaks stay as they are. A lone "\n" is not converted in either case.
    QString html = AText;
    if (ABreaksFirst) {
        html.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
        html.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    } else {
        html.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    }
    return html;
}

} // namespace

// ---- TRichTextMacro -------------------------------------------------------------------------------------

TRichTextMacro::TRichTextMacro(const QString &AMacroName, TCustomerMacroModifier AModifier)
    : FMacroName(MacroText(AMacroName)), FModifier(AModifier)
{ }

TRichTextMacro::TRichTextMacro(
    const QString &AMacroName, const TExtRichText &AMacroRichValue, TCustomerMacroModifier AModifier)
    : FMacroRichValue(AMacroRichValue), FMacroName(MacroText(AMacroName)), FModifier(AModifier)
{ }

TRichTextMacro::TRichTextMacro(
    const QString &AMacroName, const QString &AMacroPlainValue, TCustomerMacroModifier AModifier)
    : FMacroName(MacroText(AMacroName)), FModifier(AModifier)
{
    FMacroRichValue.PlainText = AMacroPlainValue;
}

TRichTextMacro::~TRichTextMacro() = default;

QString TRichTextMacro::UpperCaseAscii(const QString &AText)
{
    // QString::toUpper would not do here, because it can change the length ("ß" becomes "SS") and
    // shift the positions that ReplaceMacroText carries back to the original text.
    QString result = AText;
    for (QChar &c : result)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return result;
}

QString TRichTextMacro::MacroText(const QString &AMacroName)
{
    // The name is stored with its signs, so "user_name" becomes "#USER_NAME#" and can be searched
    // for directly.
    return QLatin1Char('#') + UpperCaseAscii(AMacroName) + QLatin1Char('#');
}

// AMacroText must already be in upper case, since it is compared with the upper-cased copy. AText
// is assigned only at the end, so it is unchanged when nothing matches or the bound raises.
bool TRichTextMacro::ReplaceMacroText(
    QString &AText, const QString &AMacroText, const QString &AValue, qsizetype AMaxLength)
{
    // Upper-casing a to z keeps every position, so the matches of the upper-cased copy are the
    // positions in the text.
    const QString upper = UpperCaseAscii(AText);
    qsizetype at = upper.indexOf(AMacroText);
    // An empty macro text would match at every position without moving on, and the loop below
    // would not end.
    if (at < 0 || AMacroText.isEmpty())
        return false;
    CheckGrowth(upper, AMacroText, AValue, AMaxLength);
    QString result;
    qsizetype from = 0;
    while (at >= 0) {
        result += QStringView(AText).mid(from, at - from);
        result += AValue;
        // The search goes on behind the match and not inside the inserted value; macros in that
        // value wait for another pass. For "Hi #name#!" and the value "Ann", at is 3, from becomes
        // 9, and the tail "!" completes "Hi Ann!".
        from = at + AMacroText.size();
        at = upper.indexOf(AMacroText, from);
    }
    result += QStringView(AText).mid(from);
    AText = result;
    return true;
}

bool TRichTextMacro::ApplyToRichText(TExtRichText &ARichText, TStdPooledThread *AThread, qsizetype AMaxLength) const
{
    const QString upper = UpperCaseAscii(ARichText.PlainText);
    // The plain text is tested first, so a text without the macro costs no document.
    if (!upper.contains(FMacroName))
        return false;
    // The plain text stands for the document's text in the bound.
    CheckGrowth(upper, FMacroName, PlainValue(), AMaxLength);
    if (!ARichText.HasRichText())
        return ReplaceMacroText(ARichText.PlainText, FMacroName, PlainValue());

    const std::unique_ptr<TRVCanvasReportHelper> helper = ARichText.CreateReportHelper(AThread);
    QTextDocument &document = helper->Document();
    struct TItem {
        int Position;
        int Length;
        QString Text;
        QTextCharFormat Format;
    };
    // Matches are gathered first and written afterwards, because inserting text during the walk
    // would change the blocks and fragments under the iterators.
    std::vector<TItem> changed;
    const QString value = PlainValue();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            // A fragment is a run of text in one character format. A macro whose characters differ
            // in format is split over several fragments and is not matched.
            const QTextFragment fragment = it.fragment();
            QString text = fragment.text();
            if (ReplaceMacroText(text, FMacroName, value))
                changed.push_back({fragment.position(), fragment.length(), text, fragment.charFormat()});
        }
    }
    // Reached when the plain text holds the macro but no single fragment does. Returning false
    // keeps the manager from counting this as a change and running further passes for it.
    if (changed.empty())
        return false;
    // From the last item back, so the earlier items' positions stay valid.
    QTextCursor cursor(&document);
    for (auto item = changed.rbegin(); item != changed.rend(); ++item) {
        cursor.setPosition(item->Position);
        cursor.setPosition(item->Position + item->Length, QTextCursor::KeepAnchor);
        // Replaces the selected fragment as a whole, so the new value takes on the format the
        // macro was written in.
        cursor.insertText(item->Text, item->Format);
    }
    ARichText.CaptureFromReportHelper(*helper, true);
    return true;
}

// ---- TRichTextMacroManager ------------------------------------------------------------------------------

TRichTextMacroManager::TRichTextMacroManager(
    TRichTextMacroClass AMacroClass, TDBC_Factory *ADBC_Factory, qint64 ACurrentUserID)
    : FDBC_Factory(ADBC_Factory), FMacroClass(std::move(AMacroClass))
{
    // The values are taken once, here, so later changes to the user or the settings do not reach
    // this manager. The macros are made through FMacroClass, which must therefore be set first;
    // that is how the e-mail manager gets its own macro type into the list.
    AddBuiltInMacros(ACurrentUserID);
}

TRichTextMacroManager::~TRichTextMacroManager() = default;

void TRichTextMacroManager::SetSupportEmailAddress(const QString &AAddress)
{
    std::lock_guard guard(GSupportEmailLock);
    GSupportEmailAddress = AAddress;
}

QString TRichTextMacroManager::SupportEmailAddress()
{
    std::lock_guard guard(GSupportEmailLock);
    return GSupportEmailAddress;
}

void TRichTextMacroManager::Add(std::unique_ptr<TRichTextMacro> AMacro)
{
    // A macro with the same name and modifier is replaced, and the new one goes to the end of the
    // list. The same name under another modifier stays beside it. AMacro must not be null.
    std::erase_if(FList, [&](const std::unique_ptr<TRichTextMacro> &AItem) {
        return AItem->MacroName() == AMacro->MacroName() && AItem->Modifier() == AMacro->Modifier();
    });
    FList.push_back(std::move(AMacro));
}

void TRichTextMacroManager::AddMacro(
    const QString &AMacroName, const QString &AMacroPlainValue, TCustomerMacroModifier AModifier)
{
    Add(FMacroClass(AMacroName, AMacroPlainValue, AModifier));
}

bool TRichTextMacroManager::Applies(const TRichTextMacro &AMacro, TCustomerMacroModifier AModifier)
{
    // A default macro applies to any requested modifier, while a request for emmDefault takes
    // default macros alone.
    return AMacro.Modifier() == AModifier || AMacro.Modifier() == emmDefault;
}

void TRichTextMacroManager::ApplyToRichText(
    TExtRichText &ARichText, TStdPooledThread *AThread, TCustomerMacroModifier AModifier) const
{
    const TExtRichText before = ARichText;
    // Fixed from the length at the start, so the growth of all passes together is limited, not
    // that of each pass.
    const qsizetype maxLength = ARichText.PlainText.size() + kMaxGrowth;
    try {
        for (int pass = 0; pass < kMaxPasses; ++pass) {
            bool changed = false;
            // Macros run in list order. A later one can fill in a macro that an earlier one's
            // value brought along in the same pass; the reverse needs a further pass. What is
            // still unresolved after kMaxPasses stays in the text.
            for (const std::unique_ptr<TRichTextMacro> &macro : FList)
                if (Applies(*macro, AModifier) && macro->ApplyToRichText(ARichText, AThread, maxLength))
                    changed = true;
            if (!changed)
                return;
        }
    } catch (const EMacroExpansionTooLarge &) {
        // Earlier macros and passes may already have changed the text, so the copy taken at the
        // start is put back as a whole.
        ARichText = before;
        throw;
    }
}

void TRichTextMacroManager::AddBuiltInMacros(qint64 ACurrentUserID)
{
    // Null when the factory is missing or is not the framework object. The names below are still
    // added, with empty values, so such a macro disappears from the text and does not stay in it
    // as #NAME#.
    auto *frameWork = dynamic_cast<TSQL_FrameWork *>(FDBC_Factory);
    AddMacro(QStringLiteral("MACHINE_NAME"), GetLocalComputerName(), emmDefault);
    AddMacro(QStringLiteral("EMAIL_SERVER_ADDRESS"),
        frameWork ? frameWork->FrameWorkSettings.EmailAccountSettings.ServerAddress.toUpper() : QString(), emmDefault);
    AddMacro(QStringLiteral("APPLICATION_NAME"), QStringLiteral("Brindlecove Application"), emmDefault);
    AddMacro(QStringLiteral("APPLICATION_VERSION"), GetApplicationVersionText(), emmDefault);
    AddMacro(QStringLiteral("CLIENT_PORTAL_URL"),
        frameWork && frameWork->IsConnectionEstablished() ? frameWork->DatabaseSettings().GetClientPortalUrl()
                                                          : QString(),
        emmDefault);

    struct TUserValues {
        QString FirstName, LastName, Name, Title, Email;
        QString Phones[5];
    } user;
    // User 0 stands for the system itself and has no record to read; its last name, title and
    // phone numbers stay empty. An unknown user id leaves all the values empty.
    if (ACurrentUserID == 0) {
        user.FirstName = user.Name = QStringLiteral("System");
        user.Email = SupportEmailAddress();
    } else if (FDBC_Factory) {
        if (TDBC_Users *users = FDBC_Factory->GetDBC<TDBC_Users>()) {
            if (IDBC_CacheRecord<TDBC_UserRecord> record = users->GetRecordIntf(ACurrentUserID)) {
                user.FirstName = record->GetFirstName();
                user.LastName = record->GetLastName();
                user.Name = record->GetName();
                user.Title = record->GetTitle();
                user.Email = record->GetEmail();
                user.Phones[0] = record->GetPhoneWork();
                user.Phones[1] = record->GetPhoneCell();
                user.Phones[2] = record->GetPhoneHome();
                user.Phones[3] = record->GetPhoneOther();
                user.Phones[4] = record->GetPhoneFax();
            }
        }
    }
    AddMacro(QStringLiteral("USER_FIRST_NAME"), user.FirstName, emmDefault);
    AddMacro(QStringLiteral("USER_LAST_NAME"), user.LastName, emmDefault);
    for (const char *name : {"USER_FIRST_LAST_NAME", "USER_FULL_NAME", "USER_NAME"})
        AddMacro(QLatin1String(name), user.Name, emmDefault);
    AddMacro(QStringLiteral("USER_TITLE"), user.Title, emmDefault);
    AddMacro(QStringLiteral("USER_EMAIL"), user.Email, emmDefault);
    AddMacro(QStringLiteral("USER_NAME_AND_TITLE_WITH_COMMA"),
        ACurrentUserID == 0 ? user.Name : JoinWithSeparator(user.Name, user.Title, QStringLiteral(", ")), emmDefault);

    struct TPhoneKind {
        const char *Name, *Prefix, *Suffix;
    };
    // The order must match the indexes of user.Phones filled above: work, cell, home, other, fax.
    static constexpr TPhoneKind kPhones[] = {
        {"WORK_PHONE", "Work: ", " (work)"},
        {"CELL_PHONE", "Cell: ", " (cell)"},
        {"HOME_PHONE", "Home: ", " (home)"},
        {"OTHER_PHONE", "Other: ", " (other)"},
        {"FAX", "Fax: ", " (fax)"},
    };
    // A work number 555 gives USER_WORK_PHONE "555", its _WITH_PREFIX form "Work: 555" and its
    // _WITH_SUFFIX form "555 (work)". Without a number all three are empty, so no lone label is
    // left in the text.
    for (int i = 0; i < 5; ++i) {
        const QString number = user.Phones[i];
        const QString name = QStringLiteral("USER_") + QLatin1String(kPhones[i].Name);
        AddMacro(name, number, emmDefault);
        AddMacro(name + QStringLiteral("_WITH_PREFIX"),
            number.isEmpty() ? QString() : QLatin1String(kPhones[i].Prefix) + number, emmDefault);
        AddMacro(name + QStringLiteral("_WITH_SUFFIX"),
            number.isEmpty() ? QString() : number + QLatin1String(kPhones[i].Suffix), emmDefault);
    }
}

// ---- TEmailMacro ----------------------------------------------------------------------------------------

TEmailMacro::TEmailMacro(const QString &AMacroName, const QString &AMacroHtmlValue, const QString &AMacroPlainValue)
    : TRichTextMacro(AMacroName, emmDefault),
      FMacroHtmlValue(HtmlFromPlain(AMacroHtmlValue, false)),
      FMacroPlainValue(AMacroPlainValue)
{ }

// The HTML and plain forms stay empty here until TakeRichValue derives them.
TEmailMacro::TEmailMacro(
    const QString &AMacroName, const TExtRichText &AMacroRichValue, TCustomerMacroModifier AModifier)
    : TRichTextMacro(AMacroName, AMacroRichValue, AModifier)
{ }

TEmailMacro::TEmailMacro(const QString &AMacroName, const QString &AMacroPlainValue, TCustomerMacroModifier AModifier)
    : TRichTextMacro(AMacroName, AModifier),
      FMacroHtmlValue(HtmlFromPlain(AMacroPlainValue, true)),
      FMacroPlainValue(AMacroPlainValue)
{ }

// Has the signature that the base manager's FMacroClass calls, so AddMacro produces e-mail macros
// in an e-mail manager.
std::unique_ptr<TRichTextMacro> TEmailMacro::MakeFromPlainValue(
    const QString &AMacroName, const QString &AMacroPlainValue, TCustomerMacroModifier AModifier)
{
    return std::make_unique<TEmailMacro>(AMacroName, AMacroPlainValue, AModifier);
}

std::unique_ptr<TEmailMacro> TEmailMacro::MakeFromHtmlValue(
    const QString &AMacroName, const QString &AMacroHtmlValue, const QString &AMacroPlainValue)
{
    auto macro = std::make_unique<TEmailMacro>(AMacroName, QString(), AMacroPlainValue);
    // Assigned past the constructor, which would escape ampersands: finished HTML holding "&amp;"
    // would become "&amp;amp;".
    macro->FMacroHtmlValue = AMacroHtmlValue;
    return macro;
}

QString TEmailMacro::HtmlBodyValue(TStdPooledThread *AThread)
{
    TakeRichValue(AThread);
    // Falls back to the plain form when there is no HTML form.
    return FMacroHtmlValue.isEmpty() ? FMacroPlainValue : FMacroHtmlValue;
}

QString TEmailMacro::TextBodyValue(TStdPooledThread *AThread)
{
    TakeRichValue(AThread);
    // The plain form is preferred. The HTML form is converted only when it is the sole one
    // present; with both empty the result is empty.
    if (!FMacroPlainValue.isEmpty() || FMacroHtmlValue.isEmpty())
        return FMacroPlainValue;
    const QString upper = UpperCaseAscii(FMacroHtmlValue);
    // A fragment such as "<b>Hi</b>" is wrapped into a full document before conversion, while a
    // value that already begins as one is passed on unchanged. The upper-cased copy makes this
    // test ignore case.
    return upper.startsWith(QLatin1String("<!DOCTYPE HTML ")) || upper.startsWith(QLatin1String("<HTML>"))
        ? HtmlToPlainText(FMacroHtmlValue)
        : HtmlToPlainText(QStringLiteral("<HTML><BODY>") + FMacroHtmlValue + QStringLiteral("</BODY></HTML>"));
}

QString TEmailMacro::SubjectValue(TStdPooledThread *AThread)
{
    TakeRichValue(AThread);
    // There is no fallback to HTML here, so a macro with an HTML form alone leaves nothing in the
    // subject.
    return FMacroPlainValue;
}

QString TEmailMacro::PlainValue() const
{
    // Used when the macro is applied to a rich text. It reads the rich value's own plain text and
    // does not trigger the conversion done for e-mail.
    return FMacroRichValue.IsBlank() ? FMacroPlainValue : FMacroRichValue.PlainText;
}

void TEmailMacro::TakeRichValue(TStdPooledThread *AThread)
{
    // The conversion runs at most once, and not before a value is asked for, so an unused macro
    // builds no document. Without a rich value neither branch below applies, and the forms set by
    // the constructor stand.
    if (FRichValueTaken)
        return;
    FRichValueTaken = true;
    if (FMacroRichValue.HasRichText()) {
        const std::unique_ptr<TRVCanvasReportHelper> helper = FMacroRichValue.CreateReportHelper(AThread);
        FMacroPlainValue = helper->Document().toPlainText().trimmed();
        FMacroHtmlValue = RichTextDocumentHtmlBody(*helper);
    } else if (!FMacroRichValue.PlainText.isEmpty()) {
        FMacroPlainValue = FMacroRichValue.PlainText.trimmed();
        FMacroHtmlValue = FMacroPlainValue;
        FMacroHtmlValue.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    }
}

// The three Auc texts are the caller's upper-cased copies of the subject and bodies. They let a
// macro that does not occur be skipped without fetching anything from the message, so each one
// must be renewed whenever its part changes; otherwise later macros would search an outdated text.
bool TEmailMacro::ApplyToEmailTemplate(TExtEmailMessage &AEmailMessage, QString &AucSubject, QString &AucBodyText,
    QString &AucBodyHtml, TStdPooledThread *AThread, qsizetype AMaxLength)
{
    bool changed = false;
    // A match in either body leads to a try on both; ReplaceMacroText returns false for the one
    // without the macro, which is then not set again.
    if (AucBodyHtml.contains(FMacroName) || AucBodyText.contains(FMacroName)) {
        QString html = AEmailMessage.GetHtmlBody(false);
        if (ReplaceMacroText(html, FMacroName, HtmlBodyValue(AThread), AMaxLength)) {
            AEmailMessage.SetHtmlBody(html);
            AucBodyHtml = UpperCaseAscii(html);
            changed = true;
        }
        QString text = AEmailMessage.GetTextBody();
        if (ReplaceMacroText(text, FMacroName, TextBodyValue(AThread), AMaxLength)) {
            AEmailMessage.SetTextBody(text);
            AucBodyText = UpperCaseAscii(text);
            changed = true;
        }
    }
    if (AucSubject.contains(FMacroName)) {
        QString subject = AEmailMessage.GetSubject();
        if (ReplaceMacroText(subject, FMacroName, SubjectValue(AThread), AMaxLength)) {
            AEmailMessage.SetSubject(subject);
            // Read back from the message and not taken from the local string, so the copy matches
            // the subject as the message holds it.
            AucSubject = UpperCaseAscii(AEmailMessage.GetSubject());
            changed = true;
        }
    }
    return changed;
}

// ---- TEmailMacroManager ---------------------------------------------------------------------------------

TEmailMacroManager::TEmailMacroManager(TDBC_Factory *ADBC_Factory, qint64 ACurrentUserID)
    : TRichTextMacroManager(&TEmailMacro::MakeFromPlainValue, ADBC_Factory, ACurrentUserID)
{ }

void TEmailMacroManager::AddSystemMacros(const std::vector<TSystemEmailMacro> &AMacros)
{
    for (const TSystemEmailMacro &macro : AMacros)
        Add(TEmailMacro::MakeFromHtmlValue(macro.Name, macro.HtmlValue, macro.PlainValue));
}

void TEmailMacroManager::AddRecipientsMacro(const TExtEmailMessage &AEmailMessage)
{
    // Add drops the macro of the previous message, so a manager used for several messages gives
    // each one its own recipients.
    Add(std::make_unique<TEmailMacro>(QStringLiteral("RECIPIENTS"), AEmailMessage.GetRecipientNames(), emmDefault));
}

void TEmailMacroManager::ApplyToEmailTemplate(TExtEmailMessage &AEmailMessage, TStdPooledThread *AThread,
    TCustomerMacroModifier AModifier, TEmailMacroExpansion AExpansion)
{
    if (FList.empty())
        return;
    // This changes the macro list, so one manager must not work on two messages at the same time.
    // The names are read before any text is replaced.
    AddRecipientsMacro(AEmailMessage);
    const QString subject = AEmailMessage.GetSubject();
    const QString html = AEmailMessage.GetHtmlBody(false);
    const QString text = AEmailMessage.GetTextBody();
    // One bound for the three texts: the longest of them and the growth allowed.
    const qsizetype maxLength = std::max({subject.size(), html.size(), text.size()}) + kMaxGrowth;
    try {
        if (AExpansion == TEmailMacroExpansion::Nested) {
            // Names of the macros now being expanded. Each call takes off what it put on, so the
            // list is empty again for the next of the three texts.
            QStringList inside;
            AEmailMessage.SetSubject(ExpandNested(subject, TPlace::Subject, AModifier, AThread, inside, maxLength));
            // An empty body is skipped, so the message is not given a body it did not have.
            if (!html.isEmpty())
                AEmailMessage.SetHtmlBody(ExpandNested(html, TPlace::HtmlBody, AModifier, AThread, inside, maxLength));
            if (!text.isEmpty())
                AEmailMessage.SetTextBody(ExpandNested(text, TPlace::TextBody, AModifier, AThread, inside, maxLength));
            return;
        }
        QString ucHtml = TRichTextMacro::UpperCaseAscii(html);
        QString ucText = TRichTextMacro::UpperCaseAscii(text);
        QString ucSubject = TRichTextMacro::UpperCaseAscii(subject);
        for (int pass = 0; pass < kMaxPasses; ++pass) {
            bool changed = false;
            for (const std::unique_ptr<TRichTextMacro> &macro : FList) {
                auto *emailMacro = dynamic_cast<TEmailMacro *>(macro.get());
                // Macros that are not e-mail macros lack the separate HTML and text values and are
                // passed over.
                if (emailMacro && Applies(*macro, AModifier)
                    && emailMacro->ApplyToEmailTemplate(AEmailMessage, ucSubject, ucText, ucHtml, AThread, maxLength))
                    changed = true;
            }
            if (!changed)
                return;
        }
    } catch (const EMacroExpansionTooLarge &) {
        // Some parts may have been written before the bound was hit. Each is compared first, so an
        // untouched part is not set again.
        if (AEmailMessage.GetSubject() != subject)
            AEmailMessage.SetSubject(subject);
        if (AEmailMessage.GetHtmlBody(false) != html)
            AEmailMessage.SetHtmlBody(html);
        if (AEmailMessage.GetTextBody() != text)
            AEmailMessage.SetTextBody(text);
        throw;
    }
}

// A macro with exactly the requested modifier wins wherever it stands in the list. A default one
// is remembered and returned only when the search finds no exact match.
TEmailMacro *TEmailMacroManager::Find(const QString &AMacroText, TCustomerMacroModifier AModifier) const
{
    TEmailMacro *fallback = nullptr;
    for (const std::unique_ptr<TRichTextMacro> &macro : FList) {
        auto *emailMacro = dynamic_cast<TEmailMacro *>(macro.get());
        if (!emailMacro || macro->MacroName() != AMacroText || !Applies(*macro, AModifier))
            continue;
        if (macro->Modifier() == AModifier)
            return emailMacro;
        fallback = emailMacro;
    }
    return fallback;
}

// Expands the text from left to right and each value by a call of its own, so a finished value is
// not searched again at this level. In "A#B#USER_NAME#" the pair around "B" is no macro, so its
// first "#" is copied; the search resumes at "B" and the second "#" then opens #USER_NAME#.
QString TEmailMacroManager::ExpandNested(const QString &AText, TPlace APlace, TCustomerMacroModifier AModifier,
    TStdPooledThread *AThread, QStringList &AInside, qsizetype AMaxLength) const
{
    QString result;
    result.reserve(AText.size());
    qsizetype pos = 0;
    while (pos < AText.size()) {
        const qsizetype open = AText.indexOf(QLatin1Char('#'), pos);
        const qsizetype close = open < 0 ? -1 : AText.indexOf(QLatin1Char('#'), open + 1);
        // Without a closing "#" no macro can follow, so the rest is copied as it is.
        if (close < 0) {
            result += QStringView(AText).mid(pos);
            break;
        }
        result += QStringView(AText).mid(pos, open - pos);
        const QString macroText = TRichTextMacro::MacroText(AText.mid(open + 1, close - open - 1));
        // A macro met inside its own expansion is treated as plain text, which ends the recursion.
        // If A holds "#B#" and B holds "#A#", then "#A#" expands to B's value, whose inner "#A#"
        // stays as written.
        TEmailMacro *found = AInside.contains(macroText) ? nullptr : Find(macroText, AModifier);
        if (!found) {
            // Not a macro here: keep the first "#" and look again from the second.
            result += QLatin1Char('#');
            pos = open + 1;
            continue;
        }
        const QString value = APlace == TPlace::Subject ? found->SubjectValue(AThread)
            : APlace == TPlace::HtmlBody                ? found->HtmlBodyValue(AThread)
                                                        : found->TextBodyValue(AThread);
        AInside << macroText;
        result += ExpandNested(value, APlace, AModifier, AThread, AInside, AMaxLength);
        // Taken off again so that the same macro can be expanded once more further on; "#A# #A#"
        // fills both places.
        AInside.removeLast();
        // Tested after each value. Inner calls test their own results in the same way, so a value
        // that multiplies through nesting is stopped on the way and not just at the end.
        if (result.size() > AMaxLength)
            RaiseTooLarge(macroText, AMaxLength);
        pos = close + 1;
    }
    return result;
}

QString RichTextDocumentHtmlBody(const TRVCanvasReportHelper &AReportHelper)
{
    // toHtml returns a whole document with head and styles. What stands between the body tags is
    // cut out, so it can be placed inside another HTML body; the attributes of the body tag are
    // lost with it.
    const QString html = AReportHelper.Document().toHtml();
    static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*)</body>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = body.match(html);
    // If no body is found, the whole document text is returned and not an empty value.
    return match.hasMatch() ? match.captured(1).trimmed() : html;
}

} // namespace bcv
