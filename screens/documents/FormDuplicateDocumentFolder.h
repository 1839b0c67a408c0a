// The dialog that copies one document folder under the same parent with a new name, with or without
// its child folders, optionally replacing a text in every copied name. Documents stay where they are.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace bcv {

class TDBC_Factory;

/// Main thread; one call.
class TfrmDuplicateCategory : public QDialog
{
    Q_OBJECT

public:
    TfrmDuplicateCategory(TDBC_Factory *ADBC_Factory, QWidget *AParent = nullptr);

    void LoadFolder(qint64 AFolderID);
    /// The copy of the loaded folder once OK made it; 0 before.
    qint64 NewRootID() const { return FNewRootID; }
    /// What OK does; true when the copy was made and the dialog accepted.
    bool Confirm();

    QLineEdit *NameEdit = nullptr;
    QCheckBox *chkRecursive = nullptr;
    QCheckBox *chkReplaceSubstring = nullptr;
    QLineEdit *SearchForEdit = nullptr;
    QLineEdit *ReplaceWithEdit = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

private:
    bool ReplacementInForce() const;
    void ApplyRecursiveRule();
    bool CheckField(QLineEdit *AEdit, const QString &ALabel);
    QString Replaced(const QString &AName) const;
    void Duplicate(bool ARecursive, bool AReplace, qint64 AParentID, qint64 AFolderID);
    void SetControlsEnabled(bool AEnabled);

    TDBC_Factory *FDBC_Factory;
    qint64 FLoadedID = 0;
    qint64 FNewRootID = 0;
    QLabel *lblSearchFor = nullptr;
    QLabel *lblReplaceWith = nullptr;
};

/// Copies the folder through the dialog: the copy's id after OK, else -1.
qint64 ShowDuplicateFolderDialog(TDBC_Factory *ADBC_Factory, qint64 AFolderID, QWidget *AParent);

} // namespace bcv
