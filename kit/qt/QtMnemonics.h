#pragma once
// Kit labels on Qt widgets that read "&" as the mark of a mnemonic (the letter that Alt, or
// the letter alone in an open menu, chooses): the kit's "&" is shown as itself.

#include <QString>
#include <string>

namespace kit {

// `label` shown exactly as it is.
QString Literal(const std::string& label);
// `label` with a mnemonic on its first letter or digit that `taken` does not hold, preferring
// the first of a word; the letter is added to `taken`. Shown as it is when every one is taken.
QString WithMnemonic(const std::string& label, QString& taken);

} // namespace kit
