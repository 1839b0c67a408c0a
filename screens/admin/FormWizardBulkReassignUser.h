// The wizard that hands everything depending on one user (clients served, client relationships, open
// tasks, task templates, open projects, project templates) to another user, or clears or completes it.
#pragma once

#include "gui/FormWizardBase.h"

#include <QList>
#include <array>

class QButtonGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QTreeWidget;

namespace bcv {

class TDBC_Factory;

/// Main thread. Deletes itself when closed (as every wizard); made by ShowWizardBulkReassignUser.
/// Writes nothing before Next on the summary page; an error while carrying out stops the remaining
/// kinds, keeps the wizard on the summary page and passes on.
class TfrmWizardBulkReassignUser : public TfrmWizardBase
{
    Q_OBJECT

public:
    /// The kinds in page order (pages 1 to 6); page 0 is the start, 7 the summary, 8 the result.
    enum TKind { rkCustomers, rkCustomerLinks, rkTasks, rkTaskTemplates, rkProjects, rkProjectTemplates, rkCount };
    /// The options of a page: reassign to the chosen user, the page's second option (remove, delete,
    /// complete or close), or keep.
    enum TOption { roReassign, roSecond, roKeep };
    static constexpr int kStartPage = 0;
    static constexpr int kTotalPage = 7;
    static constexpr int kFinishPage = 8;

    explicit TfrmWizardBulkReassignUser(QWidget *AParent = nullptr);
    ~TfrmWizardBulkReassignUser() override;

    void SetUserID(qint64 AUserID);
    qint64 UserID() const { return FUserID; }
    void SetCount(TKind AKind, int ACount) { FCounts[AKind] = ACount; }
    int Count(TKind AKind) const { return FCounts[AKind]; }
    void SetPageVisible(int APage, bool AVisible) { FPagesVisible[APage] = AVisible; }
    bool IsPageVisible(int APage) const { return FPagesVisible[APage]; }
    /// The page's option and chosen user.
    void SetOption(TKind AKind, TOption AOption, qint64 AUserID = 0);
    TOption Option(TKind AKind) const;
    qint64 ChosenUserID(TKind AKind) const;
    /// The users a page's combo offers (never the user being reassigned).
    QList<qint64> OfferedUserIDs(TKind AKind) const;
    int CurrentPage() const { return ActivePageIndex(); }
    /// The texts of the start grid, the summary's info texts and done flags, and the result list.
    QStringList StartTexts() const;
    QStringList SummaryTexts() const;
    QList<bool> SummaryDone() const;
    QStringList FinishTexts() const;
    /// The refreshed controls after the caller set counts and pages.
    void Start();

    QString GetDescription() override;
    int GetPrevPageIndex() override;
    int GetNextPageIndex() override;
    bool IsPrevEnabled() override;
    bool IsNextEnabled() override;
    bool IsCancelEnabled() override;
    bool IsLastPage() override;
    bool IsManualActionBtnNext() override;

private:
    struct TPage {
        QLabel *Description = nullptr;
        QButtonGroup *Group = nullptr;
        QRadioButton *Reassign = nullptr;
        QRadioButton *Second = nullptr;
        QRadioButton *Keep = nullptr;
        QComboBox *ReassignUser = nullptr;
        QComboBox *SecondUser = nullptr;
        QString PageDescription;
    };

    void PageShown(int APage);
    void FillUsers(QComboBox *ACombo);
    QComboBox *ComboOf(TKind AKind) const;
    QString SummaryText(TKind AKind) const;
    void SetTotalComplete(TKind AKind);
    void CarryOut();

    TDBC_Factory &FDBC_Factory;
    qint64 FUserID = 0;
    QString FUserName;
    std::array<int, rkCount> FCounts {};
    std::array<bool, 9> FPagesVisible {true, false, false, false, false, false, false, true, true};
    std::array<TPage, rkCount> FPages;
    QTreeWidget *fraStart = nullptr;
    QTreeWidget *fraTotal = nullptr;
    QListWidget *lvFinish = nullptr;
};

/// Counts what depends on the user. Nothing: with AShowMessage the information "Other objects do not
/// have any dependencies on …", and true. Otherwise the wizard: true when it ended with OK, false
/// when cancelled. Main thread.
bool ShowWizardBulkReassignUser(bool AShowMessage, qint64 AUserID);

} // namespace bcv
