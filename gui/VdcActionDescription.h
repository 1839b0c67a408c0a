// The description of a command as a verb and an object, from which every text about it is built:
// button captions with counts, sentences for logs and progress, item names.
#pragma once

#include <QString>

namespace bcv {

/// A value type; any thread. The four names are stored trimmed and in sentence case without a
/// capitalised first word ("Delete" is stored as "delete", "PDF" stays); a custom action name is a
/// whole caption stored unchanged. Arguments named AGeneric… stand in for the verb and object names
/// that a custom description lacks; non-custom descriptions ignore them. Counts resolve
/// "{zero|one|other}" blocks with FormatPlural; the routines raise only what it raises on texts
/// holding "%", "{" or "|".
struct TVdcActionDescription {
    QString CustomActionName;
    QString ActionNameActive; ///< delete
    QString ActionNamePassive; ///< deleted
    QString ObjectNameSingle; ///< client
    QString ObjectNamePlural; ///< clients

    static TVdcActionDescription Create(const QString &AActionNameActive, const QString &AActionNamePassive,
        const QString &AObjectNameSingle, const QString &AObjectNamePlural);
    void Init(const QString &ACustomActionName, const QString &AActionNameActive, const QString &AActionNamePassive,
        const QString &AObjectNameSingle, const QString &AObjectNamePlural);
    void Init(const QString &AActionNameActive, const QString &AActionNamePassive, const QString &AObjectNameSingle,
        const QString &AObjectNamePlural);
    void SetObjectName(const QString &AObjectNameSingle, const QString &AObjectNamePlural);
    void Clear();
    bool IsCustom() const { return !CustomActionName.isEmpty(); }

    /// "Delete Client"; a custom name in caption case.
    QString GetActionCaption() const;
    /// "{Delete Client|Delete Client|Delete %0:d Clients}"; a custom name in caption case.
    QString GetActionCaptionTemplate() const;
    /// "%0:d {clients|client|clients}".
    QString GetObjectNameCountTemplate(
        const QString &AGenericObjectNameSingle, const QString &AGenericObjectNamePlural) const;
    /// "%0:d of 5 {clients|client|clients}".
    QString GetObjectNameCountOfTotalTemplate(
        int AOfTotalCount, const QString &AGenericObjectNameSingle, const QString &AGenericObjectNamePlural) const;
    /// "delete 3 clients".
    QString GetActiveActionName(int ACount, const QString &AGenericActionName, const QString &AGenericObjectNameSingle,
        const QString &AGenericObjectNamePlural) const;
    /// "Delete Client" for 0 and 1, "Delete 3 Clients" for 3.
    QString GetActiveActionCaption(int ACount) const;
    /// "Delete 3 clients."
    QString GetActiveActionSentence(int ACount, const QString &AGenericActionName,
        const QString &AGenericObjectNameSingle, const QString &AGenericObjectNamePlural) const;
    /// "Deleted 3 clients."
    QString GetPassiveActionSentence(int ACount, const QString &AGenericActionName,
        const QString &AGenericObjectNameSingle, const QString &AGenericObjectNamePlural) const;
    /// "Deleted 3 of 5 clients."
    QString GetPassiveActionSentence(int ACount, int AOfTotalCount, const QString &AGenericActionName,
        const QString &AGenericObjectNameSingle, const QString &AGenericObjectNamePlural) const;
    /// "Please wait while 3 clients are deleted."
    QString GetPleaseWaitSentence(int ACount, const QString &AGenericActionNamePassive,
        const QString &AGenericObjectNameSingle, const QString &AGenericObjectNamePlural) const;
    /// The singular object name; a custom description gives the generic name.
    QString GetObjectName(const QString &AGenericObjectName) const;
    QString GetObjectNameCaption(const QString &AGenericObjectName) const;
    /// "client #2 of 5".
    QString GetObjectName(int AIndex, int ACount, const QString &AGenericObjectName) const;
};

} // namespace bcv
