/*
 * Checks that registering the screens a second time throws nothing, and that afterwards the three
 * workflow status modules are found by class name and the column catalogue's self-check reports no
 * gap for the task and project status ones.
 */
#include "gui/columns/GridViewColumnCatalogue.h"
#include "screens/ScreensRegistration.h"

#include <gtest/gtest.h>

namespace bcv {
namespace {

TEST(WorkflowScreensRegistration, ASecondCallDoesNothing)
{
    RegisterScreens();
    EXPECT_NO_THROW(RegisterScreens());
}

TEST(WorkflowScreensRegistration, TheStatusColumnsFindTheWorkflowStatusModules)
{
    RegisterScreens();
    for (const char *name : {"TdmTaskStatus", "TdmProjectStatus", "TdmProjectTaskStatus"})
        EXPECT_NE(FindStatusDataModule(QString::fromLatin1(name)), nullptr) << name;
    for (const QString &gap : GridViewColumnCatalogueSelfCheck()) {
        EXPECT_FALSE(gap.contains(QStringLiteral("TdmTaskStatus"))) << gap.toStdString();
        EXPECT_FALSE(gap.contains(QStringLiteral("TdmProjectStatus,"))) << gap.toStdString();
    }
}

} // namespace
} // namespace bcv
