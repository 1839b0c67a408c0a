/*
 * Wraps one folder tree frame in a window and opens it. The constructor only sets the frame's
 * options; the opening function then loads the tree and shows the window, as a child window when
 * the main form is a TfrmMainWindow and as a plain window otherwise.
 */
#include "screens/documents/FormClientDocumentFolders.h"

#include "app/FormMainWindow.h"
#include "foundation/core/Exception.h"
#include "gui/ValueDescriptorCaches.h"
#include "gui/VdcMainForm.h"
#include "screens/documents/FrameDocumentFolders.h"

#include <QVBoxLayout>

namespace bcv {

TfrmClientDocumentFolders::TfrmClientDocumentFolders(TDBC_Factory *ADBC_Factory, QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("frmClientDocumentFolders"));
    setWindowTitle(QStringLiteral("Documents"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("folder-documents")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    fraFolders = new TfraDocumentFolders(ADBC_Factory, this);
    // The options are set here, before the opening function calls Load, so the first tree is
    // already built with them.
    fraFolders->SetFrameAlwaysVisible();
    fraFolders->SetFrameOwnerAlwaysReady();
    fraFolders->InitShowRoot(true);
    fraFolders->InitShowHidden(false);
    fraFolders->InitShowSubFolders(true);
    fraFolders->InitShowEmptyFolders(true);
    fraFolders->InitUseFolderTreeNodeInfo(true);
    fraFolders->SetShowDocumentCount(true);
    layout->addWidget(fraFolders);
    resize(420, 520);
}

TfrmClientDocumentFolders *ShowFormClientDocumentFolders()
{
    TDBC_Factory *factory = ValueDescriptorFactory();
    if (!factory)
        throw Exception(QStringLiteral("The documents cannot be shown: no database is connected."));
    auto *window = new TfrmClientDocumentFolders(factory, TVdcMainForm::MainForm());
    // Closing frees the window, so a caller must not use the returned pointer after that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->Folders()->Load();
    if (auto *main = qobject_cast<TfrmMainWindow *>(TVdcMainForm::MainForm()))
        main->ShowChildWindow(window);
    else
        window->show();
    return window;
}

} // namespace bcv
