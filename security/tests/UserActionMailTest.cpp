// The macros of notification mails: nested expansion, the cycle guard, and data that never forms a macro.
#include "security/SystemEmailMessages.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

TEST(UserActionMail, MacrosExpandInsideValuesButNeverIntoThemselves)
{
    TSystemEmailMacroManager macros;
    TExtRichText note;
    note.PlainText = QStringLiteral("a < b #NOTE#\r\nnext");
    macros.Add(TSystemEmailMacro::Create(QStringLiteral("NOTE"), note));
    macros.Add(TSystemEmailMacro::Create(QStringLiteral("LOOP"), QStringLiteral("[#LOOP#]"), QStringLiteral("plain")));
    macros.Add(TSystemEmailMacro::Create(QStringLiteral("BODY"), QStringLiteral("first"), QString()));
    macros.Add(
        TSystemEmailMacro::Create(QStringLiteral("BODY"), QStringLiteral("x #NOTE# #LOOP# #NONE# # y"), QString()));

    struct TCase {
        const char *Subject;
        const char *Body;
        const char *ExpectedSubject;
        const char *ExpectedBody;
    };
    const TCase cases[] = {
        {"#LOOP#", "<p>#BODY#</p>", "plain", "<p>x a &lt; b &#35;NOTE&#35;<br>next [#LOOP#] #NONE# # y</p>"},
        {"no macro", "#NONE##BODY#", "no macro", "#NONE#x a &lt; b &#35;NOTE&#35;<br>next [#LOOP#] #NONE# # y"},
        {"1 # 2", "##", "1 # 2", "##"},
    };
    for (const TCase &c : cases) {
        TSystemEmailMessage message {QString::fromUtf8(c.Subject), QString::fromUtf8(c.Body), QString()};
        macros.ApplyToEmailTemplate(message);
        EXPECT_EQ(message.Subject, QString::fromUtf8(c.ExpectedSubject)) << c.Subject;
        EXPECT_EQ(message.HtmlBody, QString::fromUtf8(c.ExpectedBody)) << c.Body;
    }
}

TEST(UserActionMail, DataTextsAreEscapedForHtml)
{
    EXPECT_EQ(HtmlEscapeMailText(QStringLiteral("<a href=\"x\">R&D #1</a>")),
        QStringLiteral("&lt;a href=&quot;x&quot;&gt;R&amp;D &#35;1&lt;/a&gt;"));
    EXPECT_EQ(MakeHtmlBold(QStringLiteral("x")), QStringLiteral("<b>x</b>"));
}

} // namespace
