#include "gui/DocumentOpenQuestion.h"

#include "gui/VdcDlgMessageBox.h"

namespace bcv {

bool ConfirmOpenOfLaunchableDocument(const QString &AQuestion)
{
    // The question separates its lines with CR; the dialog breaks lines at LF.
    return AskWarningQuestion(QString(AQuestion).replace(u'\r', u'\n'),
               QStringLiteral("Open the document in the program the desktop chooses for it."),
               QStringLiteral("Leave the document closed."))
        == mrYes;
}

} // namespace bcv
