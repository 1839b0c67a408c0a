/*
 * Puts one Hunspell dictionary and a list of added words behind a single mutex. The constructor
 * either creates the Hunspell object or leaves its pointer null, and later calls test that pointer
 * under the lock. Added words are looked up before Hunspell is asked, and they stay in memory, so
 * they last as long as the object.
 */
#include "platform/richtext/SpellChecker.h"

#include <QFile>
#include <QFileInfo>
#include <hunspell.hxx>

namespace bcv {

TSpellChecker::TSpellChecker(const QString &ADictionaryFolder, const QString &ALanguage)
{
    const QString base = ADictionaryFolder + QLatin1Char('/') + ALanguage;
    const QByteArray aff = QFile::encodeName(base + QStringLiteral(".aff"));
    const QByteArray dic = QFile::encodeName(base + QStringLiteral(".dic"));
    if (QFileInfo::exists(QString::fromLocal8Bit(aff)) && QFileInfo::exists(QString::fromLocal8Bit(dic)))
        FHunspell = std::make_unique<Hunspell>(aff.constData(), dic.constData());
}

// Defined here, where Hunspell is a complete type; the header merely forward-declares it, and
// unique_ptr could not delete it there.
TSpellChecker::~TSpellChecker() = default;

TSpellChecker &TSpellChecker::Instance()
{
    // Built on the first call, so the environment variable has no effect if it changes later.
    static TSpellChecker checker(
        qEnvironmentVariable("BCV_DICTIONARY_PATH", QStringLiteral("/usr/share/hunspell")), QStringLiteral("en_US"));
    return checker;
}

bool TSpellChecker::IsReady() const
{
    std::lock_guard lock(FLock);
    return FHunspell != nullptr;
}

bool TSpellChecker::IsCorrect(const QString &AWord) const
{
    std::lock_guard lock(FLock);
    if (!FHunspell || FUserWords.contains(AWord, Qt::CaseInsensitive))
        return true;
    return FHunspell->spell(AWord.toStdString());
}

QStringList TSpellChecker::Suggestions(const QString &AWord) const
{
    std::lock_guard lock(FLock);
    QStringList result;
    if (FHunspell)
        for (const std::string &word : FHunspell->suggest(AWord.toStdString()))
            result.append(QString::fromStdString(word));
    return result;
}

void TSpellChecker::AddToUserDictionary(const QString &AWord)
{
    std::lock_guard lock(FLock);
    if (!FUserWords.contains(AWord, Qt::CaseInsensitive))
        FUserWords.append(AWord);
}

} // namespace bcv
