/*
 * Edits the document folders: a tree on the left, the chosen folder's name, actions and e-mail
 * templates on the right. FPrevID names the folder whose values stand on the right; it lags behind
 * the tree's selection until Reload runs, which lets CheckSaveChanges save the old folder after
 * the user has clicked another. FInitializingCategory keeps program-made changes from counting as
 * edits, and FSelecting keeps program-made selections from starting a save question. Commands
 * follow one pattern: settle unsaved edits where needed, change the records, reload or patch the
 * tree, then refresh the right side and the actions.
 */
#include "screens/documents/FormEditDocumentFolders.h"

#include "datacache/DBC_Factory.h"
#include "documents/folders/ClassDBC_DocumentFoldersGuiHelper.h"
#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"
#include "gui/FrameRichTextEditor.h"
#include "gui/VdcDlgMessageBox.h"
#include "gui/VdcMainForm.h"
#include "gui/inputs/FormInputBox.h"
#include "mail/engine/ClassDBC_EmailTemplates.h"
#include "platform/widgets/Hourglass.h"
#include "platform/widgets/ModalResult.h"
#include "records/clients/ClassDBC_DocumentFolders.h"
#include "records/documents/ClassDBC_DocumentRecordList.h"
#include "screens/documents/DocumentScreensRegistration.h"
#include "screens/documents/FormDuplicateDocumentFolder.h"
#include "screens/documents/FormSelectDocumentFolder.h"
#include "screens/documents/FrameDocumentFolders.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace bcv {

namespace {

// Carries the folder to open with from ShowEditDocumentFolders into the next window's first load;
// 0 asks for none.
qint64 GStartFolderID = 0;

const QString kPortalTemplateName = QStringLiteral("DocumentPublicationEmailTemplate");
const QString kAttachmentTemplateName = QStringLiteral("DocumentAttachmentEmailTemplate");
const QString kReplaceIntoChild = QStringLiteral("You can not replace folder into its child folder.");

// Ties the busy cursor to a scope, so early returns and exceptions also put the normal cursor
// back.
struct THourglass {
    THourglass() { ShowHourglassCursor(); }
    ~THourglass() { HideHourglassCursor(); }
};

QAction *NewAction(QObject *AParent, const QString &ACaption, const char *AIcon)
{
    return new QAction(QIcon::fromTheme(QLatin1String(AIcon)), ACaption, AParent);
}

QString Quoted(const QString &AText)
{
    return QLatin1Char('"') + AText + QLatin1Char('"');
}

} // namespace

void TfrmEditDocumentCategories::SetStartFolderID(qint64 AFolderID)
{
    GStartFolderID = AFolderID;
}

TfrmEditDocumentCategories::TfrmEditDocumentCategories(TDBC_Factory *ADBC_Factory, QWidget *AParent)
    : QDialog(AParent), FDBC_Factory(ADBC_Factory)
{
    setObjectName(QStringLiteral("frmEditDocumentCategories"));
    setWindowTitle(QStringLiteral("Edit Document Folders"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("folder-open")));
    // Read before BuildControls, which uses it to enable the portal boxes and choose their
    // tooltip.
    FPortalEnabled = FDBC_Factory->DatabaseSettings().GetClientPortalEnabled();
    BuildControls();

    const TDocumentScreensContext context = DocumentScreensContext();
    // An empty std::function would throw when called, so a context without a session guard passes
    // a null one. The call stands before the frame's Load, so the tree is built from the folder
    // records as they are afterwards.
    TDBC_DocumentFoldersGuiHelper::FixHiddenFolders(
        FDBC_Factory, context.SessionMutex ? context.SessionMutex() : nullptr, this, nullptr);

    fraFolders->SetFrameAlwaysVisible();
    fraFolders->SetFrameOwnerAlwaysReady();
    fraFolders->SetFrameOwnerUAC([this](bool) { UpdateActions(); });
    fraFolders->InitShowRoot(false);
    fraFolders->InitShowHidden(false);
    fraFolders->InitShowSubFolders(false);
    fraFolders->InitUseFolderTreeNodeInfo(false);
    fraFolders->SetShowDocumentCount(false);
    fraFolders->OnChange = [this](TfraDocumentFolders *, QTreeWidgetItem *ANode) { OnSelectionChanged(ANode); };
    // Later loads only refresh the actions; the code that started them reloads the right side
    // itself. The first load also picks the start folder, and clears FIsFirstLoad beforehand
    // because OnSelectionChanged ignores everything while it is set.
    fraFolders->OnFinishLoad = [this](TfraDocumentFolders *) {
        if (!FIsFirstLoad) {
            UpdateActions();
            return;
        }
        FIsFirstLoad = false;
        if (fraFolders->GetFoldersCount() > 0) {
            fraFolders->SetSelectedFolderID(GStartFolderID);
            Reload();
        }
        SetModified(false);
    };
    QTreeWidget *tree = fraFolders->Tree();
    tree->setDragEnabled(true);
    tree->setAcceptDrops(true);
    tree->setDragDropMode(QAbstractItemView::InternalMove);
    // Drag and drop events arrive at the viewport and not at the tree widget, so the filter has to
    // sit there to see them before the tree does.
    tree->viewport()->installEventFilter(this);
    // The window's own commands replace the frame's popup.
    tree->disconnect(SIGNAL(customContextMenuRequested(QPoint)));
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint &APos) {
        // A right click first selects the folder under the pointer, since the commands in the menu
        // work on the selection. A click on empty space leaves the selection as it was.
        if (QTreeWidgetItem *node = tree->itemAt(APos))
            tree->setCurrentItem(node);
        QMenu menu(this);
        for (QAction *action : {actAddCategory, actAddChildCategory, actDuplicateCategory, actDeleteCategory,
                 actHideCategory, actShowHiddenCategories, actReload})
            menu.addAction(action);
        menu.exec(tree->viewport()->mapToGlobal(APos));
    });
    fraFolders->Load();
    // Cleared only after Load, whose finish handler reads it, so that the next window does not
    // open on the same folder.
    GStartFolderID = 0;
    UpdateActions();
    // Also covers an empty folder tree, for which the finish handler leaves the right side
    // unfilled.
    Reload();
}

TfrmEditDocumentCategories::~TfrmEditDocumentCategories() = default;

void TfrmEditDocumentCategories::BuildControls()
{
    auto *root = new QVBoxLayout(this);
    FToolBar = new QToolBar(this);
    FToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    root->addWidget(FToolBar);

    actUpdate = NewAction(this, QStringLiteral("Update"), "document-save");
    actAddCategory = NewAction(this, QStringLiteral("Add Folder"), "folder-new");
    actAddChildCategory = NewAction(this, QStringLiteral("Add Child Folder"), "folder-add");
    actDuplicateCategory = NewAction(this, QStringLiteral("Duplicate Folder"), "edit-copy");
    actDeleteCategory = NewAction(this, QStringLiteral("Delete Folder"), "edit-delete");
    actHideCategory = NewAction(this, QStringLiteral("Hide Folder"), "view-hidden");
    actShowHiddenCategories = NewAction(this, QStringLiteral("Show Hidden Folders"), "view-visible");
    actShowHiddenCategories->setCheckable(true);
    actReload = NewAction(this, QStringLiteral("Reload"), "view-refresh");
    actClose = NewAction(this, QStringLiteral("Close"), "window-close");
    FToolBar->addAction(actUpdate);
    FToolBar->addSeparator();
    for (QAction *action : {actAddCategory, actAddChildCategory, actDuplicateCategory, actDeleteCategory,
             actHideCategory, actShowHiddenCategories})
        FToolBar->addAction(action);
    FToolBar->addSeparator();
    FToolBar->addAction(actReload);
    FToolBar->addAction(actClose);

    auto *splitter = new QSplitter(this);
    root->addWidget(splitter, 1);
    fraFolders = new TfraDocumentFolders(FDBC_Factory, splitter);
    fraFolders->setMinimumWidth(170);
    splitter->addWidget(fraFolders);

    auto *right = new QWidget(splitter);
    splitter->addWidget(right);
    auto *rightLayout = new QVBoxLayout(right);
    lblNoFolder = new QLabel(QStringLiteral("Please select folder from the tree"), right);
    lblNoFolder->setAlignment(Qt::AlignCenter);
    rightLayout->addWidget(lblNoFolder);
    FRightPanel = new QWidget(right);
    rightLayout->addWidget(FRightPanel, 1);
    auto *panel = new QVBoxLayout(FRightPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(new QLabel(QStringLiteral("Folder name:"), FRightPanel));
    CategoryNameEdit = new QLineEdit(FRightPanel);
    panel->addWidget(CategoryNameEdit);
    lblFolderID = new QLabel(FRightPanel);
    panel->addWidget(lblFolderID);
    panel->addWidget(
        new QLabel(QStringLiteral("When a document is placed into this folder do the following actions"), FRightPanel));
    AssignBox = new QCheckBox(QStringLiteral("Assign this document to a client"), FRightPanel);
    AutoPublishBox
        = new QCheckBox(QStringLiteral("Publish this document to the portal into the client's account"), FRightPanel);
    NotifyCustomersBox = new QCheckBox(QStringLiteral("Email to the client about this publication using the "
                                                      "\"Portal Publication Email Template\""),
        FRightPanel);
    EmailDocumentBox = new QCheckBox(
        QStringLiteral("Email this document to the client as an attachment using the \"Client Email Template\""),
        FRightPanel);
    for (QCheckBox *box : {AssignBox, AutoPublishBox, NotifyCustomersBox, EmailDocumentBox}) {
        panel->addWidget(box);
        // clicked comes from the user only, so the setChecked calls in LoadCategory and
        // ApplyVisibilityRules neither mark the folder as edited nor run the rules again.
        connect(box, &QCheckBox::clicked, this, [this] {
            ApplyVisibilityRules();
            MarkEdited();
        });
    }
    const int version = FDBC_Factory->TablesVersionDB();
    // The box can be used from table version 48 on. The e-mail box follows the same limit, but in
    // ApplyVisibilityRules, because it also depends on this one.
    AssignBox->setEnabled(version > 47);
    const QString portalHint
        = QStringLiteral("Web Site Integration is required to enable automatic document publication feature");
    for (QCheckBox *box : {AutoPublishBox, NotifyCustomersBox}) {
        box->setEnabled(FPortalEnabled);
        box->setToolTip(FPortalEnabled ? QString() : portalHint);
    }

    TemplatesPageControl = new QTabWidget(FRightPanel);
    panel->addWidget(TemplatesPageControl, 1);
    // Builds one template tab and stores its widgets through the references into the members
    // passed in. The handlers connected inside capture only this, as they outlive the locals of
    // this function. The portal tab is made first and so has index 0, the client tab index 1,
    // which ApplyVisibilityRules relies on.
    auto makeTab = [&](QWidget *&ATab, QLineEdit *&ASubject, TfraRichTextEditor *&AEditor, const QString &AName) {
        ATab = new QWidget(TemplatesPageControl);
        auto *tab = new QVBoxLayout(ATab);
        auto *subjectRow = new QHBoxLayout;
        subjectRow->addWidget(new QLabel(QStringLiteral("Subject:"), ATab));
        ASubject = new QLineEdit(ATab);
        subjectRow->addWidget(ASubject, 1);
        tab->addLayout(subjectRow);
        AEditor = new TfraRichTextEditor(ATab);
        AEditor->SetContentName(AName);
        AEditor->SetOnModify([this] { MarkEdited(); });
        tab->addWidget(AEditor, 1);
        connect(ASubject, &QLineEdit::textChanged, this, [this] { MarkEdited(); });
    };
    makeTab(tsPortalPublicationTemplate, edtPortalPublicationSubject, fraPortalPublicationTemplate,
        QStringLiteral("Portal publication email template"));
    makeTab(tsClientTemplate, edtClientTemplateSubject, fraClientTemplate, QStringLiteral("Attachment email template"));
    edtPortalPublicationSubject->setEnabled(version > 47);
    connect(CategoryNameEdit, &QLineEdit::textChanged, this, [this] { MarkEdited(); });
    connect(CategoryNameEdit, &QLineEdit::returnPressed, this, [this] { SaveCategory(); });

    connect(actUpdate, &QAction::triggered, this, [this] { SaveCategory(); });
    connect(actAddCategory, &QAction::triggered, this, [this] { AddCategory(false); });
    connect(actAddChildCategory, &QAction::triggered, this, [this] { AddCategory(true); });
    connect(actDuplicateCategory, &QAction::triggered, this, &TfrmEditDocumentCategories::DuplicateCategory);
    connect(actDeleteCategory, &QAction::triggered, this, &TfrmEditDocumentCategories::DeleteCategory);
    connect(actHideCategory, &QAction::triggered, this, &TfrmEditDocumentCategories::HideCategory);
    connect(actShowHiddenCategories, &QAction::triggered, this, &TfrmEditDocumentCategories::ShowHiddenCategories);
    connect(actReload, &QAction::triggered, this, [this] {
        // ReloadAll does not ask about unsaved edits, so the question has to come first.
        if (CheckSaveChanges())
            ReloadAll();
    });
    connect(actClose, &QAction::triggered, this, &QDialog::close);
    resize(900, 600);
    splitter->setSizes({260, 640});
}

// ---- Right side

void TfrmEditDocumentCategories::SetModified(bool AValue)
{
    // The Update command is enabled exactly while the flag is set, so the flag should be changed
    // through here.
    FModified = AValue;
    actUpdate->setEnabled(AValue);
}

void TfrmEditDocumentCategories::MarkEdited()
{
    // textChanged also fires when the program fills a field; without this test, merely showing a
    // folder would mark it as edited.
    if (!FInitializingCategory)
        SetModified(true);
}

void TfrmEditDocumentCategories::Reload()
{
    const qint64 id = fraFolders->GetSelectedFolderID();
    if (id != 0) {
        FRightPanel->show();
        lblNoFolder->hide();
        // From here on saving and the save question refer to this folder, even after the tree's
        // selection has moved elsewhere.
        FPrevID = id;
        LoadCategory(id);
    } else {
        FRightPanel->hide();
        lblNoFolder->show();
        // Stands for no folder on the right; SaveCategory and CheckSaveChanges return at once for
        // it.
        FPrevID = -1;
        FInitializingCategory = true;
        fraPortalPublicationTemplate->Clear();
        fraClientTemplate->Clear();
        edtPortalPublicationSubject->clear();
        edtClientTemplateSubject->clear();
        FInitializingCategory = false;
    }
    // The editors keep modified marks of their own which CheckSaveChanges tests beside FModified,
    // so all three are reset together.
    fraPortalPublicationTemplate->ClearModified();
    fraClientTemplate->ClearModified();
    SetModified(false);
}

void TfrmEditDocumentCategories::LoadCategory(qint64 AFolderID)
{
    FInitializingCategory = true;
    auto *folders = FDBC_Factory->GetDBC<TDBC_DocumentFolders>();
    QString name, attachSubject, portalSubject;
    TExtRichText attachBody, portalBody;
    bool assign = false, email = false, publish = false, notify = false;
    // With no record for the id the defaults stay: an empty name and no actions.
    if (IDBC_CacheRecord<TDBC_DocumentFolderRecord> folder = folders->GetRecordIntf(AFolderID)) {
        name = folder->GetName();
        assign = folder->GetAssignDocumentToCustomer();
        email = folder->GetCustomerAutoSendAsAttachment();
        publish = folder->GetCustomerAutoPublish();
        notify = folder->GetCustomerAutoPublishNotify();
        attachSubject = folder->GetCustomerAutoSendAsAttachmentEmailSubject();
        attachBody = folder->GetCustomerAutoSendAsAttachmentEmailTemplate();
        portalSubject = folder->GetCustomerAutoPublishEmailSubject();
        portalBody = folder->GetCustomerAutoPublishEmailTemplate();
    }
    // An empty subject or body falls back on the office's stored template of that name.
    auto fallBack = [&](const QString &ATemplate, QString &ASubject, TExtRichText &ABody) {
        TDBC_EmailTemplates *templates = nullptr;
        try {
            templates = FDBC_Factory->GetDBC<TDBC_EmailTemplates>();
        } catch (const Exception &) {
            return; // no e-mail templates on this workstation
        }
        IDBC_CacheRecord<TDBC_EmailTemplateRecord> stored = templates->GetRecordIntf(ATemplate, false, 0);
        if (!stored)
            return;
        // Subject and body fall back separately: a folder with its own subject but a blank body
        // keeps the subject and shows the stored body.
        if (ASubject.isEmpty())
            ASubject = stored->GetEmailSubject();
        if (ABody.IsBlank())
            ABody = stored->GetEmailBody();
    };
    // The texts found here end up in the edit fields, so a later save writes them into the folder
    // as its own and the fallback no longer applies to it.
    fallBack(kAttachmentTemplateName, attachSubject, attachBody);
    fallBack(kPortalTemplateName, portalSubject, portalBody);

    CategoryNameEdit->setText(name);
    lblFolderID->setText(QStringLiteral("Folder ID: %1").arg(AFolderID));
    AssignBox->setChecked(assign);
    EmailDocumentBox->setChecked(email);
    edtClientTemplateSubject->setText(attachSubject);
    fraClientTemplate->SetRichText(attachBody);
    fraClientTemplate->ClearModified();
    edtPortalPublicationSubject->setText(portalSubject);
    fraPortalPublicationTemplate->SetRichText(portalBody);
    fraPortalPublicationTemplate->ClearModified();
    // Without the portal both boxes are shown unticked, whatever the record holds.
    AutoPublishBox->setChecked(FPortalEnabled && publish);
    NotifyCustomersBox->setChecked(FPortalEnabled && notify);
    // Has to follow the ticks, from which it derives what is visible, and still runs while edits
    // are not counted.
    ApplyVisibilityRules();
    FInitializingCategory = false;
}

// Applies the dependencies between the boxes: Assign opens the other three, Publish opens Notify,
// Notify opens the portal tab and Email the client tab. With Assign, Publish and Notify ticked,
// unticking Assign hides the other boxes and unticks Email, while Publish and Notify keep their
// ticks. That is why the tab conditions test assign themselves instead of trusting the lower
// boxes.
void TfrmEditDocumentCategories::ApplyVisibilityRules()
{
    const bool assign = AssignBox->isChecked();
    const int version = FDBC_Factory->TablesVersionDB();
    AutoPublishBox->setVisible(assign);
    NotifyCustomersBox->setVisible(assign);
    EmailDocumentBox->setVisible(assign);
    NotifyCustomersBox->setEnabled(FPortalEnabled && assign && AutoPublishBox->isChecked());
    if (!AutoPublishBox->isChecked())
        NotifyCustomersBox->setChecked(false);
    EmailDocumentBox->setEnabled(assign && version > 47);
    if (!assign)
        EmailDocumentBox->setChecked(false);
    const bool portalTab = FPortalEnabled && assign && NotifyCustomersBox->isChecked();
    const bool clientTab = assign && EmailDocumentBox->isChecked();
    // Hiding a tab does not renumber the others, so the indexes used below stay valid.
    TemplatesPageControl->setTabVisible(TemplatesPageControl->indexOf(tsPortalPublicationTemplate), portalTab);
    TemplatesPageControl->setTabVisible(TemplatesPageControl->indexOf(tsClientTemplate), clientTab);
    TemplatesPageControl->setVisible(portalTab || clientTab);
    // The current tab may just have been hidden; the portal tab is then preferred when it is
    // visible.
    if (!TemplatesPageControl->isTabVisible(TemplatesPageControl->currentIndex()))
        TemplatesPageControl->setCurrentIndex(portalTab ? 0 : 1);
}

// The parent as it reads in messages. The root has no folder record, so id 0 gets a fixed word;
// other parents get their quoted path.
QString TfrmEditDocumentCategories::ParentText(qint64 AParentID) const
{
    if (AParentID == 0)
        return QStringLiteral("root");
    return Quoted(FDBC_Factory->GetDBC<TDBC_DocumentFolders>()->GetFolderPath(AParentID, QStringLiteral(" \\ "), -1));
}

// Shows the reason itself and returns false when the name cannot be used. AExcludeID lets a folder
// keep its own name: SaveCategory passes the folder being saved, AddCategory passes 0 because the
// new folder has no id yet.
bool TfrmEditDocumentCategories::CheckName(const QString &AName, qint64 AParentID, qint64 AExcludeID)
{
    auto *folders = FDBC_Factory->GetDBC<TDBC_DocumentFolders>();
    if (AName.isEmpty()) {
        ShowErrorMessage(QStringLiteral("Empty folder names are not allowed."));
        return false;
    }
    if (folders->HasFolderNameUnderParent(AName, AParentID, AExcludeID)) {
        ShowErrorMessage(QStringLiteral("Folder %1 already exists in %2. Please enter another name.")
                             .arg(Quoted(AName), ParentText(AParentID)));
        return false;
    }
    const QString invalid = TDBC_DocumentFolders::ValidateFolderName(AName);
    if (!invalid.isEmpty()) {
        ShowErrorMessage(invalid.endsWith(QLatin1Char('.')) ? invalid : invalid + QLatin1Char('.'));
        return false;
    }
    return true;
}

bool TfrmEditDocumentCategories::SaveCategory()
{
    if (FPrevID <= 0)
        return false;
    auto *folders = FDBC_Factory->GetDBC<TDBC_DocumentFolders>();
    const qint64 parent = folders->GetParentFolderID(FPrevID);
    const QString name = CategoryNameEdit->text();
    if (!CheckName(name, parent, FPrevID)) {
        CategoryNameEdit->setFocus();
        return false;
    }
    // The edits go into a copy, so the record held in the cache is not changed by the setters
    // below.
    std::unique_ptr<TSQL_Record> copy;
    if (IDBC_CacheRecord<TDBC_DocumentFolderRecord> folder = folders->GetRecordIntf(FPrevID))
        copy = folder->GetCopy();
    if (!copy)
        return false;
    auto &row = static_cast<TDBC_DocumentFolderRecord &>(*copy);
    // Called before the setters, so the modified marks left by the time of the update come from
    // the values set here.
    row.ResetModified();
    row.SetCategoryID(FPrevID);
    row.SetName(name);
    if (!fraFolders->GetTreeNodeByFolderID(FPrevID))
        row.SetParentID(0);
    row.SetAssignDocumentToCustomer(AssignBox->isChecked());
    row.SetCustomerAutoPublish(AutoPublishBox->isChecked());
    row.SetCustomerAutoPublishNotify(NotifyCustomersBox->isChecked());
    row.SetCustomerAutoSendAsAttachment(EmailDocumentBox->isChecked());
    row.SetCustomerAutoPublishEmailSubject(edtPortalPublicationSubject->text());
    row.SetCustomerAutoSendAsAttachmentEmailSubject(edtClientTemplateSubject->text());
    row.SetCustomerAutoPublishEmailTemplate(fraPortalPublicationTemplate->GetRichText());
    row.SetCustomerAutoSendAsAttachmentEmailTemplate(fraClientTemplate->GetRichText());
    // Written here and not on a worker, so that a failure is shown and the edits stay for another try.
    try {
        // The cursor object lives inside the try, so the normal cursor is back before the catch
        // block shows its message.
        THourglass hourglass;
        row.NotifyDBC_Update(this);
    } catch (const Exception &e) {
        ShowErrorMessage(QStringLiteral("The folder could not be saved: %1 Please try again.").arg(e.Message()));
        return false;
    }
    // Renames the node in place instead of reloading the tree, with the name as the record now
    // holds it.
    fraFolders->RenameFolder(FPrevID, row.GetName());
    fraPortalPublicationTemplate->ClearModified();
    fraClientTemplate->ClearModified();
    SetModified(false);
    // Shows the selected folder, which is a different one from the folder just saved when the save
    // came from a change of selection.
    Reload();
    return true;
}

bool TfrmEditDocumentCategories::CheckSaveChanges()
{
    // True means the caller may go on: nothing is shown, nothing was changed, or the user settled
    // the question. False means it must stop, with the former folder selected again.
    if (FPrevID <= 0 || (!FModified && !fraPortalPublicationTemplate->IsModified() && !fraClientTemplate->IsModified()))
        return true;
    QTreeWidgetItem *node = fraFolders->GetTreeNodeByFolderID(FPrevID);
    if (!node)
        return true;
    const TModalResult answer = AskSaveChanges(
        QStringLiteral("Folder %1 has been modified. Do you want to save changes?").arg(Quoted(node->text(0))));
    if (answer == mrYes && SaveCategory())
        return true;
    // The edits and their marks stay in place on No; the caller's following Reload is what drops
    // them.
    if (answer == mrNo)
        return true;
    // Cancel (or a failed save): back to the shown folder, without a selection event.
    FSelecting = true;
    fraFolders->Tree()->setCurrentItem(node);
    FSelecting = false;
    return false;
}

void TfrmEditDocumentCategories::OnSelectionChanged(QTreeWidgetItem *)
{
    // Ignores selections made by the program and those of the first load; the code that makes them
    // calls Reload itself.
    if (FSelecting || FIsFirstLoad)
        return;
    // Returning to the folder already shown must not reload it, as that would overwrite edits not
    // yet saved.
    if (fraFolders->GetSelectedFolderID() == FPrevID)
        return;
    // The tree already stands on the new folder here, while the right side still holds the old
    // one. On refusal CheckSaveChanges has put the selection back, so nothing else is left to do.
    if (!CheckSaveChanges())
        return;
    Reload();
    UpdateActions();
}

void TfrmEditDocumentCategories::ReloadAll()
{
    // Load rebuilds the tree and its selection; without the flag that could raise the save
    // question in the middle. Unsaved edits are dropped by the Reload below, so callers that want
    // to keep them must ask or save first.
    FSelecting = true;
    fraFolders->Load();
    FSelecting = false;
    Reload();
    UpdateActions();
}

void TfrmEditDocumentCategories::UpdateActions()
{
    if (!actAddChildCategory)
        return;
    const qint64 id = fraFolders->GetSelectedFolderID();
    const bool selected = id != 0;
    actAddChildCategory->setEnabled(selected);
    actDuplicateCategory->setEnabled(selected);
    actHideCategory->setEnabled(selected);
    // Deleting is offered from table version 53 on.
    actDeleteCategory->setEnabled(selected && FDBC_Factory->TablesVersionDB() > 52);
    const bool hidden = selected && FDBC_Factory->GetDBC<TDBC_DocumentFolders>()->GetHidden(id);
    // One action serves both directions; HideCategory looks up the folder's state again and does
    // not rely on this caption.
    actHideCategory->setText(hidden ? QStringLiteral("Unhide Folder") : QStringLiteral("Hide Folder"));
    actHideCategory->setIcon(QIcon::fromTheme(hidden ? QStringLiteral("view-visible") : QStringLiteral("view-hidden")));
    // setChecked does not emit triggered, so this does not start ShowHiddenCategories.
    actShowHiddenCategories->setChecked(fraFolders->Manager().GetShowHidden());
}

// ---- Commands

void TfrmEditDocumentCategories::AddCategory(bool AAsChild)
{
    if (!CheckSaveChanges())
        return;
    QTreeWidgetItem *selected = fraFolders->GetSelectedFolderNode();
    const qint64 selectedID = fraFolders->GetSelectedFolderID();
    auto *folders = FDBC_Factory->GetDBC<TDBC_DocumentFolders>();
    // With folder 7 selected below folder 3, a child folder gets parent 7 and a sibling parent 3.
    // With nothing selected a new folder goes to the root, 0.
    const qint64 parent = AAsChild ? selectedID : (selectedID ? folders->GetParentFolderID(selectedID) : 0);
    if (AAsChild && parent == 0)
        return;
    const QString kind = AAsChild ? QStringLiteral("Child folder") : QStringLiteral("Folder");
    // The prompt starts with the selected folder's name. After a refusal the loop offers the last
    // entry again, so the user corrects it instead of retyping it.
    QString name = selected ? selected->text(0) : QString();
    for (;;) {
        if (QueryInputTextResult(
                QStringLiteral("Enter the name of a new ") + kind.toLower(), kind + QStringLiteral(" name:"), name)
            != 1)
            return;
        name = name.trimmed();
        if (CheckName(name, parent, 0))
            break;
    }
    qint64 id = 0;
    {
        THourglass hourglass;
        std::unique_ptr<TDBC_Record> row = folders->CreateDatabaseRecord();
        auto &folder = static_cast<TDBC_DocumentFolderRecord &>(*row);
        folder.SetName(name);
        folder.SetParentID(parent);
        folder.NotifyDBC_Insert(this);
        // The new folder's id is read only after the insert, and the tree node is built with it.
        id = folder.GetCategoryID();
    }
    // The node is added to the existing tree without a reload, and sorting then moves it to its
    // place by name.
    QTreeWidgetItem *node = fraFolders->Manager().AddCategory(selected, AAsChild, id, name);
    fraFolders->Tree()->sortItems(0, Qt::AscendingOrder);
    // Selected quietly, since unsaved edits were settled at the start of the command; the Reload
    // below fills the right side instead of the selection handler.
    FSelecting = true;
    fraFolders->Tree()->setCurrentItem(node);
    FSelecting = false;
    Reload();
    UpdateActions();
}

void TfrmEditDocumentCategories::DuplicateCategory()
{
    const qint64 id = fraFolders->GetSelectedFolderID();
    if (id == 0 || !CheckSaveChanges())
        return;
    const qint64 copy = ShowDuplicateFolderDialog(FDBC_Factory, id, this);
    // -1 means the dialog was cancelled and nothing needs to be reloaded.
    if (copy == -1)
        return;
    FSelecting = true;
    // A copy may bring a whole branch of folders, so the tree is loaded again before the copy can
    // be selected in it.
    fraFolders->Load();
    fraFolders->SetSelectedFolderID(copy);
    FSelecting = false;
    Reload();
    UpdateActions();
}

// Asks what becomes of the documents and child folders before a folder is deleted or hidden. True
// lets the caller go on, either with the contents included or after they were moved; false stops
// the command.
bool TfrmEditDocumentCategories::AskContents(const QString &AVerb, qint64 AFolderID)
{
    auto *folders = FDBC_Factory->GetDBC<TDBC_DocumentFolders>();
    const int documents = folders->CountDocuments(AFolderID, true);
    const int children = folders->GetChildFolderCount(AFolderID, true);
    if (documents <= 0 && children <= 0)
        return true;
    // The verb agrees with the count named first: 1 document and 3 child folders give "There is",
    // as do 0 and 1, while 0 and 3 give "There are".
    QString question = (documents == 1 || (documents == 0 && children == 1)) ? QStringLiteral("There is ")
                                                                             : QStringLiteral("There are ");
    if (documents > 0)
        question += CountToText(documents, QStringLiteral("document"), QStringLiteral("documents")) + QLatin1Char(' ');
    if (documents > 0 && children > 0)
        question += QStringLiteral("in this and ");
    if (children > 0)
        question += CountToText(children, QStringLiteral("child folder"), QStringLiteral("child folders"))
            + QLatin1Char(' ');
    question += QStringLiteral("in the folder you want to ") + AVerb.toLower()
        + QStringLiteral(". What do you want to do with these items?");
    const TModalResult answer
        = ShowThreeButtonQuestion(QStringLiteral("Confirmation"), question, QStringLiteral("Move"),
            QStringLiteral("Move to another folder"), AVerb, AVerb + QStringLiteral(" along with this folder"),
            QString(), QString(), KeepDesignImage, KeepDesignImage, KeepDesignImage);
    // The second button answers mrNo, which here means that the contents share the folder's fate.
    // The first, Move, answers mrYes, and anything else cancels the command.
    if (answer == mrNo)
        return true;
    if (answer != mrYes)
        return false;
    qint64 target = 0;
    if (!SelectDocumentFolder(FDBC_Factory,
            QStringLiteral("Please select folder where you want to move files and folders from ")
                + Quoted(folders->GetFolderPath(AFolderID, QStringLiteral(" \\ "), -1)),
            AFolderID, target, this))
        return false;
    const TDocumentScreensContext context = DocumentScreensContext();
    const ISQL_FrameWorkSessionMutexPtr guard = context.SessionMutex ? context.SessionMutex() : nullptr;
    TDBC_DocumentFoldersGuiHelper::ChangeParentFolder(FDBC_Factory, guard, this, nullptr, AFolderID, target);
    // The documents move before the command goes on, so that a following delete finds the folder empty.
    TStdThreadPool pool(QStringLiteral("DocumentFolderMove"));
    pool.Fork([&](TStdPooledThread *AThread) {
        TDBC_DocumentRecordTable::MoveDocumentsToFolder(FDBC_Factory, AFolderID, target, guard, this, AThread);
    });
    // The worker uses locals of this function by reference, so the function must not return before
    // the work has ended.
    pool.WaitForThreads();
    return true;
}

void TfrmEditDocumentCategories::DeleteCategory()
{
    const qint64 id = fraFolders->GetSelectedFolderID();
    if (id == 0 || !AskContents(QStringLiteral("Delete"), id))
        return;
    {
        THourglass hourglass;
        const TDocumentScreensContext context = DocumentScreensContext();
        TDBC_DocumentFolderRecord::MakeDocumentFolderTreeDeleted(
            FDBC_Factory, id, true, context.SessionMutex ? context.SessionMutex() : nullptr, this, nullptr);
    }
    // The unsaved edits belonged to the folder just deleted, so they are dropped without a
    // question.
    SetModified(false);
    ReloadAll();
}

void TfrmEditDocumentCategories::HideCategory()
{
    const qint64 id = fraFolders->GetSelectedFolderID();
    if (id == 0)
        return;
    auto *folders = FDBC_Factory->GetDBC<TDBC_DocumentFolders>();
    const TDocumentScreensContext context = DocumentScreensContext();
    const ISQL_FrameWorkSessionMutexPtr guard = context.SessionMutex ? context.SessionMutex() : nullptr;
    if (!folders->GetHidden(id)) {
        // A folder below a hidden parent is already out of view, so hiding it needs no question
        // about its contents.
        if (!folders->BranchIsHidden(id, true) && !AskContents(QStringLiteral("Hide"), id))
            return;
        THourglass hourglass;
        TDBC_DocumentFolderRecord::MakeDocumentFolderTreeHidden(FDBC_Factory, id, true, guard, this, nullptr);
    } else {
        QTreeWidgetItem *node = fraFolders->GetSelectedFolderNode();
        // The root is not shown in this window, so a node without a parent node is a top-level
        // folder with parent 0.
        const qint64 parent = node && node->parent() ? fraFolders->GetFolderID(node->parent()) : 0;
        const QString name = node ? node->text(0) : folders->GetFolderName(id);
        // The folder's own id is excluded, or it would clash with itself.
        if (folders->HasFolderNameUnderParent(name, parent, id)) {
            ShowErrorMessage(QStringLiteral("Child folder with name %1 already exists in %2. \r\nPlease rename folder "
                                            "%1 before this operation.")
                                 .arg(Quoted(name), ParentText(parent)));
            return;
        }
        // Declining ends the command, so the folder itself stays hidden too.
        if (folders->BranchIsHidden(id, false)
            && AskConfirmation(QStringLiteral("The folder you are about to show belongs to another hidden parent "
                                              "folder. Do you want to unhide all parents as well?"),
                   QStringLiteral("To unhide folder and all parents"), QStringLiteral("Not to unhide folder"))
                != mrYes)
            return;
        THourglass hourglass;
        TDBC_DocumentFolderRecord::MakeDocumentFolderTreeHidden(FDBC_Factory, id, false, guard, this, nullptr);
        TStdUniqueIdList ancestors(10, true);
        QSet<qint64> seen; // a parent link that loops ends the walk
        // Climbs to the root and collects the hidden ancestors: for folder 9 below hidden 5 below
        // visible 2, only 5 is added and the walk ends at 0.
        for (qint64 p = folders->GetParentFolderID(id); p != 0 && !seen.contains(p);
             p = folders->GetParentFolderID(p)) {
            seen.insert(p);
            if (folders->GetHidden(p))
                ancestors.TryAdd(p);
        }
        TDBC_DocumentFolderRecordTable::MakeDocumentFoldersHidden(FDBC_Factory, ancestors, false, guard, this, nullptr);
    }
    ReloadAll();
}

void TfrmEditDocumentCategories::ShowHiddenCategories()
{
    const bool showing = fraFolders->Manager().GetShowHidden();
    if (showing) {
        // A hidden folder shown on the right loses its node once hidden folders are left out, and
        // CheckSaveChanges needs that node to ask its question. So the question comes before the
        // reload.
        if (FPrevID > 0 && FDBC_Factory->GetDBC<TDBC_DocumentFolders>()->GetHidden(FPrevID) && !CheckSaveChanges()) {
            // The click has already switched the check mark, so a refused change has to switch it
            // back.
            actShowHiddenCategories->setChecked(true);
            return;
        }
        fraFolders->InitShowHidden(false);
    } else {
        fraFolders->InitShowHidden(true);
    }
    actShowHiddenCategories->setChecked(!showing);
    ReloadAll();
}

void TfrmEditDocumentCategories::DropSelectedFolderOn(QTreeWidgetItem *ATarget)
{
    QTreeWidgetItem *dragged = fraFolders->GetSelectedFolderNode();
    const qint64 d = fraFolders->GetFolderID(dragged);
    if (!dragged || d == 0 || ATarget == dragged)
        return;
    auto *folders = FDBC_Factory->GetDBC<TDBC_DocumentFolders>();
    // A drop on the empty part of the tree has no node and means the root.
    const qint64 t = ATarget ? fraFolders->GetFolderID(ATarget) : 0;
    const QString targetText = t ? ParentText(t) : QStringLiteral("root");
    const QString name = dragged->text(0);
    const TDocumentScreensContext context = DocumentScreensContext();
    const ISQL_FrameWorkSessionMutexPtr guard = context.SessionMutex ? context.SessionMutex() : nullptr;
    // The root cannot be merged with, so a drop there goes straight to the move.
    if (t != 0) {
        const TModalResult answer
            = ShowThreeButtonQuestion(QStringLiteral("Confirm action"), QStringLiteral("What would you like to do?"),
                QStringLiteral("Move"), QStringLiteral("Make %1 a child folder under %2").arg(Quoted(name), targetText),
                QStringLiteral("Merge"), QStringLiteral("Merge %1 with %2").arg(Quoted(name), targetText),
                QStringLiteral("Cancel"), QStringLiteral("Cancel"), KeepDesignImage, KeepDesignImage, KeepDesignImage);
        if (answer != mrYes && answer != mrNo)
            return;
        // The second button, Merge, answers mrNo; Cancel has left above. The dragged folder is
        // merged into the target.
        if (answer == mrNo) {
            if (folders->IsFolderChildUnderParent(t, d)) {
                ShowErrorMessage(kReplaceIntoChild);
                return;
            }
            {
                THourglass hourglass;
                TDBC_DocumentFoldersGuiHelper::MergeFolders(FDBC_Factory, guard, this, nullptr, t, d);
            }
            // The panel's edits are given up here, unlike after a plain move, which saves them.
            SetModified(false);
            ReloadAll();
            return;
        }
    }
    // Moving a folder below its own descendant would close a loop of parents: with 6 somewhere
    // below 4, dropping 4 on 6 is refused.
    if (t != 0 && folders->IsFolderChildUnderParent(t, d)) {
        ShowErrorMessage(kReplaceIntoChild);
        return;
    }
    // The dragged folder is excluded, so dropping it on its present parent is not taken for a name
    // clash.
    if (folders->HasFolderNameUnderParent(name, t, d)) {
        ShowErrorMessage(QStringLiteral("Child folder with name %1 already exists in %2. \r\nPlease rename folder %1 "
                                        "before this operation.")
                             .arg(Quoted(name), targetText));
        return;
    }
    // True when a folder in view moves into a hidden branch. It will then be hidden as well, so
    // the user gets the same question about the contents as with the Hide command.
    const bool hides = !folders->BranchIsHidden(d, true) && t != 0 && folders->BranchIsHidden(t, true);
    if (hides && !AskContents(QStringLiteral("Hide"), d))
        return;
    {
        THourglass hourglass;
        TDBC_DocumentFolderRecord::ChangeParentDocumentFolder(FDBC_Factory, d, t, guard, this, nullptr);
        if (hides)
            TDBC_DocumentFolderRecord::MakeDocumentFolderTreeHidden(FDBC_Factory, d, true, guard, this, nullptr);
    }
    // Saving follows the move, because SaveCategory writes a copy of the record as it finds it
    // then. It has to come before ReloadAll, which would drop the edits.
    if (FPrevID > 0 && (FModified || fraPortalPublicationTemplate->IsModified() || fraClientTemplate->IsModified()))
        SaveCategory();
    ReloadAll();
}

// ---- Window events

bool TfrmEditDocumentCategories::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    QTreeWidget *tree = fraFolders ? fraFolders->Tree() : nullptr;
    if (tree && AWatched == tree->viewport()) {
        if (AEvent->type() == QEvent::DragMove || AEvent->type() == QEvent::DragEnter) {
            auto *drag = static_cast<QDropEvent *>(AEvent);
            QTreeWidgetItem *under = tree->itemAt(drag->position().toPoint());
            // The dragged folder is the current item, so it cannot be dropped on itself. Empty
            // space gives a null item, which differs from the current one and is accepted as the
            // root.
            if (drag->source() == tree && under != tree->currentItem())
                drag->acceptProposedAction();
            else
                drag->ignore();
            // Ends the event here, so the tree's own rules for allowed drop places do not
            // interfere.
            return true;
        }
        if (AEvent->type() == QEvent::Drop) {
            auto *drop = static_cast<QDropEvent *>(AEvent);
            if (drop->source() == tree)
                DropSelectedFolderOn(tree->itemAt(drop->position().toPoint()));
            // After a drag that ends as a move, the view removes the dragged rows itself;
            // reporting IgnoreAction prevents that.
            drop->setDropAction(Qt::IgnoreAction);
            drop->accept();
            return true; // the tree itself never moves items: the reload shows the new shape
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

void TfrmEditDocumentCategories::closeEvent(QCloseEvent *AEvent)
{
    // The Close command and Escape also arrive here through close(), so the save question stands
    // in one place.
    if (!CheckSaveChanges()) {
        AEvent->ignore();
        return;
    }
    QDialog::closeEvent(AEvent);
}

void TfrmEditDocumentCategories::keyPressEvent(QKeyEvent *AEvent)
{
    // QDialog answers Escape with reject(), which hides the dialog without a close event and would
    // skip the save question.
    if (AEvent->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(AEvent);
}

void ShowEditDocumentFolders(qint64 AFolderID)
{
    const TDocumentScreensContext context = DocumentScreensContext();
    if (!context.Factory)
        throw Exception(QStringLiteral("The document folders cannot be edited: no database is connected."));
    // Must be set before the window is constructed, because the constructor already loads the tree
    // and uses it up.
    if (AFolderID != 0)
        TfrmEditDocumentCategories::SetStartFolderID(AFolderID);
    auto *window = new TfrmEditDocumentCategories(context.Factory, TVdcMainForm::MainForm());
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Blocks until the window is closed. With WA_DeleteOnClose the dialog is freed by the time
    // exec returns, so the pointer must not be used afterwards.
    window->exec();
}

} // namespace bcv
