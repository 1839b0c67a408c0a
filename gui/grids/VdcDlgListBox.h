// A small modal dialog with a header, a list and a footer, for showing a list or picking one entry.
#pragma once

#include "gui/DialogHook.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace bcv {

/// Main thread. The routines below create a new dialog each time, owned by the main window.
class TdlgListBox : public QDialog
{
    Q_OBJECT

public:
    explicit TdlgListBox(QWidget *AOwner = nullptr);

    /// When any of the three is not empty all three are set (an empty one empties its label);
    /// otherwise the default texts stay.
    void SetTexts(const QString &ACaption, const QString &AHeader, const QString &AFooter);
    /// Shows the dialog modally, or hands it to the test hook when one is set. Returns the result.
    int Execute();

    QLabel *HeaderLabel() const { return lblHeaderDescription; }
    QLabel *FooterLabel() const { return lblFooterDescription; }
    QListWidget *ListBox() const { return FListBox; }
    QPushButton *OkButton() const { return btnOK; }
    QPushButton *CancelButton() const { return btnCancel; }

    /// A hook that answers the dialog instead of a user; returns the previous hook.
    using THook = TDialogHook<TdlgListBox>::THook;
    static THook SetHook(THook AHook) { return TDialogHook<TdlgListBox>::Set(std::move(AHook)); }

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    QLabel *lblHeaderDescription;
    QListWidget *FListBox;
    QLabel *lblFooterDescription;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};

/// Registers the dialog's standard behaviour (800 by 600); part of the grids' start-up registrations.
void RegisterListBoxFormBehavior();

/// Shows the entries numbered from 1 ("1. first"); returns the modal result (1 for OK).
int ShowListBoxDialog(
    const QStringList &AList, const QString &ACaption, const QString &AHeader, const QString &AFooter);
/// The selected entry's text after OK with a selection, else empty.
void SelectStringFromListBox(const QStringList &AList, const QString &ACaption, const QString &AHeader,
    const QString &AFooter, QString &ASelected);
/// Entries with their objects; every entry whose object is ADefault is selected in turn (the last one
/// stays). The selected entry's object after OK with a selection, else null.
void *SelectObjectFromListBox(const QList<QPair<QString, void *>> &AList, const QString &ACaption,
    const QString &AHeader, const QString &AFooter, void *ADefault);

} // namespace bcv
