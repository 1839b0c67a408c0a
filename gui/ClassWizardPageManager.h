// The pages of a wizard that can be switched on and off, chained in their order, with a Next
// condition per page and actions run when a page is entered or left by Next.
#pragma once

#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/threads/StdMethodTypes.h"

#include <QString>
#include <functional>

class QStackedWidget;
class QWidget;

namespace bcv {

/// One page: a tab sheet of the wizard's page control. Owned by its manager; main thread.
class TWizardPage
{
public:
    using TCallbackNextEnabled = std::function<bool()>;

    TWizardPage(const QString &ADescription, QWidget *ATabSheet, TCallbackNextEnabled ACallbackNextEnabled);
    TWizardPage(const TWizardPage &) = delete;
    TWizardPage &operator=(const TWizardPage &) = delete;

    /// Links both ways: APage becomes this page's previous and this page APage's next.
    void SetPrevPage(TWizardPage *APage);
    /// Links both ways: APage becomes this page's next and this page APage's previous.
    void SetNextPage(TWizardPage *APage);
    void SetActionBefore(TReferenceToProcedure AValue) { FActionBefore = std::move(AValue); }
    void SetActionAfter(TReferenceToProcedure AValue) { FActionAfter = std::move(AValue); }

    bool IsEnabled() const { return FIsEnabled; }
    void SetEnabled(bool AValue) { FIsEnabled = AValue; }
    const QString &Description() const { return FDescription; }
    QWidget *TabSheet() const { return FTabSheet; }
    TWizardPage *PrevPage() const { return FPrevPage; }
    TWizardPage *NextPage() const { return FNextPage; }

private:
    friend class TWizardPageManager;

    bool FIsEnabled = true;
    QString FDescription;
    QWidget *FTabSheet;
    TWizardPage *FPrevPage = nullptr;
    TWizardPage *FNextPage = nullptr;
    TCallbackNextEnabled FCallbackNextEnabled;
    TReferenceToProcedure FActionBefore;
    TReferenceToProcedure FActionAfter;
};

/// Answers a wizard's questions (description, Next allowed, previous and next page) from its pages.
/// Main thread; owns its pages. Pages are keyed by the tab sheet's index in the page control: asking
/// about an index without a page raises "Key not found in TStdUniqueKeyValDictionary<TKey,
/// TValue>.GetValueByKey", adding a second page for a sheet "Key already exists in
/// TStdUniqueKeyGenericDictionary<TKey, TValue>.Add". Callbacks' exceptions pass to the caller.
class TWizardPageManager
{
public:
    /// APageControl (borrowed) holds the tab sheets.
    explicit TWizardPageManager(QStackedWidget *APageControl);
    TWizardPageManager(const TWizardPageManager &) = delete;
    TWizardPageManager &operator=(const TWizardPageManager &) = delete;

    /// Creates a page after APrevPage (null for the first) and returns it (owned by the manager).
    TWizardPage *AddPage(const QString &ADescription, QWidget *ATabSheet,
        TWizardPage::TCallbackNextEnabled ACallbackNextEnabled, TWizardPage *APrevPage);
    void SetCurrentPageIndex(int APageIndex) { FCurrentPageIndex = APageIndex; }
    int CurrentPageIndex() const { return FCurrentPageIndex; }
    /// Empty without a current page.
    QString GetDescription() const;
    /// False without a current page.
    bool GetNextEnabled() const;
    /// The nearest enabled page before (after) the current one; -1 when there is none or no current
    /// page.
    int GetPrevPageIndex() const;
    int GetNextPageIndex() const;
    bool GetPageIsEnabled(int APageIndex) const;
    void SetPageIsEnabled(int APageIndex, bool AValue);
    /// Run the current page's action; nothing without a current page or action.
    void ExecuteActionBefore();
    void ExecuteActionAfter();

private:
    TWizardPage *CurrentPage() const;
    int PageIndexOf(const TWizardPage *APage) const;

    QStackedWidget *FPageControl;
    int FCurrentPageIndex = -1;
    TStdUniqueKeyObjDictionary<qint32, TWizardPage> FPages;
};

} // namespace bcv
