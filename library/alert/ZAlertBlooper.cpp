#include "library/alert/ZAlertBlooper.h"

#include <cstring>

#include "kit/interface/Alert.h"
#include "library/ZString.h"

ZAlertBlooper::ZAlertBlooper(const char* title, const char* header)
    : ZBlooper(title, header)
{
}

void ZAlertBlooper::Show(const char* message)
{
    Show(message, "");
}

void ZAlertBlooper::Show(const char* message, const char* detail)
{
    // Sized to fit, so a long version line or a long "<b>" text is shown whole.
    size_t length = std::strlen(header) + 2 + std::strlen(message) + std::strlen(detail);
    char* text = new char[length + 1];
    z_copy(text, header);
    z_cat(text, "\n\n");
    z_cat(text, message);
    z_cat(text, detail);

    BAlert* alert = new BAlert(title, text, "Okay", nullptr, nullptr, B_WIDTH_AS_USUAL, B_EVEN_SPACING,
        B_WARNING_ALERT);
    alert->Go();
    delete[] text;
}
