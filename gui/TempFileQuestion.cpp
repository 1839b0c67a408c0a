#include "gui/TempFileQuestion.h"

#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcMainForm.h"

namespace bcv {

int AskUploadOfModifiedFile(const QString &AQuestion)
{
    TVdcMainForm::BringWindowToForeground(TVdcMainForm::MainForm());
    // The question separates its lines with CR; the dialog breaks lines at LF.
    return AskConfirmationYesNoCancel(QString(AQuestion).replace(u'\r', u'\n'));
}

} // namespace bcv
