// The program-wide spell checker over Hunspell and the installed dictionaries, with a user
// dictionary of words added while the program runs.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

class Hunspell;

namespace bcv {

/// Any thread: every call holds the checker's lock.
class TSpellChecker
{
public:
    /// Loads LANGUAGE.aff and LANGUAGE.dic from the folder; without them only the user dictionary is
    /// there and the checker is not ready.
    TSpellChecker(const QString &ADictionaryFolder, const QString &ALanguage);
    ~TSpellChecker();

    /// The one the program uses: en_US from /usr/share/hunspell (BCV_DICTIONARY_PATH overrides the folder).
    static TSpellChecker &Instance();

    /// A dictionary is loaded; without one nothing is checked live.
    bool IsReady() const;
    /// True for words of the dictionary or the user dictionary, and always when not ready.
    bool IsCorrect(const QString &AWord) const;
    QStringList Suggestions(const QString &AWord) const;
    /// Accepts the word from now on.
    void AddToUserDictionary(const QString &AWord);

private:
    mutable std::mutex FLock;
    std::unique_ptr<Hunspell> FHunspell;
    QStringList FUserWords;
};

} // namespace bcv
