// Draws the rich-text editor frame with a formatted text and a misspelt word into
// docs/screenshots/rich-text-editor.png, and the viewing window with the same text into
// rich-text-window.png; run it under Xvfb:
// `xvfb-run -a -s "-screen 0 1280x1024x24" gui_rich_text_editor_screenshot docs/screenshots`.
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/FormEditRichText.h"
#include "gui/FrameRichTextEditor.h"
#include "gui/session/GuiFoundation.h"
#include "gui/tests/ScreenshotSupport.h"
#include "platform/richtext/Rtf.h"
#include "platform/widgets/InputEditors.h"

#include <QApplication>
#include <QTextCursor>

using namespace bcv;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QDir target = test::ScreenshotFolder(argc, argv);
    TSkinController skin;
    test::PrepareScreenshotLook(skin);
    RegisterGuiFoundation();
    TfraRichTextEditor frame;
    frame.resize(900, 520);
    QTextDocument document;
    // Font sizes in RTF are half-points, so fs28 is a 14 point heading and fs20 is 10 point text.
    // The ls1 paragraphs reach their bullet format through the override table, which points to
    // listid1. Cell edges are in twips from the left, so 3000 and 6000 give two columns of equal
    // width. The misspelt word is "recieve"; correcting it would remove what the picture is meant
    // to show.
    LoadRtf(document,
        "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red31\\green78\\blue121;}"
        "\\pard\\plain\\f0\\fs28\\b\\cf1 Year-end documents\\par"
        "\\pard\\plain\\f0\\fs20 Dear client, please send us the following documents before the "
        "deadline so that we can recieve and prepare your return in time:\\par"
        "{\\*\\listtable{\\list{\\listlevel\\levelnfc23}\\listid1}}{\\*\\listoverridetable{"
        "\\listoverride\\listid1\\ls1}}"
        "\\pard\\ls1\\plain\\f0\\fs20 Payslips for the whole year\\par"
        "\\pard\\ls1\\plain\\f0\\fs20 Bank statements\\par"
        "\\trowd\\cellx3000\\cellx6000\\pard\\intbl\\b Document\\b0\\cell\\pard\\intbl\\b Due\\b0\\cell\\row"
        "\\trowd\\cellx3000\\cellx6000\\pard\\intbl Payslips\\cell\\pard\\intbl 31 January\\cell\\row"
        "\\pard Kind regards, {\\field{\\*\\fldinst HYPERLINK \"https://example.org\"}{\\fldrslt\\ul\\cf1 your "
        "office}}\\par}");
    TExtRichText text;
    text.Assign(document);
    frame.SetRichText(text);
    frame.SetOnSave([](TfraRichTextEditor *) {});
    QTextCursor cursor = frame.Editor()->textCursor();
    cursor.movePosition(QTextCursor::End);
    // textCursor returns a copy, so the moved cursor must be set back before the insertion below
    // lands at the end of the text.
    frame.Editor()->setTextCursor(cursor);
    frame.Editor()->insertPlainText(QStringLiteral(" "));
    frame.show();
    // A failure here ends the program before the second window is opened.
    if (!test::SaveScreenshot(frame, target.filePath(QStringLiteral("rich-text-editor.png"))))
        return 1;
    TfrmEditRichText *window = ShowFormViewRichText(
        QStringLiteral("Instructions"), QStringLiteral("The instructions of this task as the office wrote them"), text);
    window->resize(900, 620);
    // The viewing window may still be loading, so both the thread queues and Qt's events are
    // pumped until it reports itself loaded. The limit counts rounds, not time; after 1000 of them
    // the window is saved in whatever state it has reached.
    for (int i = 0; i < 1000 && !window->IsFormLoaded(); ++i) {
        TStdWinSynchronizer::ProcessThreadQueues();
        QCoreApplication::processEvents();
    }
    return test::SaveScreenshot(*window, target.filePath(QStringLiteral("rich-text-window.png"))) ? 0 : 1;
}
