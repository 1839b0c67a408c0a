/*
 * Tests for macro replacement in e-mail messages and in rich text. Each test fills a macro manager
 * with name and value pairs, applies it to a TExtEmailMessage or a TExtRichText, and compares the
 * texts that come back. Between them they cover how a value is written in a subject, a text body
 * and an HTML body, which value is taken when a name has several, and how macros inside values are
 * expanded. The last point has two modes, repeated passes and nested expansion, and a limit on
 * growth that raises an error. Managers are built inside the tests, so no macro is carried from
 * one test to another.
 */
#include "mail/engine/ClassRichTextMacroManager.h"
#include "mail/engine/ExtEmailMessage.h"
#include "testsupport/PrintQt.h"

#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace bcv;

namespace {

/// A manager without a connection, for the system user.
TEmailMacroManager SystemManager()
{
    // A null connection is enough because the macros used here are either added by the tests or
    // filled from user 0, which needs no user record.
    return TEmailMacroManager(nullptr, 0);
}

// One message before and after replacement. An empty Html means that no HTML body is set and none
// is compared.
struct TMailCase {
    const char *Name;
    QString Subject, Text, Html;
    QString ExpectedSubject, ExpectedText, ExpectedHtml;
};

TEST(EmailMacros, ReplacesInSubjectTextAndHtmlBodies)
{
    // The same value is written differently in each part. "Smith & Sons\r\nLtd" becomes one line
    // in the subject, keeps its line break in the text body, and in the HTML body gets "&amp;" and
    // "<br>". For user 0 the name with title is just "System" without a trailing comma, and the
    // title and phone macros become empty, which gives "System||".
    const TMailCase cases[] = {
        {"lower-case macro in the text", QStringLiteral("Hi #client_first_name#"),
            QStringLiteral("Dear #Client_First_Name#,"), QStringLiteral("<p>#client_first_name#</p>"),
            QStringLiteral("Hi Ann"), QStringLiteral("Dear Ann,"), QStringLiteral("<p>Ann</p>")},
        {"ampersand and line break", QStringLiteral("#FIRM#"), QStringLiteral("#FIRM#"),
            QStringLiteral("<b>#FIRM#</b>"), QStringLiteral("Smith & Sons Ltd"), QStringLiteral("Smith & Sons\r\nLtd"),
            QStringLiteral("<b>Smith &amp; Sons<br>Ltd</b>")},
        {"unknown macro stays", QStringLiteral("#NOT_A_MACRO# x"), QStringLiteral("#NOT_A_MACRO#"), QString(),
            QStringLiteral("#NOT_A_MACRO# x"), QStringLiteral("#NOT_A_MACRO#"), QString()},
        {"value holding a macro is expanded", QStringLiteral("#GREETING#"), QStringLiteral("#GREETING#"), QString(),
            QStringLiteral("Hello Ann"), QStringLiteral("Hello Ann"), QString()},
        {"user 0 is the system", QStringLiteral("#USER_NAME#"),
            QStringLiteral("#USER_NAME_AND_TITLE_WITH_COMMA#|#USER_TITLE#|#USER_WORK_PHONE_WITH_PREFIX#"), QString(),
            QStringLiteral("System"), QStringLiteral("System||"), QString()},
        {"recipients", QStringLiteral("To #RECIPIENTS#"), QStringLiteral("#recipients#"), QString(),
            QStringLiteral("To Bob Brown"), QStringLiteral("Bob Brown"), QString()},
    };
    for (const TMailCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new manager for each case, as the RECIPIENTS macro depends on the message it is
        // applied to.
        TEmailMacroManager manager = SystemManager();
        manager.AddMacro(QStringLiteral("client_first_name"), QStringLiteral("Ann"), emmDefault);
        manager.AddMacro(QStringLiteral("FIRM"), QStringLiteral("Smith & Sons\r\nLtd"), emmDefault);
        // The value holds a macro of its own, so "#GREETING#" must first become "Hello
        // #CLIENT_FIRST_NAME#" and then "Hello Ann".
        manager.AddMacro(QStringLiteral("GREETING"), QStringLiteral("Hello #CLIENT_FIRST_NAME#"), emmDefault);
        TExtEmailMessage message;
        // The expected texts hold "Bob Brown" without the address, so RECIPIENTS uses the display
        // name.
        message.SetToRecipients(QStringLiteral("Bob Brown <bob@example.test>"));
        message.SetSubject(c.Subject);
        message.SetTextBody(c.Text);
        if (!c.Html.isEmpty())
            message.SetHtmlBody(c.Html);
        // The macros were added with emmDefault but are applied with emmTaxpayer: a default value
        // serves when the person has none of his own.
        manager.ApplyToEmailTemplate(message, nullptr, emmTaxpayer);
        EXPECT_EQ(message.GetSubject(), c.ExpectedSubject);
        EXPECT_EQ(message.GetTextBody(), c.ExpectedText);
        if (!c.Html.isEmpty())
            EXPECT_EQ(message.GetHtmlBody(false), c.ExpectedHtml);
    }
}

TEST(EmailMacros, NamesAreUpperCasedAndModifiersChooseThePerson)
{
    // The constructor takes the bare name; MacroName() gives it in upper case between "#" signs,
    // which is the form searched for in the texts.
    TEmailMacro macro(QStringLiteral("client_first_name"), QStringLiteral("Ann"), emmSpouse);
    EXPECT_EQ(macro.MacroName(), QStringLiteral("#CLIENT_FIRST_NAME#"));

    TEmailMacroManager manager = SystemManager();
    manager.AddMacro(QStringLiteral("CLIENT_FIRST_NAME"), QStringLiteral("Tom"), emmTaxpayer);
    manager.AddMacro(QStringLiteral("CLIENT_FIRST_NAME"), QStringLiteral("Sue"), emmSpouse);
    // The same name and modifier again replaces the earlier value.
    manager.AddMacro(QStringLiteral("CLIENT_FIRST_NAME"), QStringLiteral("Tim"), emmTaxpayer);
    // One manager serves both rounds, so only the modifier passed to ApplyToEmailTemplate decides
    // between the values. The taxpayer must get "Tim", because "Tom" was replaced, and the
    // replacement must leave the spouse's "Sue" alone.
    for (const auto &[modifier, expected] :
        {std::pair {emmTaxpayer, QStringLiteral("Tim")}, std::pair {emmSpouse, QStringLiteral("Sue")}}) {
        TExtEmailMessage message;
        message.SetSubject(QStringLiteral("For #CLIENT_FIRST_NAME#"));
        message.SetTextBody(QStringLiteral("#CLIENT_FIRST_NAME#"));
        manager.ApplyToEmailTemplate(message, nullptr, modifier);
        EXPECT_EQ(message.GetSubject(), QStringLiteral("For ") + expected);
        EXPECT_EQ(message.GetTextBody(), expected);
    }
}

TEST(EmailMacros, AValueHoldingItsOwnMacroStopsGrowing)
{
    TEmailMacroManager manager = SystemManager();
    // Each pass turns the one "#LOOP#" into "x#LOOP#", so the text gains one "x" a pass:
    // "x#LOOP#", then "xx#LOOP#". This grows too slowly to reach the length limit, and the number
    // of passes ends it.
    manager.AddMacro(QStringLiteral("LOOP"), QStringLiteral("x#LOOP#"), emmDefault);
    TExtEmailMessage message;
    message.SetTextBody(QStringLiteral("#LOOP#"));
    manager.ApplyToEmailTemplate(message, nullptr, emmDefault);
    // After kMaxPasses passes there are that many "x" and the last macro is left as it stands; no
    // error is raised.
    EXPECT_EQ(
        message.GetTextBody(), QString(TRichTextMacroManager::kMaxPasses, QLatin1Char('x')) + QStringLiteral("#LOOP#"));
}

TEST(EmailMacros, GrowthBeyondTheBoundRaisesAndLeavesTheMessage)
{
    // A 95-character first name holding its own macro five times grows 5^10-fold in the passes.
    const QString firstName = QStringLiteral("#CLIENT_FIRST_NAME#").repeated(5);
    // The macro has 19 characters, and five of them make 95. The assertion keeps the growth
    // described above true if the name is ever changed.
    ASSERT_EQ(firstName.size(), 95);
    const struct {
        const char *Name;
        TEmailMacroExpansion Expansion;
        // Fills the manager of the case. The first lambda captures firstName by reference, which
        // is fine as both live to the end of the test.
        std::function<void(TEmailMacroManager &)> Add;
        const char *Macro;
    } cases[] = {
        {"own macro over passes", TEmailMacroExpansion::Passes,
            [&](TEmailMacroManager &AManager) {
                AManager.AddMacro(QStringLiteral("CLIENT_FIRST_NAME"), firstName, emmTaxpayer);
            },
            "#CLIENT_FIRST_NAME#"},
        {"chain of distinct macros, nested", TEmailMacroExpansion::Nested,
            [](TEmailMacroManager &AManager) {
                // M0 holds M1 eight times, ... M8 holds M9: 8^9 copies of M9.
                for (int i = 0; i < 9; ++i)
                    AManager.AddMacro(
                        QStringLiteral("M%1").arg(i), QStringLiteral("#M%1#").arg(i + 1).repeated(8), emmDefault);
                // The end of the chain: 8^9 is 134,217,728 copies of 100 characters, more than 13
                // billion in all. No macro here holds itself, so a check for self-reference alone
                // would not stop it.
                AManager.AddMacro(QStringLiteral("M9"), QString(100, QLatin1Char('x')), emmDefault);
            },
            "#M"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TEmailMacroManager manager = SystemManager();
        c.Add(manager);
        TExtEmailMessage message;
        // The macro that starts the expansion, M0 being the head of the chain in the nested case.
        const QString first = c.Expansion == TEmailMacroExpansion::Nested ? QStringLiteral("#M0#")
                                                                          : QStringLiteral("#CLIENT_FIRST_NAME#");
        message.SetSubject(QStringLiteral("For ") + first);
        message.SetTextBody(QStringLiteral("Dear ") + first);
        try {
            manager.ApplyToEmailTemplate(message, nullptr, emmTaxpayer, c.Expansion);
            ADD_FAILURE() << "no error";
        } catch (const EMacroExpansionTooLarge &e) {
            const QString text = e.Message();
            // Only the start of the name is compared, because in the chain the macro named in the
            // error may be any link, and "#M" fits them all.
            EXPECT_TRUE(text.startsWith(QStringLiteral("The macro ") + QLatin1String(c.Macro))) << text.toStdString();
            // The limit is the length of the text before replacement plus kMaxGrowth. With "Dear
            // #CLIENT_FIRST_NAME#" that is kMaxGrowth + 24. The subject, with "For ", would give
            // 23, so the number also shows that the error came from the text body.
            const qsizetype bound = TRichTextMacroManager::kMaxGrowth + (QStringLiteral("Dear ") + first).size();
            EXPECT_TRUE(text.contains(QStringLiteral(" longer than %1 characters").arg(bound))) << text.toStdString();
        }
        // Both parts must be as they were before the call: a failure in one part may not leave the
        // other one replaced.
        EXPECT_EQ(message.GetSubject(), QStringLiteral("For ") + first);
        EXPECT_EQ(message.GetTextBody(), QStringLiteral("Dear ") + first);
    }

    // The same limit holds for rich text, and there too the text is unchanged after the error.
    TRichTextMacroManager manager(&TEmailMacro::MakeFromPlainValue, nullptr, 0);
    manager.AddMacro(QStringLiteral("CLIENT_FIRST_NAME"), firstName, emmDefault);
    TExtRichText text;
    text.PlainText = QStringLiteral("Dear #CLIENT_FIRST_NAME#");
    EXPECT_THROW(manager.ApplyToRichText(text, nullptr, emmDefault), EMacroExpansionTooLarge);
    EXPECT_EQ(text.PlainText, QStringLiteral("Dear #CLIENT_FIRST_NAME#"));
}

TEST(EmailMacros, SystemMacrosExpandInsideValuesButNeverIntoThemselves)
{
    TSystemEmailMessage macros;
    TExtRichText note;
    // The plain text holds characters with a meaning in HTML and the macro's own name. In the body
    // they must arrive as "&lt;" and "&#35;", so the "#" signs of a plain value cannot form a
    // macro again.
    note.PlainText = QStringLiteral("a < b #NOTE#\r\nnext");
    macros.AddMacro(TSystemEmailMacro::Create(QStringLiteral("NOTE"), note));
    // This macro has separate HTML and plain values. The HTML one names the macro itself, and that
    // inner name must stay in the result.
    macros.AddMacro(
        TSystemEmailMacro::Create(QStringLiteral("LOOP"), QStringLiteral("[#LOOP#]"), QStringLiteral("plain")));
    // The first BODY is there only to be replaced by the second; "first" appears in no expected
    // text.
    macros.AddMacro(TSystemEmailMacro::Create(QStringLiteral("BODY"), QStringLiteral("first"), QString()));
    macros.AddMacro(
        TSystemEmailMacro::Create(QStringLiteral("BODY"), QStringLiteral("x #NOTE# #LOOP# #NONE# # y"), QString()));
    ASSERT_EQ(macros.Macros.size(), 3u) << "a macro of the same name is replaced";

    struct TCase {
        const char *Subject;
        const char *Body;
        const char *ExpectedSubject;
        const char *ExpectedBody;
    };
    // In the first case BODY brings in NOTE and LOOP, which are expanded in turn. "#NONE#" is
    // unknown and stays, as does the single "#" before "y". The subject takes LOOP's plain value,
    // "plain". The last case checks that "#" signs which enclose no name are left alone.
    const TCase cases[] = {
        {"#LOOP#", "<p>#BODY#</p>", "plain", "<p>x a &lt; b &#35;NOTE&#35;<br>next [#LOOP#] #NONE# # y</p>"},
        {"no macro", "#NONE##BODY#", "no macro", "#NONE#x a &lt; b &#35;NOTE&#35;<br>next [#LOOP#] #NONE# # y"},
        {"1 # 2", "##", "1 # 2", "##"},
    };
    for (const TCase &c : cases) {
        TEmailMacroManager manager = SystemManager();
        manager.AddSystemMacros(macros.Macros);
        TExtEmailMessage message;
        message.SetSubject(QString::fromUtf8(c.Subject));
        message.SetHtmlBody(QString::fromUtf8(c.Body));
        // In nested mode a macro is not expanded again inside its own value, so "[#LOOP#]" appears
        // once, unlike the growing text of the passes.
        manager.ApplyToEmailTemplate(message, nullptr, emmDefault, TEmailMacroExpansion::Nested);
        EXPECT_EQ(message.GetSubject(), QString::fromUtf8(c.ExpectedSubject)) << c.Subject;
        EXPECT_EQ(message.GetHtmlBody(false), QString::fromUtf8(c.ExpectedBody)) << c.Body;
    }
}

TEST(EmailMacros, RichValuesGiveHtmlAndPlainTexts)
{
    TExtRichText value;
    // The blanks at both ends must be gone in the results, while the line break inside stays and
    // becomes "<br>" in HTML.
    value.PlainText = QStringLiteral("  Line one\r\nLine two  ");
    TEmailMacroManager manager = SystemManager();
    // The manager takes ownership of a macro built by the caller. This is the way to add a rich
    // value, where AddMacro is used here with plain strings.
    manager.Add(std::make_unique<TEmailMacro>(QStringLiteral("NOTE"), value, emmDefault));
    TExtEmailMessage message;
    message.SetTextBody(QStringLiteral("[#NOTE#]"));
    message.SetHtmlBody(QStringLiteral("<p>#NOTE#</p>"));
    manager.ApplyToEmailTemplate(message, nullptr, emmDefault);
    EXPECT_EQ(message.GetTextBody(), QStringLiteral("[Line one\r\nLine two]"));
    EXPECT_EQ(message.GetHtmlBody(false), QStringLiteral("<p>Line one<br>Line two</p>"));

    // A rich value used only in the subject still gives its text.
    TExtRichText title;
    title.PlainText = QStringLiteral(" Year end ");
    manager.Add(std::make_unique<TEmailMacro>(QStringLiteral("TITLE"), title, emmDefault));
    // No body is set, so the text for the subject cannot depend on a body having been worked on
    // first.
    TExtEmailMessage subjectOnly;
    subjectOnly.SetSubject(QStringLiteral("Re: #TITLE#"));
    manager.ApplyToEmailTemplate(subjectOnly, nullptr, emmDefault);
    EXPECT_EQ(subjectOnly.GetSubject(), QStringLiteral("Re: Year end"));
}

TEST(RichTextMacros, PlainTextKeepsEverythingButTheMacro)
{
    TRichTextMacroManager manager(&TEmailMacro::MakeFromPlainValue, nullptr, 0);
    manager.AddMacro(QStringLiteral("CLIENT_NAME"), QStringLiteral("Acme"), emmDefault);
    TExtRichText text;
    // Holds the macro in both cases of letters, an unknown macro and a line break; only the two
    // known ones may change.
    text.PlainText = QStringLiteral("Dear #client_name#, #UNKNOWN# and #CLIENT_NAME#.\r\nBye");
    manager.ApplyToRichText(text, nullptr, emmDefault);
    EXPECT_EQ(text.PlainText, QStringLiteral("Dear Acme, #UNKNOWN# and Acme.\r\nBye"));
    // Replacing in plain text must not give the value a rich form that it did not have.
    EXPECT_FALSE(text.HasRichText());
}

TEST(RichTextMacros, RichDocumentItemsKeepTheirFormatting)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    const QTextCharFormat normal;
    // Four runs of text with changing formats. The first macro lies wholly in a bold run, while
    // the second begins in a normal run and ends in a bold one.
    cursor.insertText(QStringLiteral("Dear "), normal);
    cursor.insertText(QStringLiteral("#CLIENT_NAME#"), bold);
    cursor.insertText(QStringLiteral(" and #CLIENT_"), normal);
    cursor.insertText(QStringLiteral("NAME#"), bold);
    TExtRichText text;
    text.Assign(document);

    TRichTextMacroManager manager(&TEmailMacro::MakeFromPlainValue, nullptr, 0);
    manager.AddMacro(QStringLiteral("CLIENT_NAME"), QStringLiteral("Acme"), emmDefault);
    manager.ApplyToRichText(text, nullptr, emmDefault);
    // A macro split over differently formatted items is not found.
    EXPECT_EQ(text.PlainText, QStringLiteral("Dear Acme and #CLIENT_NAME#"));
    // Kept in a local variable so that the document lives as long as the cursor that reads it.
    const std::unique_ptr<TRVCanvasReportHelper> helper = text.CreateReportHelper();
    QTextCursor check(&helper->Document());
    // QTextCursor::charFormat() gives the format of the character before the position. Position 6
    // is just after the "A" of "Acme", so this checks the inserted text and not the normal "Dear
    // ".
    check.setPosition(QStringLiteral("Dear A").size());
    EXPECT_EQ(check.charFormat().fontWeight(), QFont::Bold);
}

} // namespace
