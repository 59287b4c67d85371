/*
 * Doubles each "&" of a label for Qt, then sets a single one before the chosen letter; labels of
 * one menu share `taken`, which keeps their letters distinct.
 */
#include "kit/qt/QtMnemonics.h"

namespace kit {

QString Literal(const std::string& label)
{
    QString text = QString::fromStdString(label);
    text.replace('&', QStringLiteral("&&"));
    return text;
}

QString WithMnemonic(const std::string& label, QString& taken)
{
    const QString text = QString::fromStdString(label);
    auto free
        = [&](qsizetype at) { return text[at].isLetterOrNumber() && !taken.contains(text[at].toLower()); };
    qsizetype chosen = -1;
    for (qsizetype at = 0; at < text.size() && chosen < 0; ++at)
        if ((at == 0 || !text[at - 1].isLetterOrNumber()) && free(at))
            chosen = at;
    // No word starts with a free letter, so one inside will do: "Save" with "s" taken becomes
    // "S&ave".
    for (qsizetype at = 0; at < text.size() && chosen < 0; ++at)
        if (free(at))
            chosen = at;
    if (chosen < 0)
        return Literal(label);
    taken += text[chosen].toLower();
    return Literal(text.left(chosen).toStdString()) + '&' + Literal(text.mid(chosen).toStdString());
}

} // namespace kit
