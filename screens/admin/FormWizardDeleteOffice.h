// The wizard that deletes an office after its clients, open tasks and open projects have been cleared,
// moved to another office, completed or closed as the user chooses.
#pragma once

#include "gui/FormWizardBase.h"

#include <array>

class QButtonGroup;
class QComboBox;
class QListWidget;
class QRadioButton;
class QTreeWidget;

namespace bcv {

class TDBC_Factory;

/// Main thread. Deletes itself when closed; made by ShowWizardDeleteOffice. Writes nothing before
/// Next on the summary page.
class TfrmWizardDeleteOffice : public TfrmWizardBase
{
    Q_OBJECT

public:
    enum TKind { okCustomers, okTasks, okProjects, okCount };
    /// Clients: remove or keep. Tasks and projects: remove, reassign to an office, or complete/close.
    enum TOption { ooRemove, ooReassign, ooKeepOrComplete };
    static constexpr int kStartPage = 0;
    static constexpr int kTotalPage = 4;
    static constexpr int kFinishPage = 5;

    explicit TfrmWizardDeleteOffice(QWidget *AParent = nullptr);
    ~TfrmWizardDeleteOffice() override;

    void SetOfficeID(qint64 AOfficeID);
    void SetCount(TKind AKind, int ACount) { FCounts[AKind] = ACount; }
    void SetOption(TKind AKind, TOption AOption, qint64 AOfficeID = 0);
    TOption Option(TKind AKind) const;
    qint64 ChosenOfficeID(TKind AKind) const;
    int CurrentPage() const { return ActivePageIndex(); }
    QStringList StartTexts() const;
    QStringList SummaryTexts() const;
    QStringList FinishTexts() const;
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
        QButtonGroup *Group = nullptr;
        QComboBox *Office = nullptr;
        QString Description;
    };

    void PageShown(int APage);
    void FillOffices(QComboBox *ACombo);
    bool HasPage(int APage) const;
    QString SummaryText(TKind AKind) const;
    void SetTotalComplete(TKind AKind);
    void ExecuteActions();

    TDBC_Factory &FDBC_Factory;
    qint64 FOfficeID = 0;
    std::array<int, okCount> FCounts {};
    std::array<TPage, okCount> FPages;
    QTreeWidget *fraStart = nullptr;
    QTreeWidget *fraTotal = nullptr;
    QListWidget *lvFinish = nullptr;
};

/// Counts what refers to the office. Nothing: the office is deleted at once and the answer is true.
/// Otherwise the wizard: true when it ended with OK (the office is then deleted). Main thread.
bool ShowWizardDeleteOffice(qint64 AOfficeID);

} // namespace bcv
