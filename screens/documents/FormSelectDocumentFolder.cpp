/*
 * Wraps a document folder tree in a modal dialog and turns the user's choice into folder ids. The
 * constructor fixes the tree options shared by both uses; Setup applies those that differ and then
 * loads, so it must run before exec. The two free functions each build a window on the stack, run
 * it and read the tree's current node while the window still exists. Their output parameters are
 * written after acceptance, so a cancel leaves the caller's values as they were.
 */
#include "screens/documents/FormSelectDocumentFolder.h"

#include "screens/documents/FrameDocumentFolders.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace bcv {

TfrmSelectDocumentFolder::TfrmSelectDocumentFolder(TDBC_Factory *ADBC_Factory, QWidget *AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmSelectDocumentFolder"));
    setWindowTitle(QStringLiteral("Select Folder"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("folder-open")));
    setMinimumSize(250, 300);
    resize(475, 666);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    actSelectFolder = bar->addAction(QIcon::fromTheme(QStringLiteral("dialog-ok")), QStringLiteral("Select Folder"));
    QAction *close = bar->addAction(QIcon::fromTheme(QStringLiteral("window-close")), QStringLiteral("Close"));
    layout->addWidget(bar);
    FInfoPanel = new QLabel(this);
    FInfoPanel->setWordWrap(true);
    FInfoPanel->setFrameShape(QFrame::StyledPanel);
    FInfoPanel->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(FInfoPanel);
    fraDocumentFolders = new TfraDocumentFolders(ADBC_Factory, this);
    fraDocumentFolders->SetFrameAlwaysVisible();
    fraDocumentFolders->SetFrameOwnerAlwaysReady();
    fraDocumentFolders->InitShowHidden(false);
    fraDocumentFolders->InitUseFolderTreeNodeInfo(true);
    fraDocumentFolders->SetShowDocumentCount(true);
    fraDocumentFolders->SetCalcCountDocsRecursively(true);
    fraDocumentFolders->SetCalcCountHiddenDocs(false);
    layout->addWidget(fraDocumentFolders, 1);
    connect(actSelectFolder, &QAction::triggered, this, &QDialog::accept);
    connect(close, &QAction::triggered, this, &QDialog::reject);
    connect(fraDocumentFolders->Tree(), &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
}

void TfrmSelectDocumentFolder::Setup(
    const QString &AText, bool AShowRoot, bool AShowSubFolders, qint64 AExcludedFolderID)
{
    FInfoPanel->setText(AText);
    FInfoPanel->setVisible(!AText.isEmpty());
    fraDocumentFolders->InitShowRoot(AShowRoot);
    fraDocumentFolders->InitShowSubFolders(AShowSubFolders);
    fraDocumentFolders->SetExcludedFolderID(AExcludedFolderID);
    // Follows the settings above because it hands the excluded id to the manager as the load
    // starts; a value set afterwards would wait for the next load.
    fraDocumentFolders->Load();
    // The tree takes focus by click, not by Tab, so the keyboard is pointed at it here.
    fraDocumentFolders->Tree()->setFocus();
}

bool SelectDocumentFolder(
    TDBC_Factory *ADBC_Factory, const QString &AText, qint64 AExcludedFolderID, qint64 &AFolderID, QWidget *AParent)
{
    TfrmSelectDocumentFolder window(ADBC_Factory, AParent);
    window.Setup(AText, false, false, AExcludedFolderID);
    if (window.exec() != QDialog::Accepted)
        return false;
    AFolderID = window.Folders()->GetSelectedFolderID();
    return true;
}

bool SelectDocumentFolderOrSubFolder(TDBC_Factory *ADBC_Factory, const QString &AText, qint64 &AFolderID,
    qint64 &AParentFolderID, QString &AName, QWidget *AParent)
{
    TfrmSelectDocumentFolder window(ADBC_Factory, AParent);
    window.Setup(AText, true, true, 0);
    if (window.exec() != QDialog::Accepted)
        return false;
    QTreeWidgetItem *node = window.Folders()->GetSelectedFolderNode();
    AFolderID = 0;
    AParentFolderID = 0;
    AName.clear();
    if (!node)
        return true;
    AFolderID = window.Folders()->GetFolderID(node);
    // The root and a sub-folder both give id 0; having a parent tells them apart. Sub-folder
    // "Letters" under folder 42 yields 0, 42 and "Letters"; folder 42 itself yields 42, 0 and its
    // name.
    if (AFolderID == 0 && node->parent())
        AParentFolderID = window.Folders()->GetFolderID(node->parent());
    // The count shown beside the name is painted by the tree's delegate and is not part of this
    // text.
    AName = node->text(0);
    return true;
}

} // namespace bcv
