// Renames the files of a source tree through a text file of rules: each rule applies to the files at
// one folder depth and rewrites a file name through a case-insensitive regular expression. One thread.
#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace bcv {

class TDmsRegExBatchFileRenamer
{
public:
    using TLogEvent = std::function<void(const QString &AMsg)>;

    struct TRegExRule {
        qint64 Level = 0;
        QString Search;
        QString Replace;
    };

    /// Replaces the rules with those of the file. Raises "File not found: NAME" and the format
    /// messages; rules read before a bad line are kept.
    void LoadRulesFile(const QString &AFileName);
    /// True when a rule of the level renamed the file (AFileName: an existing file's path). Raises the
    /// expression engine's error for an invalid pattern. A rename never replaces another file and never
    /// leaves the file's folder upwards.
    bool RenameFile(qint64 ALevel, const QString &AFileName);

    const QList<TRegExRule> &Rules() const { return FRules; }

    TLogEvent OnLogSuccess;
    TLogEvent OnLogStatus;
    TLogEvent OnLogError;

private:
    void Log(const TLogEvent &AEvent, const QString &AMsg) const
    {
        if (AEvent)
            AEvent(AMsg);
    }

    QList<TRegExRule> FRules;
};

} // namespace bcv
