// The abstract ini store: sections of "Name=Value" lines reached through ReadString and
// WriteString, with the typed reads and writes built on those two.
#pragma once

#include "foundation/core/DateTime.h"

#include <QString>
#include <QStringList>

namespace bcv {

/// Subclasses supply the string operations; the typed ones work unchanged on top. Not thread-safe.
/// Typed reads never throw: a value that does not convert gives the default.
class TCustomIniFile
{
public:
    explicit TCustomIniFile(const QString &AFileName) : FFileName(AFileName) { }
    virtual ~TCustomIniFile() = default;
    TCustomIniFile(const TCustomIniFile &) = delete;
    TCustomIniFile &operator=(const TCustomIniFile &) = delete;

    const QString &FileName() const { return FFileName; }

    virtual QString ReadString(const QString &Section, const QString &Ident, const QString &Default) const = 0;
    virtual void WriteString(const QString &Section, const QString &Ident, const QString &Value) = 0;
    virtual void ReadSection(const QString &Section, QStringList &Strings) const = 0;
    virtual void ReadSections(QStringList &Strings) const = 0;
    virtual void ReadSectionValues(const QString &Section, QStringList &Strings) const = 0;
    virtual void EraseSection(const QString &Section) = 0;
    virtual void DeleteKey(const QString &Section, const QString &Ident) = 0;
    virtual void UpdateFile() = 0;

    bool SectionExists(const QString &Section) const;
    bool ValueExists(const QString &Section, const QString &Ident) const;
    /// Decimal, or hexadecimal after "$" or "0x".
    qint32 ReadInteger(const QString &Section, const QString &Ident, qint32 Default) const;
    void WriteInteger(const QString &Section, const QString &Ident, qint32 Value);
    /// Any integer other than 0 is true; written as "1" or "0".
    bool ReadBool(const QString &Section, const QString &Ident, bool Default) const;
    void WriteBool(const QString &Section, const QString &Ident, bool Value);
    /// With "." as the decimal separator.
    double ReadFloat(const QString &Section, const QString &Ident, double Default) const;
    void WriteFloat(const QString &Section, const QString &Ident, double Value);
    /// "YYYY-MM-DD" or "YYYY-MM-DD hh:mm:ss".
    TDateTime ReadDateTime(const QString &Section, const QString &Ident, TDateTime Default) const;
    void WriteDateTime(const QString &Section, const QString &Ident, TDateTime Value);

private:
    QString FFileName;
};

} // namespace bcv
