/*
 * Links wizard pages into a two-way chain and answers navigation questions by walking it from the
 * current page. The dictionary finds a page by its sheet's index, while the links give the order,
 * so the two orders may differ. The owner moves through the wizard with SetCurrentPageIndex;
 * nothing here switches the visible sheet or runs a page's actions by itself.
 */
#include "gui/ClassWizardPageManager.h"

#include <QStackedWidget>

namespace bcv {

TWizardPage::TWizardPage(const QString &ADescription, QWidget *ATabSheet, TCallbackNextEnabled ACallbackNextEnabled)
    : FDescription(ADescription), FTabSheet(ATabSheet), FCallbackNextEnabled(std::move(ACallbackNextEnabled))
{ }

void TWizardPage::SetPrevPage(TWizardPage *APage)
{
    // Only this page and APage change. A former neighbour keeps its link, so moving a page within
    // a chain means setting the links on both sides.
    FPrevPage = APage;
    if (APage)
        APage->FNextPage = this;
}

void TWizardPage::SetNextPage(TWizardPage *APage)
{
    FNextPage = APage;
    if (APage)
        APage->FPrevPage = this;
}

TWizardPageManager::TWizardPageManager(QStackedWidget *APageControl)
    : FPageControl(APageControl), FPages(4, false, HashInteger, EqualInteger)
{ }

TWizardPage *TWizardPageManager::AddPage(const QString &ADescription, QWidget *ATabSheet,
    TWizardPage::TCallbackNextEnabled ACallbackNextEnabled, TWizardPage *APrevPage)
{
    auto page = std::make_unique<TWizardPage>(ADescription, ATabSheet, std::move(ACallbackNextEnabled));
    // The key is the sheet's index at this moment, so the sheet must already be in the page
    // control and keep its position. The unique pointer frees the page if Add raises; ownership is
    // given up only after Add has succeeded.
    FPages.Add(FPageControl->indexOf(ATabSheet), page.get());
    TWizardPage *result = page.release();
    if (APrevPage)
        result->SetPrevPage(APrevPage);
    return result;
}

TWizardPage *TWizardPageManager::CurrentPage() const
{
    return FCurrentPageIndex < 0 ? nullptr : FPages.GetValueByKey(FCurrentPageIndex);
}

int TWizardPageManager::PageIndexOf(const TWizardPage *APage) const
{
    return FPageControl->indexOf(APage->FTabSheet);
}

QString TWizardPageManager::GetDescription() const
{
    const TWizardPage *page = CurrentPage();
    return page ? page->FDescription : QString();
}

bool TWizardPageManager::GetNextEnabled() const
{
    const TWizardPage *page = CurrentPage();
    // A page without a callback answers false, so Next stays off for it.
    return page && page->FCallbackNextEnabled && page->FCallbackNextEnabled();
}

int TWizardPageManager::GetPrevPageIndex() const
{
    const TWizardPage *page = CurrentPage();
    if (!page)
        return -1;
    // The walk starts at the neighbour and steps over disabled pages: with pages 0, 1 and 2
    // chained in order, 1 disabled and 2 current, the result is 0. The current page's own flag
    // plays no part.
    for (page = page->FPrevPage; page; page = page->FPrevPage)
        if (page->FIsEnabled)
            return PageIndexOf(page);
    return -1;
}

int TWizardPageManager::GetNextPageIndex() const
{
    const TWizardPage *page = CurrentPage();
    if (!page)
        return -1;
    for (page = page->FNextPage; page; page = page->FNextPage)
        if (page->FIsEnabled)
            return PageIndexOf(page);
    return -1;
}

bool TWizardPageManager::GetPageIsEnabled(int APageIndex) const
{
    return FPages.GetValueByKey(APageIndex)->FIsEnabled;
}

void TWizardPageManager::SetPageIsEnabled(int APageIndex, bool AValue)
{
    FPages.GetValueByKey(APageIndex)->FIsEnabled = AValue;
}

void TWizardPageManager::ExecuteActionBefore()
{
    if (const TWizardPage *page = CurrentPage(); page && page->FActionBefore)
        page->FActionBefore();
}

void TWizardPageManager::ExecuteActionAfter()
{
    if (const TWizardPage *page = CurrentPage(); page && page->FActionAfter)
        page->FActionAfter();
}

} // namespace bcv
