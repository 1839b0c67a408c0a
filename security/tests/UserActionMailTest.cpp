// Data texts of notification mails: escaped for HTML, never forming a macro.
#include "security/SystemEmailMessages.h"
#include "testsupport/PrintQt.h"

#include <gtest/gtest.h>

using namespace bcv;

namespace {

TEST(UserActionMail, DataTextsAreEscapedForHtml)
{
    EXPECT_EQ(HtmlEscapeMailText(QStringLiteral("<a href=\"x\">R&D #1</a>")),
        QStringLiteral("&lt;a href=&quot;x&quot;&gt;R&amp;D &#35;1&lt;/a&gt;"));
    EXPECT_EQ(MakeHtmlBold(QStringLiteral("x")), QStringLiteral("<b>x</b>"));
}

} // namespace
