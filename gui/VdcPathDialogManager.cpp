/*
 * Runs the program's save, open and folder dialogs and remembers, per kind of location, the folder
 * the user last worked in. Constant tables give each dialog its title, filter and location; one
 * shared manager builds long-lived dialog objects from them and reuses them on every call. A file
 * request sets up one of these objects, runs it modally and compares the chosen folder with the
 * starting one to decide whether the remembered folder moves. Remembered folders begin as system
 * defaults, are replaced by those stored under a connection's registry path on loading, and only
 * changed ones are written back on saving. Replaceable hooks can answer in place of the real
 * dialogs.
 */
#include "gui/VdcPathDialogManager.h"

#include "foundation/files/ShellRoutines.h"
#include "foundation/text/Format.h"
#include "gui/VdcMainForm.h"
#include "platform/registry/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace bcv {

namespace {

// Filters alternate description and masks, separated by "|". These strings must stay above the
// dialog tables, which copy them while the globals of this file are initialised from top to
// bottom.
const QString ExcelFilter
    = QStringLiteral("Microsoft Excel 2007-2010 (*.xlsx)|*.xlsx|Microsoft Excel 97-2003 Worksheet (*.xls)|*.xls");
const QString PdfFilter = QStringLiteral("Adobe Acrobat Document|*.pdf");
const QString XmlFilter = QStringLiteral("XML Format (*.xml)|*.xml");
const QString ConnectionFilter = QStringLiteral("Registry files (*.reg)|*.reg|INI files (*.ini)|*.ini");
const QString QuickBooksFilter = QStringLiteral("QuickBooks company file  (*.qbw)|*.qbw");
const QString PictureFilter = QStringLiteral("All supported formats|*.bmp;*.png;*.jpg;*.jpeg;*.gif");

// Indexed directly by the location enum, so the rows must keep its order. The first column is also
// the last part of the registry key under which the folder is stored, so renaming an entry loses
// the folders users have saved for it.
const TLocationSettings Locations[VdcDialogLocationCount] = {
    {QStringLiteral("Custom"), QStringLiteral("Please select a folder:")},
    {QStringLiteral("Export"), QStringLiteral("Please select a folder to save your files:")},
    {QStringLiteral("Invoices"), QStringLiteral("Please select a folder to save your invoices:")},
    {QStringLiteral("Synced Documents"), QStringLiteral("Please select a folder to save XML rules file:")},
    {QStringLiteral("Connections"), QStringLiteral("Please select a folder to save registry file:")},
    {QStringLiteral("Documents"), QStringLiteral("Please select a folder that contains your documents:")},
    {QStringLiteral("QuickBooks"), QStringLiteral("Please select a folder that contains your QuickBooks files:")},
    {QStringLiteral("Pictures"), QStringLiteral("Please select a folder that contains your picture files:")},
};

// Indexed by the save dialog enum; row order matters. Rows with the same location share one
// remembered folder: after an invoice is saved as PDF in a new folder, the Excel invoice dialog
// opens there too.
const TDialogSettings SaveDialogs[VdcSaveDialogCount] = {
    {dtLocCustom, QStringLiteral("Save to file"), QString(), QString()},
    {dtLocExport, QStringLiteral("Save to file"), ExcelFilter, QStringLiteral("xlsx")},
    {dtLocInvoices, QStringLiteral("Save invoice to file"), PdfFilter, QStringLiteral("pdf")},
    {dtLocInvoices, QStringLiteral("Save invoice to file"), ExcelFilter, QStringLiteral("xlsx")},
    {dtLocSyncedDocuments, QStringLiteral("Save XML rules to file"), XmlFilter, QStringLiteral("xml")},
    {dtLocConnectionFiles, QStringLiteral("Save connection file"), ConnectionFilter, QStringLiteral("reg")},
    {dtLocDocuments, QStringLiteral("Save PDF document to file"), PdfFilter, QStringLiteral("pdf")},
};

// Indexed by the open dialog enum. The locations are shared with the save table, so opening an XML
// rules file also moves the folder in which the next save of such rules starts.
const TDialogSettings OpenDialogs[VdcOpenDialogCount] = {
    {dtLocCustom, QStringLiteral("Open file"), QString(), QString()},
    {dtLocSyncedDocuments, QStringLiteral("Open XML rules file"), XmlFilter, QStringLiteral("xml")},
    {dtLocConnectionFiles, QStringLiteral("Open connection file"), ConnectionFilter, QStringLiteral("reg")},
    {dtLocQuickBooks, QStringLiteral("Open QuickBooks file"), QuickBooksFilter, QStringLiteral("qbw")},
    {dtLocPictures, QStringLiteral("Open picture file"), PictureFilter, QStringLiteral("jpg")},
    {dtLocDocuments, QStringLiteral("Open PDF document file"), PdfFilter, QStringLiteral("pdf")},
};

TVdcPathDialogManager::TFolderHook &FolderHook()
{
    // A function-local static is constructed at first use, so a hook can be set even while other
    // globals are still being initialised.
    static TVdcPathDialogManager::TFolderHook hook;
    return hook;
}

/// Without a trailing "/" (the root folder keeps it).
QString ExcludeTrailingPathDelimiter(const QString &APath)
{
    QString path = APath;
    // The size test keeps a lone "/" from becoming an empty path. The loop removes repeated
    // delimiters too: "/data//" becomes "/data".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString IncludeTrailingPathDelimiter(const QString &APath)
{
    // An empty path would become "/", the root folder, so callers must rule out an empty path
    // first.
    return APath.endsWith(QLatin1Char('/')) ? APath : APath + QLatin1Char('/');
}

/// The position of the extension's dot in a file name (not in its folders), or -1.
int ExtensionDot(const QString &AFileName)
{
    const int dot = int(AFileName.lastIndexOf(QLatin1Char('.')));
    // A dot before the last "/" belongs to a folder: in "v1.2/readme" the dot is at 2 and the
    // slash at 4, so the answer is -1. Without a slash the right side is -1, and a dot at position
    // 0 still counts.
    return dot > AFileName.lastIndexOf(QLatin1Char('/')) ? dot : -1;
}

/// The extension with its dot, as written; empty when there is none.
QString ExtractFileExt(const QString &AFileName)
{
    const int dot = ExtensionDot(AFileName);
    return dot < 0 ? QString() : AFileName.mid(dot);
}

/// Lower case, a leading dot removed, trimmed.
QString CleanExtension(const QString &AExtension)
{
    QString ext = AExtension.toLower();
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    return ext.trimmed();
}

/// "Description|*.a;*.b|…" as the toolkit's name filters ("Description (*.a *.b)").
QStringList ToNameFilters(const QString &AFilter)
{
    QStringList result;
    const QStringList parts = AFilter.split(QLatin1Char('|'));
    // Steps over pairs of description and masks. A last part without a partner is dropped, and an
    // empty filter, which splits into one empty part, gives an empty list.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString masks = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        const QString description = parts.at(i).trimmed();
        // The toolkit reads the masks from the last bracket of an entry.
        result.append(description.endsWith(QLatin1Char('(') + masks + QLatin1Char(')'))
                ? description
                : description + QStringLiteral(" (") + masks + QLatin1Char(')'));
    }
    return result;
}

QString FolderLocationKey(const QString &AConnectionRegistryPath, TVdcDialogLocationType ALocation)
{
    QString key = AConnectionRegistryPath;
    if (!key.endsWith(QLatin1Char('\\')))
        key += QLatin1Char('\\');
    // With "Base" or "Base\" as the connection path, the export location gives
    // "Base\FileDialogs\Export". Loading and saving both build their key here, so they stay in
    // step.
    return key + QStringLiteral("FileDialogs\\") + Locations[ALocation].Name;
}

} // namespace

// ---- TVdcFileDialog -------------------------------------------------------------------------------

bool TVdcFileDialog::Execute()
{
    // The object is reused between runs, so files from an earlier run must not survive a cancelled
    // one.
    Files.clear();
    // An installed hook decides the outcome and no window is shown. It may fill in just the single
    // name or just the list; the lines below bring the two into agreement, with the list's first
    // entry winning.
    if (const THook &hook = TDialogHook<TVdcFileDialog, bool>::Get()) {
        if (!hook(*this))
            return false;
        if (Files.isEmpty() && !FileName.isEmpty())
            Files.append(FileName);
        if (!Files.isEmpty())
            FileName = Files.first();
        return true;
    }
    QFileDialog dialog(TVdcMainForm::GetDialogOwner(), Title, InitialDir);
    dialog.setAcceptMode(Kind == dkSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(Kind == dkSave ? QFileDialog::AnyFile
            : AllowMultiSelect        ? QFileDialog::ExistingFiles
                                      : QFileDialog::ExistingFile);
    dialog.setSizeGripEnabled(true);
    const QStringList filters = ToNameFilters(Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1, as the filter string's pairs do, while the list counts from
        // 0. A value of 0 or one beyond the list leaves the toolkit's own initial choice.
        if (FilterIndex >= 1 && FilterIndex <= filters.size())
            dialog.selectNameFilter(filters.at(FilterIndex - 1));
    }
    // The toolkit appends this suffix to a typed name that has none, which is why callers can pass
    // a suggested name with its extension cut off.
    dialog.setDefaultSuffix(DefaultExt);
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Files = dialog.selectedFiles();
    if (Files.isEmpty())
        return false;
    FileName = Files.first();
    // The filter the user ended on is kept in the object, so the next run starts with it unless
    // the caller sets or restores the index. A filter not found in the list gives -1 + 1 = 0,
    // meaning no preference.
    if (!filters.isEmpty())
        FilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return true;
}

// ---- TVdcPathDialogManager ------------------------------------------------------------------------

TVdcPathDialogManager &TVdcPathDialogManager::Instance()
{
    // Built on the first call. Its constructor asks for the application's folder, so the
    // application object must exist before anything here is used.
    static TVdcPathDialogManager manager;
    return manager;
}

TVdcPathDialogManager::TVdcPathDialogManager()
{
    // Every location needs a usable folder from the start, because dialogs may be opened before
    // any connection's folders are loaded.
    ResetLocations();
    for (int i = 0; i < VdcSaveDialogCount; ++i) {
        FSaveDialogs[i] = std::make_unique<TVdcFileDialog>(TVdcFileDialog::dkSave);
        FSaveDialogs[i]->Title = SaveDialogs[i].Title;
        FSaveDialogs[i]->Filter = SaveDialogs[i].Filter;
        FSaveDialogs[i]->DefaultExt = SaveDialogs[i].DefaultExtension;
    }
    for (int i = 0; i < VdcOpenDialogCount; ++i) {
        FOpenDialogs[i] = std::make_unique<TVdcFileDialog>(TVdcFileDialog::dkOpen);
        FOpenDialogs[i]->Title = OpenDialogs[i].Title;
        FOpenDialogs[i]->Filter = OpenDialogs[i].Filter;
        FOpenDialogs[i]->DefaultExt = OpenDialogs[i].DefaultExtension;
    }
}

TVdcPathDialogManager::~TVdcPathDialogManager() = default;

const TLocationSettings &TVdcPathDialogManager::LocationSettings(TVdcDialogLocationType ALocation)
{
    // The enum value is used as an index without a range check; the caller must pass a real
    // location.
    return Locations[ALocation];
}

const TDialogSettings &TVdcPathDialogManager::SaveDialogSettings(TVdcSaveDialogType AType)
{
    return SaveDialogs[AType];
}

const TDialogSettings &TVdcPathDialogManager::OpenDialogSettings(TVdcOpenDialogType AType)
{
    return OpenDialogs[AType];
}

QString TVdcPathDialogManager::DefaultLocationPath(TVdcDialogLocationType ALocation)
{
    switch (ALocation) {
    case dtLocCustom:
        return GetSpecialFolderPath(CSIDL_DESKTOP);
    case dtLocConnectionFiles:
        return QCoreApplication::applicationDirPath();
    case dtLocPictures:
        return GetSpecialFolderPath(CSIDL_MYPICTURES);
    // Exports, invoices, synced documents, documents and QuickBooks files all start in the user's
    // documents folder.
    default:
        return GetSpecialFolderPath(CSIDL_PERSONAL);
    }
}

void TVdcPathDialogManager::ResetLocations()
{
    // The defaults are unmarked, so they are not written to the registry until the user moves to
    // another folder.
    for (int i = 0; i < VdcDialogLocationCount; ++i)
        FLocations[i] = {DefaultLocationPath(TVdcDialogLocationType(i)), false};
}

int TVdcPathDialogManager::GetFilterIndex(const QString &AFilter, const QString &AExtension)
{
    QString extension = AExtension.trimmed();
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    // Both sides are lowered, so case doesn't matter. The mask is compared with whole entries, so
    // "*.xls" doesn't match "*.xlsx".
    const QString mask = (QStringLiteral("*.") + extension).trimmed().toLower();
    const QStringList parts = AFilter.toLower().split(QLatin1Char('|'));
    for (int i = 1; i < parts.size(); i += 2)
        for (const QString &entry : parts.at(i).split(QLatin1Char(';')))
            if (entry == mask)
                return (i + 1) / 2;
    return 0;
}

QString TVdcPathDialogManager::RunDialog(
    TVdcFileDialog &ADialog, TVdcDialogLocationType ALocation, QString AFileName, const QString &AFolder)
{
    // The extension of the suggested name chooses the filter for this run. "invoice.xls" with the
    // Excel filter gives index 2, default extension "xls" and the name "invoice". For "report.v2"
    // no filter matches, so the name stays whole and the dialog's settings are untouched.
    const int dot = ExtensionDot(AFileName);
    const QString extension = dot < 0 ? QString() : AFileName.mid(dot).trimmed().toLower();
    const int formerFilterIndex = ADialog.FilterIndex;
    const QString formerDefaultExt = ADialog.DefaultExt;
    bool changed = false;
    if (!extension.isEmpty()) {
        if (const int index = GetFilterIndex(ADialog.Filter, extension); index > 0) {
            ADialog.FilterIndex = index;
            ADialog.DefaultExt = extension.mid(1);
            AFileName = AFileName.left(dot).trimmed();
            changed = true;
        }
    }
    // Puts back the filter and default extension on every way out, including cancel and
    // exceptions, so a name's extension affects one run only. Without a match nothing is restored,
    // and the filter the user picked stays for the next run.
    struct TRestore {
        TVdcFileDialog &Dialog;
        bool Changed;
        int FilterIndex;
        QString DefaultExt;
        ~TRestore()
        {
            if (Changed) {
                Dialog.FilterIndex = FilterIndex;
                Dialog.DefaultExt = DefaultExt;
            }
        }
    } restore {ADialog, changed, formerFilterIndex, formerDefaultExt};

    TLocationRecord &location = FLocations[ALocation];
    ADialog.FileName = AFileName;
    // A folder passed by the caller sets the starting point of this run and does not replace the
    // remembered one by itself.
    const QString initialDir = AFolder.isEmpty() ? location.Path : ExcludeTrailingPathDelimiter(AFolder);
    ADialog.InitialDir = initialDir;
    if (!ADialog.Execute())
        return QString();
    const QString result = ADialog.FileName;
    const QString folder = ExcludeTrailingPathDelimiter(QFileInfo(result).path()).trimmed();
    // The comparison is with the folder the dialog opened in, not with the remembered one. If the
    // caller passes "D:/Out/" and the user stays there, the remembered "D:/Docs" is kept; if the
    // user moves to "D:/New", that folder is remembered and marked for saving.
    if (folder.compare(initialDir, Qt::CaseInsensitive) != 0) {
        location.Path = folder;
        location.Modified = true;
    }
    return result;
}

QString TVdcPathDialogManager::RunCustomDialog(TVdcFileDialog &ADialog, TVdcDialogLocationType ALocation,
    const QString &AFileName, const QString &ATitle, const QString &ADefaultTitle, const QString &ADefaultExt,
    const QString &AFilter)
{
    // An explicit default extension wins over that of the file name; both may be empty, and the
    // dialog then runs without a filter.
    const QString extension = CleanExtension(ADefaultExt.isEmpty() ? ExtractFileExt(AFileName) : ADefaultExt);
    QString filter = AFilter;
    // With only the extension "pdf" known, the filter becomes "*.pdf|*.pdf", the mask serving as
    // its own description.
    if (filter.isEmpty() && !extension.isEmpty())
        filter = Format(QStringLiteral("*.%s|*.%s"), {extension, extension});
    // All custom calls of one kind share a single dialog object, so title, extension, filter and
    // index are each set on every call; skipping one would carry over the value of an earlier
    // call.
    ADialog.Title = ATitle.isEmpty() ? ADefaultTitle : ATitle;
    ADialog.DefaultExt = extension;
    ADialog.Filter = filter;
    QString fileName = AFileName;
    const int index = extension.isEmpty() ? 0 : GetFilterIndex(filter, extension);
    // When a filter covers the extension, the name loses its own and the dialog's default
    // extension supplies it again.
    if (index > 0) {
        ADialog.FilterIndex = index;
        if (const int dot = ExtensionDot(fileName); dot >= 0)
            fileName = fileName.left(dot).trimmed();
    } else {
        // With no match the first filter is chosen, or 0 when there is no filter at all.
        ADialog.FilterIndex = filter.isEmpty() ? 0 : 1;
    }
    return RunDialog(ADialog, ALocation, fileName, QString());
}

QString TVdcPathDialogManager::ExecuteSaveDialog(
    TVdcSaveDialogType AType, const QString &AFileName, const QString &AFolder)
{
    return RunDialog(*FSaveDialogs[AType], SaveDialogs[AType].LocationType, AFileName, AFolder);
}

QString TVdcPathDialogManager::ExecuteOpenDialog(
    TVdcOpenDialogType AType, const QString &AFileName, const QString &AFolder)
{
    return RunDialog(*FOpenDialogs[AType], OpenDialogs[AType].LocationType, AFileName, AFolder);
}

void TVdcPathDialogManager::ExecuteOpenDialogWithCallback(TVdcOpenDialogType AType, const TOpenCallback &ACallback)
{
    // Cancelling gives an empty name, and the callback is then not called.
    const QString fileName = ExecuteOpenDialog(AType, QString());
    if (!fileName.isEmpty() && ACallback)
        ACallback(fileName);
}

QString TVdcPathDialogManager::ExecuteCustomSaveDialog(TVdcDialogLocationType ALocation, const QString &AFileName,
    const QString &ATitle, const QString &ADefaultExt, const QString &AFilter)
{
    return RunCustomDialog(*FSaveDialogs[dtSaveCustom], ALocation, AFileName, ATitle, QStringLiteral("Save to file"),
        ADefaultExt, AFilter);
}

QString TVdcPathDialogManager::ExecuteCustomOpenDialog(TVdcDialogLocationType ALocation, const QString &AFileName,
    const QString &ATitle, const QString &ADefaultExt, const QString &AFilter)
{
    return RunCustomDialog(
        *FOpenDialogs[dtOpenCustom], ALocation, AFileName, ATitle, QStringLiteral("Open file"), ADefaultExt, AFilter);
}

bool TVdcPathDialogManager::ExecuteMultiSelectOpenDialog(TVdcDialogLocationType ALocation, const QString &ATitle,
    const QString &ADefaultExt, const QString &AFilter, QStringList &AFileList)
{
    TVdcFileDialog &dialog = *FOpenDialogs[dtOpenCustom];
    // The flag lies on the dialog object that single-file custom opening also uses. The guard
    // clears it on every way out, so the next such call doesn't accept several files.
    dialog.AllowMultiSelect = true;
    struct TReset {
        TVdcFileDialog &Dialog;
        ~TReset() { Dialog.AllowMultiSelect = false; }
    } reset {dialog};
    if (RunCustomDialog(dialog, ALocation, QString(), ATitle, QStringLiteral("Open file"), ADefaultExt, AFilter)
            .isEmpty())
        return false;
    // The helper returns just the first name, so the full selection is read from the dialog. It is
    // appended: entries the caller already had in the list stay, and on cancel the list is
    // unchanged.
    AFileList.append(dialog.Files);
    return true;
}

bool TVdcPathDialogManager::ExecuteMultiSelectOpenDialogWithCallback(
    TVdcDialogLocationType ALocation, const QString &ATitle, const TMultiSelectCallback &ACallback)
{
    QStringList files;
    if (!ExecuteMultiSelectOpenDialog(ALocation, ATitle, QString(), QString(), files))
        return false;
    // Every chosen file is handed over, even after a callback returns false; the result is true
    // when at least one callback returned true. The second argument loses only the last extension:
    // "a.b.pdf" gives "a.b".
    bool result = false;
    for (const QString &file : files)
        if (ACallback(file, QFileInfo(file).completeBaseName()))
            result = true;
    return result;
}

TVdcPathDialogManager::TFolderHook TVdcPathDialogManager::SetFolderHook(TFolderHook AHook)
{
    // The former hook is returned so that a caller can put it back when done; an empty hook brings
    // the real dialog back.
    TFolderHook previous = std::move(FolderHook());
    FolderHook() = std::move(AHook);
    return previous;
}

bool TVdcPathDialogManager::BrowseForFolder(QString &APath, const QString &ACaption)
{
    // The hook takes over completely: it receives the starting folder in APath and must leave the
    // chosen one there, returning whether a choice was made.
    if (const TFolderHook &hook = FolderHook())
        return hook(APath, ACaption);
    QFileDialog dialog(TVdcMainForm::MainForm(), ACaption, APath);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Current folder:"));
    dialog.resize(700, 500);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    APath = dialog.selectedFiles().first();
    return true;
}

bool TVdcPathDialogManager::SelectFolder(TVdcDialogLocationType ALocation, QString &APath)
{
    TLocationRecord &location = FLocations[ALocation];
    // The caller's value is replaced before the dialog runs, so APath holds the remembered folder
    // even after a cancel. Only the return value tells whether the user chose.
    APath = location.Path;
    if (!BrowseForFolder(APath, Locations[ALocation].DialogTitle))
        return false;
    APath = ExcludeTrailingPathDelimiter(APath).trimmed();
    // Folders are remembered without the trailing "/", so the comparison must follow the trimming;
    // otherwise "D:/Docs/" would count as a change from "D:/Docs".
    if (APath.compare(location.Path, Qt::CaseInsensitive) != 0) {
        location.Path = APath;
        location.Modified = true;
    }
    // The caller gets the folder with its trailing "/", ready for appending a file name. An empty
    // path is left empty, since a delimiter alone would mean the root.
    if (!APath.isEmpty())
        APath = IncludeTrailingPathDelimiter(APath);
    return true;
}

void TVdcPathDialogManager::LoadDialogLocations(const QString &AConnectionRegistryPath)
{
    // Starting from the defaults keeps the folders of a previously loaded connection from showing
    // up in this one. It also discards changes not yet saved, so save the old connection's folders
    // before loading another's.
    ResetLocations();
    for (int i = 0; i < VdcDialogLocationCount; ++i) {
        QString path;
        try {
            TRegistry registry;
            if (registry.OpenKeyReadOnly(FolderLocationKey(AConnectionRegistryPath, TVdcDialogLocationType(i))))
                path = ExcludeTrailingPathDelimiter(registry.ReadString(QStringLiteral("Path")).trimmed());
        } catch (const std::exception &) {
            // A registry error costs only this location its stored folder; the loop goes on with
            // the others.
            path.clear();
        }
        // A stored folder that no longer exists is ignored in favour of the default. Loaded
        // folders stay unmarked, so saving doesn't rewrite them.
        if (!path.isEmpty() && QFileInfo(path).isDir())
            FLocations[i].Path = path;
    }
}

void TVdcPathDialogManager::SaveDialogLocations(const QString &AConnectionRegistryPath)
{
    for (int i = 0; i < VdcDialogLocationCount; ++i) {
        TLocationRecord &location = FLocations[i];
        // Untouched locations leave the registry as it is, so a default never overwrites a stored
        // folder that was merely unavailable at loading.
        if (!location.Modified)
            continue;
        try {
            TRegistry registry;
            if (registry.OpenKey(FolderLocationKey(AConnectionRegistryPath, TVdcDialogLocationType(i)), true)) {
                registry.WriteString(QStringLiteral("Path"), ExcludeTrailingPathDelimiter(location.Path));
                // Cleared only after the write has succeeded. A key that can't be opened leaves
                // the mark set, just as an exception does, and the remaining locations are still
                // tried.
                location.Modified = false;
            }
        } catch (const std::exception &) {
            // Stays marked: the next save tries again.
        }
    }
}

// ---- Routines -------------------------------------------------------------------------------------

QString ExecuteSaveDialog(TVdcSaveDialogType AType, const QString &AFileName, const QString &AFolder)
{
    // The free functions all work on the one shared manager, so a folder chosen through them is
    // also the starting folder for callers that use the manager directly.
    return TVdcPathDialogManager::Instance().ExecuteSaveDialog(AType, AFileName, AFolder);
}

QString ExecuteOpenDialog(TVdcOpenDialogType AType, const QString &AFileName, const QString &AFolder)
{
    return TVdcPathDialogManager::Instance().ExecuteOpenDialog(AType, AFileName, AFolder);
}

bool SelectFolder(TVdcDialogLocationType ALocation, QString &APath)
{
    return TVdcPathDialogManager::Instance().SelectFolder(ALocation, APath);
}

void LoadDialogLocations(const QString &AConnectionRegistryPath)
{
    TVdcPathDialogManager::Instance().LoadDialogLocations(AConnectionRegistryPath);
}

void SaveDialogLocations(const QString &AConnectionRegistryPath)
{
    TVdcPathDialogManager::Instance().SaveDialogLocations(AConnectionRegistryPath);
}

} // namespace bcv
