// Macros in texts and mails: "#NAME#" replaced by a value, case-insensitively, in rich texts and in a
// message's subject and bodies. Managers hold the macros of one text or mail together with the built-in
// system, application and user macros.
#pragma once

#include "foundation/core/Exception.h"
#include "platform/richtext/ExtRichText.h"
#include "records/clients/RichTextMacros.h"
#include "security/SystemEmailMessages.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace bcv {

class TDBC_Factory;
class TExtEmailMessage;
class TStdPooledThread;

/// Raised when replacing a macro would make a text longer than the managers' bound (a value holding its
/// own macro grows the text with every pass).
class EMacroExpansionTooLarge : public Exception
{
public:
    using Exception::Exception;
};

/// One macro with its value as a rich text. One thread at a time.
class TRichTextMacro
{
public:
    /// No value: empty plain text, no rich document.
    TRichTextMacro(const QString &AMacroName, TCustomerMacroModifier AModifier);
    /// The value is a copy of the rich text.
    TRichTextMacro(const QString &AMacroName, const TExtRichText &AMacroRichValue, TCustomerMacroModifier AModifier);
    /// The plain text is the value; no rich document.
    TRichTextMacro(const QString &AMacroName, const QString &AMacroPlainValue, TCustomerMacroModifier AModifier);
    virtual ~TRichTextMacro();
    TRichTextMacro(const TRichTextMacro &) = delete;
    TRichTextMacro &operator=(const TRichTextMacro &) = delete;

    /// "#" + the name with a to z upper-cased + "#".
    static QString MacroText(const QString &AMacroName);
    /// Replaces every occurrence of AMacroText (upper case) in AText, ignoring the case of a to z; true
    /// when anything was replaced. Raises EMacroExpansionTooLarge, leaving AText as it was, when the
    /// result would be longer than AMaxLength (negative: no bound).
    static bool ReplaceMacroText(
        QString &AText, const QString &AMacroText, const QString &AValue, qsizetype AMaxLength = -1);
    /// AText with a to z upper-cased; other characters stay.
    static QString UpperCaseAscii(const QString &AText);

    const QString &MacroName() const { return FMacroName; }
    TCustomerMacroModifier Modifier() const { return FModifier; }
    const TExtRichText &MacroRichValue() const { return FMacroRichValue; }
    /// The text that replaces the macro in a rich text.
    virtual QString PlainValue() const { return FMacroRichValue.PlainText; }

    /// Replaces the macro in the rich text: in each item of its rich document (a macro split over
    /// differently formatted items is not found), else in its plain text. True when it changed. A rich
    /// document is worked on through a report helper made for AThread (nullptr: the calling thread).
    /// Raises EMacroExpansionTooLarge, changing nothing, when the plain text would grow beyond
    /// AMaxLength characters (negative: no bound).
    bool ApplyToRichText(TExtRichText &ARichText, TStdPooledThread *AThread, qsizetype AMaxLength = -1) const;

protected:
    TExtRichText FMacroRichValue;
    QString FMacroName;
    TCustomerMacroModifier FModifier;
};

/// Makes a macro from a plain value: the class a manager's AddMacro uses.
using TRichTextMacroClass
    = std::function<std::unique_ptr<TRichTextMacro>(const QString &, const QString &, TCustomerMacroModifier)>;

/// The macros of one text, in the order they were added, each name once per modifier. The built-in
/// macros are added, and their values computed, at creation. One thread at a time.
class TRichTextMacroManager : public IRichTextMacroManager
{
public:
    /// Passes over the list stop after this many even when the last one still changed the text (a value
    /// holding its own macro would otherwise grow the text for ever).
    static constexpr int kMaxPasses = 10;
    /// Replacing macros makes a text at most this many characters longer than it was: a value holding
    /// its own macro k times would otherwise grow it k^10-fold within the passes.
    static constexpr qsizetype kMaxGrowth = 1024 * 1024;

    /// ADBC_Factory may be null: the connection's and the user's values are then empty (user 0 keeps
    /// its "System" values).
    TRichTextMacroManager(TRichTextMacroClass AMacroClass, TDBC_Factory *ADBC_Factory, qint64 ACurrentUserID);
    ~TRichTextMacroManager() override;

    /// Removes every macro with the same macro text and modifier, then appends AMacro.
    void Add(std::unique_ptr<TRichTextMacro> AMacro);
    /// Add of a macro made by the manager's macro class from the plain value.
    void AddMacro(
        const QString &AMacroName, const QString &AMacroPlainValue, TCustomerMacroModifier AModifier) override;
    /// Replaces the macros whose modifier is AModifier or emmDefault, pass after pass until one changes
    /// nothing (values holding macros are expanded too). Unknown macros stay. Raises
    /// EMacroExpansionTooLarge, with the rich text as it was, when it would grow by more than kMaxGrowth.
    void ApplyToRichText(TExtRichText &ARichText, TStdPooledThread *AThread, TCustomerMacroModifier AModifier) const;

    /// The product's support address, the value of USER_EMAIL for user 0. Empty until set at start-up.
    static void SetSupportEmailAddress(const QString &AAddress);
    static QString SupportEmailAddress();

protected:
    static bool Applies(const TRichTextMacro &AMacro, TCustomerMacroModifier AModifier);

    std::vector<std::unique_ptr<TRichTextMacro>> FList;
    TDBC_Factory *FDBC_Factory;
    TRichTextMacroClass FMacroClass;

private:
    void AddBuiltInMacros(qint64 ACurrentUserID);
};

/// A macro of a mail: the texts it puts into the HTML body and into the text body and subject.
class TEmailMacro : public TRichTextMacro
{
public:
    /// emmDefault, no rich value; "&" in the HTML value written as "&amp;".
    TEmailMacro(const QString &AMacroName, const QString &AMacroHtmlValue, const QString &AMacroPlainValue);
    /// Both texts are made from the rich value when the macro is applied.
    TEmailMacro(const QString &AMacroName, const TExtRichText &AMacroRichValue, TCustomerMacroModifier AModifier);
    /// No rich value; the HTML value is the plain one with CR LF as "<br>" and "&" as "&amp;".
    TEmailMacro(const QString &AMacroName, const QString &AMacroPlainValue, TCustomerMacroModifier AModifier);

    static std::unique_ptr<TRichTextMacro> MakeFromPlainValue(
        const QString &AMacroName, const QString &AMacroPlainValue, TCustomerMacroModifier AModifier);
    /// emmDefault, no rich value; the HTML value is HTML already and goes into bodies as it is.
    static std::unique_ptr<TEmailMacro> MakeFromHtmlValue(
        const QString &AMacroName, const QString &AMacroHtmlValue, const QString &AMacroPlainValue);

    const QString &MacroHtmlValue() const { return FMacroHtmlValue; }
    const QString &MacroPlainValue() const { return FMacroPlainValue; }
    /// The rich value's plain text, or the plain value of a macro made without one.
    QString PlainValue() const override;

    /// Replaces the macro in the message's HTML body, text body and subject; AucSubject, AucBodyText and
    /// AucBodyHtml are the manager's upper-cased copies of them and are refreshed on a change. True when
    /// anything changed. Raises EMacroExpansionTooLarge when a text would grow beyond AMaxLength
    /// characters (negative: no bound).
    bool ApplyToEmailTemplate(TExtEmailMessage &AEmailMessage, QString &AucSubject, QString &AucBodyText,
        QString &AucBodyHtml, TStdPooledThread *AThread, qsizetype AMaxLength = -1);

    /// The texts that replace the macro in an HTML body, a text body and a subject.
    QString HtmlBodyValue(TStdPooledThread *AThread);
    QString TextBodyValue(TStdPooledThread *AThread);
    QString SubjectValue(TStdPooledThread *AThread);

private:
    /// Computes both texts from the rich value, when there is one; once.
    void TakeRichValue(TStdPooledThread *AThread);

    QString FMacroHtmlValue;
    QString FMacroPlainValue;
    bool FRichValueTaken = false;
};

/// How a mail manager fills values that hold macros.
enum class TEmailMacroExpansion {
    /// Pass after pass over the list until one changes nothing (at most kMaxPasses).
    Passes,
    /// One scan: a value is searched for macros where it is put, except for the macros it is already
    /// inside of, so a macro never expands into itself; a macro never forms across a value's edge.
    Nested,
};

/// The macros of a mail.
class TEmailMacroManager : public TRichTextMacroManager
{
public:
    TEmailMacroManager(TDBC_Factory *ADBC_Factory, qint64 ACurrentUserID);

    /// The macros of a system message (emmDefault), their HTML values taken as HTML.
    void AddSystemMacros(const std::vector<TSystemEmailMacro> &AMacros);
    /// RECIPIENTS (emmDefault): the salutation names of the message's recipients.
    void AddRecipientsMacro(const TExtEmailMessage &AEmailMessage);
    /// Adds RECIPIENTS, then replaces the macros whose modifier is AModifier or emmDefault in the subject,
    /// the HTML body and the text body, pass after pass until one changes nothing. Raises
    /// EMacroExpansionTooLarge, with the subject and bodies as they were, when one of them would grow by
    /// more than kMaxGrowth characters.
    void ApplyToEmailTemplate(TExtEmailMessage &AEmailMessage, TStdPooledThread *AThread,
        TCustomerMacroModifier AModifier, TEmailMacroExpansion AExpansion = TEmailMacroExpansion::Passes);

private:
    enum class TPlace { Subject, HtmlBody, TextBody };
    /// The held e-mail macro for "#NAME#" that applies to AModifier, the modifier's own before emmDefault.
    TEmailMacro *Find(const QString &AMacroText, TCustomerMacroModifier AModifier) const;
    QString ExpandNested(const QString &AText, TPlace APlace, TCustomerMacroModifier AModifier,
        TStdPooledThread *AThread, QStringList &AInside, qsizetype AMaxLength) const;
};

/// The HTML inside the body element of a rich document's HTML form.
QString RichTextDocumentHtmlBody(const TRVCanvasReportHelper &AReportHelper);

} // namespace bcv
