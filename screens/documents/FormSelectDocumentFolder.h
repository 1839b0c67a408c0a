// The modal "Select Folder" window in which staff pick a document folder of the database.
#pragma once

#include <QDialog>

class QAction;
class QLabel;

namespace bcv {

class TDBC_Factory;
class TfraDocumentFolders;

/// Main thread; created for one choice.
class TfrmSelectDocumentFolder : public QDialog
{
    Q_OBJECT

public:
    TfrmSelectDocumentFolder(TDBC_Factory *ADBC_Factory, QWidget *AParent = nullptr);

    void Setup(const QString &AText, bool AShowRoot, bool AShowSubFolders, qint64 AExcludedFolderID);
    TfraDocumentFolders *Folders() const { return fraDocumentFolders; }
    QAction *actSelectFolder = nullptr;

private:
    TfraDocumentFolders *fraDocumentFolders = nullptr;
    QLabel *FInfoPanel = nullptr;
};

/// Folders only, AExcludedFolderID (0: none) left out with its subtree. True on OK with the selected
/// folder (0 when nothing is selected).
bool SelectDocumentFolder(TDBC_Factory *ADBC_Factory, const QString &AText, qint64 AExcludedFolderID, qint64 &AFolderID,
    QWidget *AParent = nullptr);
/// Root and private client sub-folders offered too. On OK: the node's folder id (0 for the root and a
/// sub-folder), the parent's folder id for a sub-folder node, and the node's text; 0, 0 and empty when
/// nothing is selected.
bool SelectDocumentFolderOrSubFolder(TDBC_Factory *ADBC_Factory, const QString &AText, qint64 &AFolderID,
    qint64 &AParentFolderID, QString &AName, QWidget *AParent = nullptr);

} // namespace bcv
