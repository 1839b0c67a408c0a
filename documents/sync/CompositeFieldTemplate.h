// Composite field templates: texts that name fields and quote literals ("CUSTOMER_TP_LAST_NAME', '
// CUSTOMER_TP_FIRST_NAME"), with optional parts in square brackets, merged with a row's values into
// one display text. Pure functions; any thread.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace bcv {

class TCompositeFieldTemplateManager
{
public:
    /// Adds the field names of the template (identifiers of letters, digits and "_" outside
    /// single-quoted literals) to the list, each once, in order of appearance.
    static void AddCompositeFieldNameToList(const QString &ATemplate, QStringList &AList);
    /// Every combination of the optional parts in square brackets, each template once. Raises
    /// "Missing closing bracket in composite template: T" / "Unexpected closing bracket in composite
    /// template: T".
    static QStringList GenerateTemplates(const QString &ATemplate);
    /// The template without its quote characters and with each field name replaced by its value
    /// (names looked up ignoring case; AValues keys are upper case). Names without a value stay.
    static QString MergeCompositeFieldValues(const QString &ATemplate, const QHash<QString, QString> &AValues);
};

} // namespace bcv
