/*
 * Asks for a new name and the copy options, checks them and then copies the folder branch from the
 * top down. Confirm does all the checks first, because Duplicate works recursively and each child
 * needs the id its parent's copy has just received. The name rules and the text replacement are
 * shared by both, so the name checked for the top folder is the one written. The id of the top
 * copy stays in the dialog for the caller to fetch.
 */
#include "screens/documents/FormDuplicateDocumentFolder.h"

#include "datacache/DBC_Factory.h"
#include "documents/folders/ClassDBC_DocumentFoldersGuiHelper.h"
#include "foundation/core/Exception.h"
#include "foundation/text/TextRoutines.h"
#include "gui/VdcDlgMessageBox.h"
#include "records/clients/ClassDBC_DocumentFolders.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace bcv {

TfrmDuplicateCategory::TfrmDuplicateCategory(TDBC_Factory *ADBC_Factory, QWidget *AParent)
    : QDialog(AParent), FDBC_Factory(ADBC_Factory)
{
    setObjectName(QStringLiteral("frmDuplicateCategory"));
    setWindowTitle(QStringLiteral("Duplicate Folder"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("New folder name:"), this));
    NameEdit = new QLineEdit(this);
    layout->addWidget(NameEdit);
    chkRecursive = new QCheckBox(QStringLiteral("Copy child folders"), this);
    chkReplaceSubstring = new QCheckBox(QStringLiteral("Replace substring in names"), this);
    layout->addWidget(chkRecursive);
    layout->addWidget(chkReplaceSubstring);
    auto *form = new QFormLayout;
    lblSearchFor = new QLabel(QStringLiteral("Search for:"), this);
    lblReplaceWith = new QLabel(QStringLiteral("Replace with:"), this);
    SearchForEdit = new QLineEdit(this);
    ReplaceWithEdit = new QLineEdit(this);
    form->addRow(lblSearchFor, SearchForEdit);
    form->addRow(lblReplaceWith, ReplaceWithEdit);
    layout->addLayout(form);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    layout->addWidget(ProgressBar1);
    auto *buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    CancelBtn = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    OKBtn->setDefault(true);
    layout->addWidget(buttons);
    // The dialog follows its size hint, so it grows by itself when the progress bar is shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    chkRecursive->setChecked(true);
    // setChecked does not emit clicked, so the rule has to be applied by hand for the starting
    // state.
    ApplyRecursiveRule();
    connect(chkRecursive, &QCheckBox::clicked, this, [this] { ApplyRecursiveRule(); });
    connect(chkReplaceSubstring, &QCheckBox::clicked, this, [this](bool AChecked) {
        for (QWidget *w :
            std::initializer_list<QWidget *> {lblSearchFor, lblReplaceWith, SearchForEdit, ReplaceWithEdit})
            w->setEnabled(AChecked);
    });
    connect(OKBtn, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmDuplicateCategory::ApplyRecursiveRule()
{
    const bool recursive = chkRecursive->isChecked();
    chkReplaceSubstring->setEnabled(recursive);
    const bool edits = recursive && chkReplaceSubstring->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *> {lblSearchFor, lblReplaceWith, SearchForEdit, ReplaceWithEdit})
        w->setEnabled(edits);
}

bool TfrmDuplicateCategory::ReplacementInForce() const
{
    // Clearing "Copy child folders" disables this box but leaves its tick, so the tick alone does
    // not tell whether names are to be changed.
    return chkReplaceSubstring->isEnabled() && chkReplaceSubstring->isChecked();
}

void TfrmDuplicateCategory::LoadFolder(qint64 AFolderID)
{
    FLoadedID = AFolderID;
    NameEdit->setText(FDBC_Factory->GetDBC<TDBC_DocumentFolders>()->GetFolderName(AFolderID));
}

bool TfrmDuplicateCategory::CheckField(QLineEdit *AEdit, const QString &ALabel)
{
    const QString error = TDBC_DocumentFolders::ValidateFolderName(AEdit->text().trimmed());
    if (error.isEmpty())
        return true;
    // The labels are passed with their colon and chopped(1) takes it off: "Search for:" is quoted
    // as "Search for".
    ShowErrorMessage(
        EnsureSentenceEnd(QStringLiteral("Field \"%1\" contains an invalid input.\r%2").arg(ALabel.chopped(1), error)));
    return false;
}

QString TfrmDuplicateCategory::Replaced(const QString &AName) const
{
    // An empty search text changes nothing (it would otherwise match between every two characters).
    if (SearchForEdit->text().isEmpty())
        return AName;
    // Every occurrence is replaced, in any letter case: searching "tax" with "VAT" turns "Tax and
    // TAX" into "VAT and VAT".
    return QString(AName).replace(SearchForEdit->text(), ReplaceWithEdit->text(), Qt::CaseInsensitive);
}

void TfrmDuplicateCategory::SetControlsEnabled(bool AEnabled)
{
    // Switches labels and edits alike, whatever state they were in. After enabling,
    // ApplyRecursiveRule must run again, or the search fields would be open without their box
    // being ticked.
    for (QWidget *w : findChildren<QWidget *>())
        if (w != ProgressBar1)
            w->setEnabled(AEnabled);
}

bool TfrmDuplicateCategory::Confirm()
{
    auto *folders = FDBC_Factory->GetDBC<TDBC_DocumentFolders>();
    if (NameEdit->text().trimmed().isEmpty()) {
        NameEdit->setFocus();
        ShowErrorMessage(QStringLiteral("Empty name is not allowed."));
        return false;
    }
    if (!CheckField(NameEdit, QStringLiteral("New folder name:")))
        return false;
    // Read before SetControlsEnabled(false), because ReplacementInForce is false for a disabled
    // box.
    const bool replace = ReplacementInForce();
    if (replace
        && (!CheckField(SearchForEdit, QStringLiteral("Search for:"))
            || !CheckField(ReplaceWithEdit, QStringLiteral("Replace with:"))))
        return false;
    const QString name = replace ? Replaced(NameEdit->text().trimmed()) : NameEdit->text().trimmed();
    const qint64 parent = folders->GetParentFolderID(FLoadedID);
    // The exclusion is 0 and not the loaded folder's id, so the original's own name counts as
    // taken too.
    if (folders->HasFolderNameUnderParent(name, parent, 0)) {
        ShowErrorMessage(QStringLiteral("Sibling folder with such name already exists.\rPlease enter another name."));
        NameEdit->setFocus();
        return false;
    }
    // One step per folder to copy: three folders below the loaded one give 4 steps. A folder
    // without children gives 1 and a copy without children 0, and both leave the bar hidden.
    const int steps = chkRecursive->isChecked() ? folders->GetChildFolderCount(FLoadedID, true) + 1 : 0;
    SetControlsEnabled(false);
    if (steps >= 2) {
        ProgressBar1->setMaximum(steps);
        ProgressBar1->setValue(0);
        ProgressBar1->show();
    }
    try {
        Duplicate(chkRecursive->isChecked(), replace, parent, FLoadedID);
    } catch (const Exception &e) {
        ProgressBar1->hide();
        SetControlsEnabled(true);
        ApplyRecursiveRule();
        ShowErrorMessage(EnsureSentenceEnd(TextToSingleLine(e.Message())));
        return false;
    }
    accept();
    return true;
}

void TfrmDuplicateCategory::Duplicate(bool ARecursive, bool AReplace, qint64 AParentID, qint64 AFolderID)
{
    auto *folders = FDBC_Factory->GetDBC<TDBC_DocumentFolders>();
    // Only the top folder takes the typed name; the folders below it start from their stored
    // names.
    QString name = AFolderID == FLoadedID ? NameEdit->text().trimmed() : folders->GetFolderName(AFolderID);
    if (AReplace)
        name = Replaced(name);
    qint64 newID = 0;
    // A name already taken under the target parent skips the copy. The recursion stops there as
    // well, since newID would not be a usable parent for the children.
    const bool copied = !folders->HasFolderNameUnderParent(name, AParentID, 0)
        && TDBC_DocumentFoldersGuiHelper::DuplicateFolder(FDBC_Factory, name, newID, this, AParentID, AFolderID);
    if (ProgressBar1->isVisible()) {
        // The copying does not return to the event loop, so the bar is repainted at once to show
        // the step.
        ProgressBar1->setValue(ProgressBar1->value() + 1);
        ProgressBar1->repaint();
    }
    if (AFolderID == FLoadedID)
        FNewRootID = newID;
    if (!ARecursive || !copied)
        return;
    // The child ids are collected first, so the walk over the folder records is over before the
    // recursion adds new ones. Copies go under newID and not under AFolderID, so they are not
    // picked up as children to copy again.
    std::vector<qint64> children;
    folders->Iterate(TSQL_Table::fNonDeleted, [&](TDBC_DocumentFolderRecord *AFolder) {
        if (AFolder->GetParentID() == AFolderID)
            children.push_back(AFolder->GetCategoryID());
    });
    for (const qint64 child : children)
        Duplicate(ARecursive, AReplace, newID, child);
}

qint64 ShowDuplicateFolderDialog(TDBC_Factory *ADBC_Factory, qint64 AFolderID, QWidget *AParent)
{
    TfrmDuplicateCategory dialog(ADBC_Factory, AParent);
    dialog.LoadFolder(AFolderID);
    return dialog.exec() == QDialog::Accepted ? dialog.NewRootID() : -1;
}

} // namespace bcv
